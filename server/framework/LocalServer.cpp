/*
 * Keeps a registry of databases in memory, stores their JSON in the preference store and runs
 * requests against them. A request goes through dispatch() to its handler, and the answer comes
 * back through answer(), which may save before it delivers. The m_isUsed mark links the two
 * halves: fetchDB() sets it, and saveUsedDBs() writes the marked databases and clears it after the
 * commit. Start-up and cloud restore both end in loadDBs(), which needs the key pair and the
 * filled registry first.
 */
#include "server/framework/LocalServer.h"

#include "foundation/AES.h"
#include "foundation/Debugx.h"
#include "foundation/PlayerPrefsHelper.h"
#include "foundation/PlayerPrefsNodes.h"

#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"

#include <algorithm>

namespace KorvaneHelper {

namespace {

engine::PreferenceStore& prefs() { return engine::PreferenceStore::shared(); }

// Puts the separator between the parts: {"User", "Car"} with ", " gives "User, Car". An empty list
// gives an empty text.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text.append(separator);
        text.append(part);
    }
    return text;
}

const char* kindName(engine::PreferenceKind kind) {
    switch (kind) {
        case engine::PreferenceKind::Int: return "an integer";
        case engine::PreferenceKind::Float: return "a float";
        case engine::PreferenceKind::String: return "a text";
    }
    return "a value";
}

// Copies the value under `from` to `to`, of the same kind, byte for byte.
void copyRaw(engine::PreferenceStore& store, const std::string& from, const std::string& to) {
    const std::optional<engine::PreferenceKind> kind = store.kindOf(from);
    if (!kind) return;
    switch (*kind) {
        case engine::PreferenceKind::Int: store.setInt(to, store.getInt(from)); break;
        case engine::PreferenceKind::Float: store.setFloat(to, store.getFloat(from)); break;
        case engine::PreferenceKind::String: store.setString(to, store.getString(from)); break;
    }
}

}  // namespace

std::string LocalServer::LoadReport::describe() const {
    switch (outcome) {
        case eLoadOutcome::None: return "not loaded";
        case eLoadOutcome::Created: return "created (" + joined(created, ", ") + ")" + (isWritten ? "" : ", not saved");
        case eLoadOutcome::Loaded: {
            std::string text = "loaded";
            if (!created.empty()) text += ", created " + joined(created, ", ");
            return text + (isWritten ? "" : ", not saved");
        }
        case eLoadOutcome::FellBack:
            return "fell back to fresh databases (" + joined(damaged, "; ") + "); stored values kept under \"<key>.bad\"" +
                   (isWritten ? "" : ", not saved");
    }
    return {};
}

// ---- set-up ----

void LocalServer::initialize(const Crypto& crypto) {
    // The key pair comes first because reloadDBs() deciphers the stored values with it.
    m_crypto = crypto;
    reloadDBs();
    initProtocols();
}

void LocalServer::initDBs() { m_dbs.clear(); }

void LocalServer::initProtocols() { m_protocols.clear(); }

void LocalServer::reloadDBs() {
    initDBs();
    loadDBs();
}

// The name doubles as the preference key, so a second entry would write over the first one's
// value; the first registration stays.
void LocalServer::registerDB(DBEntry entry) {
    if (findEntry(entry.name)) {
        Logx::error("Duplicated db name {0}", entry.name);
        return;
    }
    m_dbs.push_back(std::move(entry));
}

void LocalServer::addProtocol(int32_t pid, bool isSaveDB, std::shared_ptr<LocalProtocol> protocol) {
    if (!protocol) return;
    if (m_protocols.contains(pid)) {
        Logx::error("Duplicated protocol id {0}", pid);
        return;
    }
    protocol->setIsSaveDB(isSaveDB);
    m_protocols.emplace(pid, std::move(protocol));
}

// ---- loading ----

std::shared_ptr<LocalDB> LocalServer::freshDB(const DBEntry& entry) const {
    std::shared_ptr<LocalDB> db = entry.create();
    db->initialize(entry.name);
    // Both fields are set after initialize(), so the registry's name and a clear mark hold
    // whatever it did. loadDBs() makes the first write itself and needs no mark for it.
    db->m_name = entry.name;
    db->m_isUsed = false;
    return db;
}

