#pragma once
// The preference store on one SQLite database file: WAL journal, full sync, one table
//   prefs (key TEXT PRIMARY KEY, kind INTEGER, value)
// with kind 1 = integer, 2 = float (REAL; NULL stands for NaN), 3 = text. Every key and value
// goes through a bound parameter of a prepared statement.
//
// Opening reads every value into the store. What cannot be read is reported and the store
// starts from what it could read:
// - a damaged or foreign file is moved aside (to "<file>.corrupt-N", with its -wal and -shm
//   files), which the log says, and a new database is started with the values that could
//   still be read; a file that cannot be moved aside is left alone and nothing is saved;
// - a file that can be read but not written (the file or its folder read-only, journal files
//   that cannot be written) is read; the log says once why it cannot be written, and each
//   save tries writing again, failing with an error in the log until the file is writable;
// - a file that cannot be opened (folder missing) or a database locked by another program
//   gives a store whose saves fail, each with an error in the log.
// Saves write only the changed keys, so values that could not be read at opening stay on the
// disk untouched.

#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Sqlite.h"

#include <filesystem>
#include <string>

namespace engine {

class SqlitePreferenceStore final : public PreferenceStore {
public:
    explicit SqlitePreferenceStore(std::filesystem::path file);
    // Closes the file; unsaved changes are dropped.
    ~SqlitePreferenceStore() override;

    const std::filesystem::path& file() const { return m_file; }
    // True when the database is open for writing.
    bool isWritable() const { return m_db.isOpen() && !m_db.isReadOnly(); }

protected:
    bool writeChanges(bool clearAll, const ChangeMap& changes) override;

private:
    enum class OpenResult { Ok, Corrupt, Failed };

    OpenResult openDatabase(ValueMap& loaded, std::string& corruptReason);
    // Opens the connection and gives SQLITE_OK when the database can be written; a read-only
    // failure (SQLITE_READONLY, SQLITE_CANTOPEN) when it can at most be read.
    int connectForWriting();
    // Opens the connection for reading only; gives the result of the first read.
    int connectForReading();
    // A -shm file that cannot be written (a read-only connection makes it with the database
    // file's read-only permissions, and it outlives that connection) fails every write while
    // the database and its folder are writable. It holds only an index SQLite rebuilds from
    // the -wal file, so it is removed when no other connection uses the database.
    void removeUnwritableSharedMemory();
    // Why the database can only be read, as the log tells it.
    std::string readOnlyReason() const;
    bool prepareStatements();
    void moveAsideAndRestart(ValueMap salvaged, const std::string& reason);
    void closeDatabase();
    void reportError(const std::string& what, int rc);

    std::filesystem::path m_file;
    SqliteDatabase m_db;
    SqliteStatement m_upsert;
    SqliteStatement m_delete;
    SqliteStatement m_deleteAll;
    // Opened for reading only: each save tries opening for writing first.
    bool m_readOnly = false;
};

}  // namespace engine
