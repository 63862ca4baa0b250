#pragma once
// The on-device server: it owns the player databases and the protocol handlers, dispatches
// requests synchronously (a callback may send further requests, which complete first), shows
// error answers, and saves the databases that handlers fetched.
//
//   server->request<S2C_GetCar>(std::make_shared<C2S_GetCar>(uuid), [](std::shared_ptr<S2C_GetCar> s2c) {
//       if (s2c->isSuccess()) show(*s2c);
//   });
//
// Databases: a derived server registers them in initDBs() (after the base) with addDB<T>(name);
// initialize() and a cloud restore then load them all from the preference store. A stored
// value is the database's JSON (m_isUsed false), enciphered with the server's key pair unless
// that pair is empty. Databases and the records they hand out are shared: a screen that keeps
// one keeps it valid, also after a restore replaced the server's own.
//
// Loading: a missing key creates (initialize(name)) and writes that database. When any stored
// value cannot be read (another kind of preference, not Base64, another key pair, not JSON,
// fields of the wrong type), every stored value is kept aside, raw, under "<key>.bad", all
// databases start fresh, and the fall-back is reported (loadReport()). A stored m_name that
// differs from its key is replaced by the key, with a warning.
//
// Save points: after a successful answer of a save-flagged protocol (or any success while
// Debugx is active), on pause and on quit, every database fetched since the last save point is
// written in one transaction; the marks are cleared only once it is committed. A failed write
// is logged and leaves the marks, so the next save point writes them again.
//
// Main thread only; no locks.

#include "server/framework/LocalDB.h"
#include "server/framework/LocalPacket.h"
#include "server/framework/LocalProtocol.h"

#include "foundation/Crypto.h"
#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"
#include "foundation/MonoSingleton.h"
#include "foundation/TypeName.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace KorvaneHelper {

class LocalServer : public MonoSingleton<LocalServer> {
public:
    // What the last load of the databases did.
    enum class eLoadOutcome : int32_t {
        None = 0,      // not loaded yet
        Created = 1,   // nothing was stored: every database was created
        Loaded = 2,    // stored databases were read (missing ones created)
        FellBack = 3,  // a stored value could not be read: all were set aside and started fresh
    };
    struct LoadReport {
        eLoadOutcome outcome = eLoadOutcome::None;
        std::vector<std::string> created;  // databases created (first start, missing key)
        std::vector<std::string> damaged;  // "Item: is not JSON", one per unreadable value
        bool isWritten = true;             // false when writing the created databases failed
        // One line for the start-up report: "created (User, Car, ...)", "loaded 9 databases", ...
        std::string describe() const;
    };

    // The database part of a cloud-save blob, read and checked, not yet written.
    struct CloudDBs {
        std::vector<std::pair<size_t, std::shared_ptr<LocalDB>>> dbs;  // registry index, record
    };

    // ---- set-up ----

    // Keeps the key pair, registers the databases and loads them, then registers the handlers.
    virtual void initialize(const Crypto& crypto);
    // Base: empties the database registry. A derived server calls it first, then addDB.
    virtual void initDBs();
    // Base: empties the handler registry. A derived server calls it first, then addProtocol.
    virtual void initProtocols();

    // Registers the database type T under `name`; it is loaded with the others (see above).
    template <class T>
        requires std::is_base_of_v<LocalDB, T> && HasFields<T>
    void addDB(const std::string& name) {
        DBEntry entry;
        entry.name = name;
        entry.typeName = typeName<T>();
        entry.create = [] { return std::static_pointer_cast<LocalDB>(std::make_shared<T>()); };
        entry.read = [](const Json& node) -> std::shared_ptr<LocalDB> {
            std::optional<T> db = JsonHelper::fromNode<T>(node);
            if (!db) return nullptr;
            return std::make_shared<T>(std::move(*db));
        };
        entry.write = [](const LocalDB& db) { return JsonHelper::toJson(static_cast<const T&>(db)); };
        entry.isA = [](const LocalDB& db) { return dynamic_cast<const T*>(&db) != nullptr; };
        registerDB(std::move(entry));
    }

    // Registers one handler of type T under `pid`; a taken id logs "Duplicated protocol id {0}"
    // and keeps the first.
    template <class T>
        requires std::is_base_of_v<LocalProtocol, T>
    void addProtocol(int32_t pid, bool isSaveDB) {
        addProtocol(pid, isSaveDB, std::make_shared<T>());
    }
    void addProtocol(int32_t pid, bool isSaveDB, std::shared_ptr<LocalProtocol> protocol);

    // ---- requests ----

