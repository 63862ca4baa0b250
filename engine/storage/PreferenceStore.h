#pragma once
// The key-value preference store: texts as keys; 32-bit integers, 32-bit floats or texts as
// values. Main thread only.
//
// When values reach the disk: a set or delete changes the store's values at once (every getter
// sees it) and marks it unsaved; save() writes all unsaved changes to the disk in one
// transaction. Nothing reaches the disk before save(), and unsaved changes are gone when the
// store is closed without one. A save that fails is reported through Log::error; the disk keeps
// the last committed values, the unsaved changes stay in the store, and the next save() tries
// them again.
//
// Batches: begin() … commit() groups saves. While a batch is open, save() only promises the
// write; commit() of the outermost batch writes everything unsaved in one transaction.
// rollback() puts the values back as they were at the matching begin(). Batches nest.
// PreferenceBatch does the same with a scope: it rolls back unless it was committed.
//
//   PreferenceStore& prefs = PreferenceStore::shared();
//   prefs.setInt("Bgm", 1);
//   prefs.save();

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class PreferenceKind : int32_t { Int = 1, Float = 2, String = 3 };

using PreferenceValue = std::variant<int32_t, float, std::string>;

PreferenceKind preferenceKindOf(const PreferenceValue& value);

class PreferenceStore {
public:
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    virtual ~PreferenceStore();

    // Getters give `defaultValue` when the key is absent or holds another kind of value.
    int32_t getInt(std::string_view key, int32_t defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    bool hasKey(std::string_view key) const;
    // The kind of value the key holds, or none when it is absent.
    std::optional<PreferenceKind> kindOf(std::string_view key) const;

    // A set replaces whatever the key held, of any kind.
    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes the unsaved changes in one transaction; false (and an error in the log) when the
    // write failed. Inside a batch the write waits for the outermost commit().
    bool save();
    bool hasUnsavedChanges() const;

    void begin();
    // Closes the innermost batch; the outermost one saves, and gives the save's result.
    bool commit();
    // As commit(), but when the outermost batch's write fails, the values and unsaved changes go
    // back to what they were at its begin() as well, so a failed group of writes leaves the store
    // as it found it. An inner batch behaves as commit() (its fate is the outer batch's).
    bool commitOrRollback();
    // Undoes every change since the innermost begin() and closes that batch.
    void rollback();
    bool inBatch() const { return !m_batches.empty(); }

    // The process-wide store. Unless one was set, the first use opens the SQLite store in the
    // app's persistent data folder (AppFolders::preferencesFile()). Runtime::reset() drops it.
    static PreferenceStore& shared();
    // Replaces the process-wide store (tests inject a MemoryPreferenceStore); gives it back.
    static PreferenceStore& setShared(std::unique_ptr<PreferenceStore> store);
    static void resetShared();

protected:
    PreferenceStore() = default;

    using ValueMap = std::map<std::string, PreferenceValue, std::less<>>;
    // Unsaved changes by key: a value to write, or none for a key to delete.
    using ChangeMap = std::map<std::string, std::optional<PreferenceValue>, std::less<>>;

    // Writes the changes in one transaction, after deleting every stored value first when
    // `clearAll`; all or nothing. Reports its own failure and gives false.
    virtual bool writeChanges(bool clearAll, const ChangeMap& changes) = 0;

    // Takes `values` as what the disk holds: no unsaved changes, no open batch.
    void resetToCommitted(ValueMap values);
    const ValueMap& values() const { return m_values; }

private:
    struct Snapshot {
        ValueMap values;
        ChangeMap changes;
        bool clearAll;
    };

    void set(std::string_view key, PreferenceValue value);

    ValueMap m_values;
    ChangeMap m_changes;
    bool m_clearAll = false;
    std::vector<Snapshot> m_batches;
};

// A batch for one scope: begins at construction, rolls back at destruction unless committed.
class PreferenceBatch {
public:
    explicit PreferenceBatch(PreferenceStore& store) : m_store(&store) { store.begin(); }
    PreferenceBatch(const PreferenceBatch&) = delete;
    PreferenceBatch& operator=(const PreferenceBatch&) = delete;
    ~PreferenceBatch() {
        if (m_store) m_store->rollback();
    }

    bool commit() {
        if (!m_store) return false;
        PreferenceStore* store = m_store;
        m_store = nullptr;
        return store->commit();
    }
    bool commitOrRollback() {
        if (!m_store) return false;
        PreferenceStore* store = m_store;
        m_store = nullptr;
        return store->commitOrRollback();
    }
    void rollback() {
        if (!m_store) return;
        PreferenceStore* store = m_store;
        m_store = nullptr;
        store->rollback();
    }

private:
    PreferenceStore* m_store;
};

}  // namespace engine
