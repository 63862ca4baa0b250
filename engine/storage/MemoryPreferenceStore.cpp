/*
 * Holds the committed values in a map that stands in for the disk.
 */
#include "engine/storage/MemoryPreferenceStore.h"

#include "engine/core/Log.h"

namespace engine {

void MemoryPreferenceStore::reopen() { resetToCommitted(m_disk); }

bool MemoryPreferenceStore::writeChanges(bool clearAll, const ChangeMap& changes) {
    // Checked before the map is touched, so a refused save leaves the committed values and the
    // save count as they were.
    if (m_writesFail) {
        Log::error("Preferences: cannot save to memory: writes are failing");
        return false;
    }
    if (clearAll) m_disk.clear();
    for (const auto& [key, value] : changes) {
        if (value) {
            m_disk.insert_or_assign(key, *value);
        } else {
            m_disk.erase(key);
        }
    }
    ++m_committedSaves;
    return true;
}

}  // namespace engine