    // Dispatches one request; `callback` (may be empty) receives the answer as T, after the
    // error box or the save point. An unknown id gets no answer at all.
    template <class T>
        requires std::is_base_of_v<S2C, T>
    void request(std::shared_ptr<C2S> c2s, std::function<void(std::shared_ptr<T>)> callback) {
        dispatch(std::move(c2s), [callback = std::move(callback)](const std::shared_ptr<S2C>& s2c) {
            std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(s2c);
            if (!typed) {
                Logx::error("Answer {0} is not a {1}", s2c->packetTypeName(), typeName<T>());
                return;
            }
            if (callback) callback(std::move(typed));
        });
    }

    // The database registered under `name` as T, marked used; nullptr (logged) when the name is
    // empty or unknown, or the database is not a T.
    template <class T>
        requires std::is_base_of_v<LocalDB, T>
    std::shared_ptr<T> getDB(std::string_view name) {
        std::shared_ptr<LocalDB> db = fetchDB(name);
        if (!db) return nullptr;
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(db);
        if (!typed) Logx::error("Failed getDB(), {0} is not a {1}", name, typeName<T>());
        return typed;
    }

    // The handler of `pid`, or nullptr.
    LocalProtocol* findProtocol(int32_t pid) const;
    // The registered database names, in registry order.
    std::vector<std::string> dbNames() const;
    // The database under `name` without marking it (tools and checks); nullptr when none.
    std::shared_ptr<const LocalDB> peekDB(std::string_view name) const;
    // The plain JSON of a database as it is in memory; empty when there is none.
    std::string dbJson(std::string_view name) const;

    virtual std::string errorToText(int32_t error);
    virtual void openErrorMsgBox(int32_t error, const Args& errorArgs, const std::string& errorText);
    virtual void saveIosRestoreDatas(int32_t pid);

    // ---- saving ----

    // Writes every database marked used in one transaction; true when nothing needed writing
    // or the write was committed. A failed write keeps the marks (and is logged).
    bool saveUsedDBs();
    const LoadReport& loadReport() const { return m_loadReport; }
    const Crypto& crypto() const { return m_crypto; }

    // ---- the cloud-save blob's database part ----

    // The nodes {key: name, value: plain JSON as in memory}, enciphered with `crypto` unless
    // that pair is empty.
    std::string getCloudData(const Crypto& crypto) const;
    // Reads and checks the whole part (every node into its database type); nothing is written.
    // None (logged) when it does not decipher or map; unknown keys are ignored with a warning.
    std::optional<CloudDBs> parseCloudData(std::string_view data, const Crypto& crypto) const;
    // Puts the parsed databases into the preference store in their stored form, inside the
    // caller's open batch; reloadDBs() after the commit makes them the server's.
    void stageCloudData(const CloudDBs& dbs);
    // Restores the part alone: check, one transaction, reload. An empty `data` changes nothing.
    // False (logged, nothing changed) when it does not read or the write fails.
    bool setCloudData(std::string_view data, const Crypto& crypto);
    // Registers the databases again and loads them from the store; the old objects are dropped
    // (whoever holds one keeps it).
    void reloadDBs();

protected:
    LocalServer() = default;

    void onApplicationPause(bool paused) override;
    void onSingletonQuit() override;

private:
    struct DBEntry {
        std::string name;
        std::string typeName;
        std::shared_ptr<LocalDB> db;
        std::function<std::shared_ptr<LocalDB>()> create;
        std::function<std::shared_ptr<LocalDB>(const Json&)> read;
        std::function<std::string(const LocalDB&)> write;
        std::function<bool(const LocalDB&)> isA;
    };

    using Deliver = std::function<void(const std::shared_ptr<S2C>&)>;

    void registerDB(DBEntry entry);
    void loadDBs();
    std::shared_ptr<LocalDB> readStored(const DBEntry& entry, std::string& why) const;
    std::shared_ptr<LocalDB> freshDB(const DBEntry& entry) const;
    std::string storedForm(const DBEntry& entry, LocalDB& db) const;
    const DBEntry* findEntry(std::string_view name) const;
    std::shared_ptr<LocalDB> fetchDB(std::string_view name);
    void dispatch(std::shared_ptr<C2S> c2s, Deliver deliver);
    void answer(int32_t pid, const LocalProtocol& protocol, const std::shared_ptr<S2C>& s2c, const Deliver& deliver);

    std::vector<DBEntry> m_dbs;
    std::map<int32_t, std::shared_ptr<LocalProtocol>> m_protocols;
    Crypto m_crypto;
    LoadReport m_loadReport;
};

}  // namespace KorvaneHelper
