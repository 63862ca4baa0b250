#pragma once
// The preference store in memory, for tests: the same rules as the SQLite store, with a
// "disk" that lives as long as the object. reopen() stands for a restart of the app, and
// setWritesFail() for a disk that refuses writes.

#include "engine/storage/PreferenceStore.h"

namespace engine {

class MemoryPreferenceStore final : public PreferenceStore {
public:
    MemoryPreferenceStore() = default;

    // Drops the unsaved changes and any open batch, as closing and opening the store would.
    void reopen();
    // While on, every save fails and is reported, as a full or read-only disk would be.
    void setWritesFail(bool fail) { m_writesFail = fail; }
    // How many saves reached the disk (each one a transaction).
    int32_t committedSaves() const { return m_committedSaves; }

protected:
    bool writeChanges(bool clearAll, const ChangeMap& changes) override;

private:
    ValueMap m_disk;
    bool m_writesFail = false;
    int32_t m_committedSaves = 0;
};

}  // namespace engine