// Turns a stored value into a record in steps: kind, text, deciphering, JSON, fields. The first
// step that fails puts its reason in `why` and returns nullptr; loadDBs() sets the name before it,
// as in "Car: is not JSON".
std::shared_ptr<LocalDB> LocalServer::readStored(const DBEntry& entry, std::string& why) const {
    const engine::PreferenceStore& store = prefs();
    const std::optional<engine::PreferenceKind> kind = store.kindOf(entry.name);
    if (kind != engine::PreferenceKind::String) {
        why = std::string("holds ") + kindName(kind.value_or(engine::PreferenceKind::Int)) + ", not a text";
        return nullptr;
    }
    const std::string text = store.getString(entry.name);
    if (text.empty()) {
        why = "is empty";
        return nullptr;
    }
    std::string plain;
    if (m_crypto.isEmpty()) {
        plain = text;
    } else {
        plain = AES::Decode(text, m_crypto, true);
        if (plain.empty()) {
            why = "does not decipher with the database key pair (not Base64, or another pair)";
            return nullptr;
        }
    }
    const std::optional<Json> node = JsonHelper::parse(plain);
    if (!node) {
        why = "is not JSON";
        return nullptr;
    }
    std::shared_ptr<LocalDB> db = entry.read(*node);
    if (!db) {
        why = "does not map onto " + entry.typeName + " (a field of the wrong type)";
        return nullptr;
    }
    return db;
}

// The mark is lowered only while the JSON is made, so the stored value says false while the
// database in memory keeps its mark. saveUsedDBs() relies on this: after a failed commit the marks
// are still set.
std::string LocalServer::storedForm(const DBEntry& entry, LocalDB& db) const {
    const bool used = db.m_isUsed;
    db.m_isUsed = false;
    std::string json = entry.write(db);
    db.m_isUsed = used;
    if (m_crypto.isEmpty()) return json;
    return AES::Encode(json, m_crypto, true);
}

// Works in two passes. The first reads the stored values and writes nothing, because one damaged
// value decides what happens to all databases; the second keeps or creates them, with its writes
// in one batch.
void LocalServer::loadDBs() {
    engine::PreferenceStore& store = prefs();
    m_loadReport = LoadReport{};
    std::vector<std::string> damagedNames;
    bool anyStored = false;
    for (DBEntry& entry : m_dbs) {
        entry.db.reset();
        if (!store.hasKey(entry.name)) continue;
        anyStored = true;
        std::string why;
        entry.db = readStored(entry, why);
        if (!entry.db) {
            m_loadReport.damaged.push_back(entry.name + ": " + why);
            damagedNames.push_back(entry.name);
        }
    }

    std::vector<DBEntry*> toWrite;
    PlayerPrefsHelper::Batch batch;
    if (!damagedNames.empty()) {
        for (const std::string& line : m_loadReport.damaged) {
            engine::Log::error("Server: the stored database " + line);
        }
        engine::Log::error("Server: starting all " + std::to_string(m_dbs.size()) +
                           " databases fresh; the stored values are kept under \"<key>.bad\"");
        for (DBEntry& entry : m_dbs) {
            // The copy must come before the fresh value is put under the same key below. Values
            // that did read are set aside as well, and an earlier ".bad" value is overwritten.
            if (store.hasKey(entry.name)) copyRaw(store, entry.name, entry.name + ".bad");
            entry.db = freshDB(entry);
            toWrite.push_back(&entry);
        }
        m_loadReport.outcome = eLoadOutcome::FellBack;
    } else {
        for (DBEntry& entry : m_dbs) {
            if (entry.db) {
                // Loaded databases are not queued for writing: what checkValid() or the renaming
                // below changes stays in memory until a save point finds the database marked.
                entry.db->m_isUsed = false;
                entry.db->checkValid();
                if (entry.db->m_name != entry.name) {
                    engine::Log::warning("Server: the stored database \"" + entry.name + "\" names itself \"" +
                                         entry.db->m_name + "\"; it is kept under \"" + entry.name + "\"");
                    entry.db->m_name = entry.name;
                }
                continue;
            }
            entry.db = freshDB(entry);
            m_loadReport.created.push_back(entry.name);
            toWrite.push_back(&entry);
        }
        m_loadReport.outcome = anyStored ? eLoadOutcome::Loaded : eLoadOutcome::Created;
    }
    for (DBEntry* entry : toWrite) store.setString(entry->name, storedForm(*entry, *entry->db));
    if (toWrite.empty()) {
        batch.rollback();
        return;
    }
    if (!batch.commit()) {
        m_loadReport.isWritten = false;
        engine::Log::error("Server: writing the new databases failed; they are written at the next save point");
        // The fresh databases exist only in memory now. The mark makes the next saveUsedDBs()
        // write them even if no handler fetches them.
        for (DBEntry* entry : toWrite) entry->db->m_isUsed = true;
    }
}

