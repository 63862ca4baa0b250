/*
 * Keeps the current values next to a record of what differs from the disk, so reads never wait for
 * a save. Setters and deletes update both; save() hands the record to the subclass's
 * writeChanges() and forgets it only on success. Batches are a stack of full snapshots, and an
 * open one holds back writing. The process-wide store sits in one slot, filled on first use and
 * emptied by the runtime's reset.
 */
#include "engine/storage/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/AppFolders.h"
#include "engine/storage/SqlitePreferenceStore.h"

#include <utility>

namespace engine {

// Relies on the order of the alternatives in PreferenceValue; reordering them would change the
// kinds given here.
PreferenceKind preferenceKindOf(const PreferenceValue& value) {
    switch (value.index()) {
        case 0: return PreferenceKind::Int;
        case 1: return PreferenceKind::Float;
        default: return PreferenceKind::String;
    }
}

PreferenceStore::~PreferenceStore() = default;

int32_t PreferenceStore::getInt(std::string_view key, int32_t defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = m_values.find(key);
    if (it != m_values.end()) {
        if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
    }
    return std::string(defaultValue);
}

bool PreferenceStore::hasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

std::optional<PreferenceKind> PreferenceStore::kindOf(std::string_view key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return preferenceKindOf(it->second);
}

// Records the value twice: in the current values for the getters and in the changes for the next
// save. A later set of the same key overwrites its pending change, so 1 then 2 writes only 2.
void PreferenceStore::set(std::string_view key, PreferenceValue value) {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        it = m_values.emplace(std::string(key), value).first;
    } else {
        it->second = value;
    }
    auto change = m_changes.find(key);
    if (change == m_changes.end()) {
        m_changes.emplace(it->first, std::move(value));
    } else {
        change->second = std::move(value);
    }
}

void PreferenceStore::setInt(std::string_view key, int32_t value) { set(key, PreferenceValue(std::in_place_index<0>, value)); }

void PreferenceStore::setFloat(std::string_view key, float value) { set(key, PreferenceValue(std::in_place_index<1>, value)); }

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    set(key, PreferenceValue(std::in_place_index<2>, std::string(value)));
}

void PreferenceStore::deleteKey(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) return;
    // The name is copied out first because erasing the entry destroys its key.
    std::string name = it->first;
    m_values.erase(it);
    // After a delete-all nothing of the key is left on the disk to delete.
    if (m_clearAll) {
        m_changes.erase(name);
        return;
    }
    m_changes.insert_or_assign(std::move(name), std::nullopt);
}

void PreferenceStore::deleteAll() {
    m_values.clear();
    // Earlier pending changes are pointless once everything is wiped. Sets made from now on are
    // recorded again and written after the wipe.
    m_changes.clear();
    m_clearAll = true;
}

bool PreferenceStore::hasUnsavedChanges() const { return m_clearAll || !m_changes.empty(); }

bool PreferenceStore::save() {
    // True here means only that the write is left to the outermost commit.
    if (inBatch()) return true;
    if (!hasUnsavedChanges()) return true;
    // On failure the changes and the clear flag stay, so the next save tries the same work again.
    if (!writeChanges(m_clearAll, m_changes)) return false;
    m_changes.clear();
    m_clearAll = false;
    return true;
}

void PreferenceStore::begin() { m_batches.push_back(Snapshot{m_values, m_changes, m_clearAll}); }

bool PreferenceStore::commit() {
    if (m_batches.empty()) {
        Log::error("Preferences: commit() without begin()");
        return false;
    }
    // The batch is closed before saving: with an outer batch still open, save() returns true
    // without writing; otherwise it writes.
    m_batches.pop_back();
    return save();
}

bool PreferenceStore::commitOrRollback() {
    // Covers both no batch, where commit() reports the error, and a nested one, which writes
    // nothing yet.
    if (m_batches.size() != 1) return commit();
    Snapshot before = std::move(m_batches.back());
    // The snapshot must leave the stack before save(), which would otherwise see an open batch and
    // skip the write.
    m_batches.pop_back();
    if (save()) return true;
    m_values = std::move(before.values);
    m_changes = std::move(before.changes);
    m_clearAll = before.clearAll;
    return false;
}

void PreferenceStore::rollback() {
    if (m_batches.empty()) {
        Log::error("Preferences: rollback() without begin()");
        return;
    }
    // Restores the pending changes and clear flag along with the values, so changes left unsaved
    // before begin() are still due for saving.
    Snapshot& s = m_batches.back();
    m_values = std::move(s.values);
    m_changes = std::move(s.changes);
    m_clearAll = s.clearAll;
    m_batches.pop_back();
}

void PreferenceStore::resetToCommitted(ValueMap values) {
    m_values = std::move(values);
    m_changes.clear();
    m_clearAll = false;
    m_batches.clear();
}

// ---- the process-wide store ----

namespace {

std::unique_ptr<PreferenceStore>& sharedSlot() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

void registerResetOnce() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Runtime::instance().addResetHook([] { sharedSlot().reset(); });
}

}  // namespace

// The reference lasts only until the slot is replaced or reset; ask again rather than keeping it
// across either.
PreferenceStore& PreferenceStore::shared() {
    registerResetOnce();
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_unique<SqlitePreferenceStore>(AppFolders::preferencesFile());
    return *slot;
}

PreferenceStore& PreferenceStore::setShared(std::unique_ptr<PreferenceStore> store) {
    registerResetOnce();
    auto& slot = sharedSlot();
    slot = std::move(store);
    // A null store selects the default one, which shared() creates.
    if (!slot) return shared();
    return *slot;
}

void PreferenceStore::resetShared() { sharedSlot().reset(); }

}  // namespace engine