// ---- lookups ----

const LocalServer::DBEntry* LocalServer::findEntry(std::string_view name) const {
    for (const DBEntry& entry : m_dbs) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

std::shared_ptr<LocalDB> LocalServer::fetchDB(std::string_view name) {
    Logx::assert_(!name.empty(), "dbName is null or empty");
    const DBEntry* entry = findEntry(name);
    if (!entry || !entry->db) {
        Logx::error("Failed getDB(), dbName is {0}", name);
        return nullptr;
    }
    // Fetching counts as use, even for a handler that only reads. A save point clears the mark, so
    // code that keeps the pointer and changes the record later must fetch it again to get the
    // change saved.
    entry->db->m_isUsed = true;
    return entry->db;
}

LocalProtocol* LocalServer::findProtocol(int32_t pid) const {
    const auto it = m_protocols.find(pid);
    return it == m_protocols.end() ? nullptr : it->second.get();
}

std::vector<std::string> LocalServer::dbNames() const {
    std::vector<std::string> names;
    for (const DBEntry& entry : m_dbs) names.push_back(entry.name);
    return names;
}

std::shared_ptr<const LocalDB> LocalServer::peekDB(std::string_view name) const {
    const DBEntry* entry = findEntry(name);
    return entry ? entry->db : nullptr;
}

std::string LocalServer::dbJson(std::string_view name) const {
    const DBEntry* entry = findEntry(name);
    if (!entry || !entry->db) return {};
    return entry->write(*entry->db);
}

// ---- requests ----

void LocalServer::dispatch(std::shared_ptr<C2S> c2s, Deliver deliver) {
    if (!c2s) {
        Logx::assert_(false, "c2s is null");
        return;
    }
    if (Logx::isActive()) Logx::trace("<color=red>{0} : {1}</color>", c2s->packetTypeName(), c2s->packetJson());
    const auto it = m_protocols.find(c2s->pid());
    if (it == m_protocols.end()) {
        if (Logx::isActive()) Logx::error("Failed find protocol {0}", c2s->packetTypeName());
        return;
    }
    // The handler stays alive for its answer even if the registry is rebuilt meanwhile.
    std::shared_ptr<LocalProtocol> protocol = it->second;
    const int32_t pid = c2s->pid();
    // The callback holds the handler by shared pointer but the server by plain `this`, so a
    // handler that answers after process() returns must do so while the server still exists.
    protocol->process(std::move(c2s), [this, pid, protocol, deliver = std::move(deliver)](std::shared_ptr<S2C> s2c) {
        answer(pid, *protocol, s2c, deliver);
    });
}

// Delivery comes last, so requests sent from the callback start after this one's save was tried.
// The result of the save is not passed on: after a failed write the success answer is still
// delivered and the marks stay.
void LocalServer::answer(int32_t pid, const LocalProtocol& protocol, const std::shared_ptr<S2C>& s2c, const Deliver& deliver) {
    if (!s2c) {
        Logx::error("Protocol {0} answered with no record", pid);
        return;
    }
    if (Logx::isActive()) Logx::trace("<color=lightblue>{0} : {1}</color>", s2c->packetTypeName(), s2c->packetJson());
    // An error answer saves nothing, but the marks its handler set remain, so changes made before
    // the error go out with the next save point.
    if (!s2c->isSuccess()) {
        openErrorMsgBox(s2c->error(), s2c->errorArgs(), errorToText(s2c->error()));
    } else if (protocol.isSaveDB()) {
        saveUsedDBs();
        saveIosRestoreDatas(pid);
    } else if (Debugx::isActive) {
        saveUsedDBs();
    }
    if (deliver) deliver(s2c);
}

std::string LocalServer::errorToText(int32_t error) { return std::to_string(error); }

void LocalServer::openErrorMsgBox(int32_t, const Args&, const std::string&) {}

void LocalServer::saveIosRestoreDatas(int32_t) {}

// ---- saving ----

bool LocalServer::saveUsedDBs() {
    engine::PreferenceStore& store = prefs();
    PlayerPrefsHelper::Batch batch;
    std::vector<DBEntry*> written;
    for (DBEntry& entry : m_dbs) {
        if (!entry.db || !entry.db->m_isUsed) continue;
        store.setString(entry.name, storedForm(entry, *entry.db));
        written.push_back(&entry);
    }
    if (written.empty()) {
        batch.rollback();
        return true;
    }
    if (!batch.commit()) {
        engine::Log::error("Server: the save point failed; " + std::to_string(written.size()) +
                           " databases stay marked and are written at the next one");
        return false;
    }
    for (DBEntry* entry : written) entry->db->m_isUsed = false;
    return true;
}

void LocalServer::onApplicationPause(bool paused) {
    // Resuming saves nothing. The pause matters because a mobile system can end a paused app
    // without a quit call.
    if (paused) saveUsedDBs();
}

void LocalServer::onSingletonQuit() { saveUsedDBs(); }

// ---- cloud save ----

std::string LocalServer::getCloudData(const Crypto& crypto) const {
    PlayerPrefsNodes nodes;
    for (const DBEntry& entry : m_dbs) {
        // Uses write() and not storedForm(): each value goes in as plain JSON, because the list is
        // enciphered as a whole with the caller's key pair, which may differ from the server's
        // own.
        if (entry.db) nodes.add(entry.name, entry.write(*entry.db));
    }
    return JsonHelper::toJson(nodes, crypto);
}

// One node that does not read rejects the whole part, while a node with an unknown key is skipped.
// A database without a node is absent from the result and so keeps its stored value in a restore.
std::optional<LocalServer::CloudDBs> LocalServer::parseCloudData(std::string_view data, const Crypto& crypto) const {
    std::string plain;
    if (crypto.isEmpty()) {
        plain = std::string(data);
    } else {
        plain = AES::Decode(data, crypto, true);
        if (plain.empty()) {
            engine::Log::error("Cloud restore: the database part does not decipher with the database key pair");
            return std::nullopt;
        }
    }
    const std::optional<PlayerPrefsNodes> nodes = JsonHelper::fromJson<PlayerPrefsNodes>(plain);
    if (!nodes) {
        engine::Log::error("Cloud restore: the database part is not a list of nodes");
        return std::nullopt;
    }
    CloudDBs result;
    for (const PlayerPrefsNode& node : nodes->nodes) {
        const auto it = std::find_if(m_dbs.begin(), m_dbs.end(), [&](const DBEntry& e) { return e.name == node.key; });
        if (it == m_dbs.end()) {
            engine::Log::warning("Cloud restore: the node \"" + node.key + "\" names no database; it is ignored");
            continue;
        }
        const std::optional<Json> json = JsonHelper::parse(node.value);
        std::shared_ptr<LocalDB> db = json ? it->read(*json) : nullptr;
        if (!db) {
            engine::Log::error("Cloud restore: the node \"" + node.key + "\" is not a " + it->typeName);
            return std::nullopt;
        }
        if (db->m_name != node.key) {
            engine::Log::warning("Cloud restore: the node \"" + node.key + "\" names itself \"" + db->m_name +
                                 "\"; it is kept under \"" + node.key + "\"");
            db->m_name = node.key;
        }
        // The index is the position in m_dbs, 2 for the third entry. A repeated key gives two
        // pairs, and stageCloudData() writes them in order, so the later one stays.
        result.dbs.emplace_back(static_cast<size_t>(it - m_dbs.begin()), std::move(db));
    }
    return result;
}

void LocalServer::stageCloudData(const CloudDBs& dbs) {
    engine::PreferenceStore& store = prefs();
    for (const auto& [index, db] : dbs.dbs) {
        if (index >= m_dbs.size() || !db) continue;
        const DBEntry& entry = m_dbs[index];
        // The value is enciphered with the server's own key pair, the one loadDBs() reads with,
        // and not with the pair of the cloud data.
        store.setString(entry.name, storedForm(entry, *db));
    }
}

bool LocalServer::setCloudData(std::string_view data, const Crypto& crypto) {
    if (data.empty()) return true;
    const std::optional<CloudDBs> dbs = parseCloudData(data, crypto);
    if (!dbs) return false;
    // Opened after the parse, so data that does not read never touches the store.
    engine::PreferenceBatch batch(prefs());
    stageCloudData(*dbs);
    if (!batch.commitOrRollback()) {
        engine::Log::error("Cloud restore: writing the databases failed; nothing was changed");
        return false;
    }
    // The objects in memory are replaced, so changes since the last save point are dropped, also
    // in databases the data did not name.
    reloadDBs();
    return true;
}

}  // namespace KorvaneHelper
