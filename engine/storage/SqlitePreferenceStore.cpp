#include "engine/storage/SqlitePreferenceStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

// How long a write waits for another program's lock before it fails.
constexpr int kBusyTimeoutMs = 250;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kReadSchema = "SELECT count(*) FROM sqlite_master";

bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Failures that say the database can be read but not written: a read-only file, or journal
// files (-wal, -shm) that cannot be made or written.
bool isReadOnlyFailure(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN;
}

fs::path withSuffix(const fs::path& file, const std::string& suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

fs::path folderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

bool canWrite(const fs::path& path) { return ::access(path.c_str(), W_OK) == 0; }

// A "file:" name for the path, every byte outside the plain ones percent-encoded.
std::string fileUri(const fs::path& file) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : file.string()) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || c == '/' || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[b >> 4];
            uri += kHex[b & 0xf];
        }
    }
    return uri;
}

// Reads one row into `out`; false for a row that does not hold a value of its kind.
bool readRow(const SqliteStatement& row, std::string& key, PreferenceValue& out) {
    const int keyType = row.columnType(0);
    if (keyType != SQLITE_TEXT && keyType != SQLITE_BLOB) return false;
    if (row.columnType(1) != SQLITE_INTEGER) return false;
    key = row.columnText(0);
    const int valueType = row.columnType(2);
    switch (row.columnInt(1)) {
        case static_cast<int64_t>(PreferenceKind::Int): {
            if (valueType != SQLITE_INTEGER) return false;
            const int64_t v = row.columnInt(2);
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
            out.emplace<0>(static_cast<int32_t>(v));
            return true;
        }
        case static_cast<int64_t>(PreferenceKind::Float):
            // SQLite keeps no NaN: binding one stores NULL, so NULL reads back as NaN.
            if (valueType == SQLITE_NULL) {
                out.emplace<1>(std::numeric_limits<float>::quiet_NaN());
                return true;
            }
            if (valueType != SQLITE_FLOAT && valueType != SQLITE_INTEGER) return false;
            out.emplace<1>(static_cast<float>(row.columnDouble(2)));
            return true;
        case static_cast<int64_t>(PreferenceKind::String):
            if (valueType != SQLITE_TEXT && valueType != SQLITE_BLOB) return false;
            out.emplace<2>(row.columnText(2));
            return true;
        default:
            return false;
    }
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(fs::path file) : m_file(std::move(file)) {
    ValueMap loaded;
    std::string corruptReason;
    if (openDatabase(loaded, corruptReason) == OpenResult::Corrupt) {
        moveAsideAndRestart(std::move(loaded), corruptReason);
        return;
    }
    resetToCommitted(std::move(loaded));
}

SqlitePreferenceStore::~SqlitePreferenceStore() { closeDatabase(); }

void SqlitePreferenceStore::reportError(const std::string& what, int rc) {
    std::string reason = m_db.errorText();
    if (!m_db.isOpen() && reason == "not open") reason = sqliteResultText(rc);
    Log::error("Preferences: " + what + " " + m_file.string() + ": " + reason);
}

void SqlitePreferenceStore::closeDatabase() {
    m_upsert.finalize();
    m_delete.finalize();
    m_deleteAll.finalize();
    m_db.close();
}

void SqlitePreferenceStore::removeUnwritableSharedMemory() {
    const fs::path shm = withSuffix(m_file, "-shm");
    std::error_code ec;
    if (!fs::exists(shm, ec) || canWrite(shm)) return;
    if (!canWrite(m_file) || !canWrite(folderOf(m_file))) return;
    // In exclusive locking mode SQLite keeps the WAL index in memory, never touching the -shm
    // file, and its first read locks the database against every other connection: it fails
    // while another program uses the database, whose -shm file is then left alone.
    SqliteDatabase probe;
    if (probe.open(m_file.string(), SQLITE_OPEN_READWRITE) != SQLITE_OK) return;
    if (probe.exec("PRAGMA locking_mode=EXCLUSIVE") != SQLITE_OK || probe.exec(kReadSchema) != SQLITE_OK) return;
    if (fs::remove(shm, ec)) {
        Log::info("Preferences: removed the unwritable " + shm.string() + "; SQLite makes it anew");
    }
}

int SqlitePreferenceStore::connectForWriting() {
    removeUnwritableSharedMemory();
    int rc = m_db.open(m_file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rc != SQLITE_OK) return rc;
    sqlite3_busy_timeout(m_db.handle(), kBusyTimeoutMs);
    // The first statement reads the file's header: a foreign file fails here.
    rc = m_db.exec("PRAGMA journal_mode=WAL");
    if (rc != SQLITE_OK) return rc;
    if (m_db.isReadOnly()) return SQLITE_READONLY;
    m_db.exec("PRAGMA synchronous=FULL");
    // Reading works through journal files that cannot be written (a read-only -shm file);
    // taking the write lock shows them. Another program's write lock is no such failure: a
    // save waits for it.
    rc = m_db.exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) return m_db.exec("ROLLBACK");
    return (rc & 0xff) == SQLITE_BUSY ? SQLITE_OK : rc;
}

int SqlitePreferenceStore::connectForReading() {
    closeDatabase();
    int rc = m_db.open(m_file.string(), SQLITE_OPEN_READONLY);
    if (rc == SQLITE_OK) rc = m_db.exec(kReadSchema);
    if (rc == SQLITE_OK || !isReadOnlyFailure(rc)) return rc;
    // SQLite reads a WAL database through its -wal and -shm files, making them when they are
    // missing, which a read-only folder does not allow. With no -wal file, or an empty one,
    // every value is in the database file itself; opened as immutable it is read without
    // journal files or locks.
    std::error_code ec;
    const fs::path wal = withSuffix(m_file, "-wal");
    if (fs::exists(wal, ec) && fs::file_size(wal, ec) != 0) return rc;
    rc = m_db.open(fileUri(m_file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (rc == SQLITE_OK) rc = m_db.exec(kReadSchema);
    return rc;
}

std::string SqlitePreferenceStore::readOnlyReason() const {
    const fs::path folder = folderOf(m_file);
    if (!canWrite(folder)) return "the folder " + folder.string() + " is not writable";
    if (!canWrite(m_file)) return "the file is read-only";
    const fs::path shm = withSuffix(m_file, "-shm");
    std::error_code ec;
    if (fs::exists(shm, ec) && !canWrite(shm)) return "its -shm file is read-only and in use by another program";
    return "SQLite opens it for reading only";
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::openDatabase(ValueMap& loaded, std::string& corruptReason) {
    m_readOnly = false;
    int rc = connectForWriting();
    std::error_code ec;
    if (isReadOnlyFailure(rc) && fs::exists(m_file, ec)) {
        // Read what can be read; saves try writing again.
        m_readOnly = true;
        rc = connectForReading();
    }
    if (isCorruption(rc)) {
        corruptReason = m_db.errorText();
        return OpenResult::Corrupt;
    }
    if (rc != SQLITE_OK) {
        reportError(m_db.isOpen() ? "cannot read" : "cannot open", rc);
        return OpenResult::Failed;
    }

    bool failed = false;

    {
        SqliteStatement check;
        rc = check.prepare(m_db, "PRAGMA quick_check");
        if (rc == SQLITE_OK) rc = check.step();
        if (rc == SQLITE_ROW) {
            const std::string verdict = check.columnText(0);
            if (verdict != "ok") {
                corruptReason = verdict;
                for (char& c : corruptReason) {
                    if (c == '\n') c = ' ';
                }
            }
        } else if (isCorruption(rc)) {
            corruptReason = m_db.errorText();
        } else if (rc != SQLITE_DONE) {
            reportError("cannot check", rc);
            failed = true;
        }
    }

    const bool readOnly = m_readOnly;
    if (!readOnly && corruptReason.empty() && !failed) {
        rc = m_db.exec(kCreateTable);
        if (isCorruption(rc)) {
            corruptReason = m_db.errorText();
        } else if (rc != SQLITE_OK) {
            reportError("cannot create the table in", rc);
            failed = true;
        }
    }

    // Read what can be read, also from a damaged file.
    SqliteStatement select;
    rc = select.prepare(m_db, kSelectAll);
    if (rc == SQLITE_OK) {
        int skipped = 0;
        std::string key;
        PreferenceValue value;
        while ((rc = select.step()) == SQLITE_ROW) {
            if (readRow(select, key, value)) {
                loaded.insert_or_assign(std::move(key), std::move(value));
            } else {
                ++skipped;
            }
        }
        if (isCorruption(rc)) {
            if (corruptReason.empty()) corruptReason = m_db.errorText();
        } else if (rc != SQLITE_DONE) {
            reportError("cannot read", rc);
            failed = true;
        }
        if (skipped > 0) {
            Log::warning("Preferences: skipped " + std::to_string(skipped) + " unreadable values in " + m_file.string());
        }
    } else if (isCorruption(rc)) {
        if (corruptReason.empty()) corruptReason = m_db.errorText();
    } else if (!readOnly) {
        // A read-only file without the table simply holds nothing yet.
        reportError("cannot read", rc);
        failed = true;
    }
    select.finalize();

    if (!corruptReason.empty()) return OpenResult::Corrupt;
    if (readOnly) {
        Log::error("Preferences: " + m_file.string() + " can only be read (" + readOnlyReason() + "); changes will not be saved");
        return OpenResult::Failed;
    }
    if (failed) return OpenResult::Failed;
    return prepareStatements() ? OpenResult::Ok : OpenResult::Failed;
}

bool SqlitePreferenceStore::prepareStatements() {
    int rc = m_upsert.prepare(m_db, kUpsert);
    if (rc == SQLITE_OK) rc = m_delete.prepare(m_db, kDelete);
    if (rc == SQLITE_OK) rc = m_deleteAll.prepare(m_db, kDeleteAll);
    if (rc != SQLITE_OK) {
        reportError("cannot prepare the statements of", rc);
        m_upsert.finalize();
        m_delete.finalize();
        m_deleteAll.finalize();
        return false;
    }
    return true;
}

void SqlitePreferenceStore::moveAsideAndRestart(ValueMap salvaged, const std::string& reason) {
    closeDatabase();
    // A damaged file left where it is must never be written, also once it could be.
    m_readOnly = false;
    std::error_code ec;
    fs::path aside;
    for (int n = 1; n < 10000; ++n) {
        fs::path candidate = withSuffix(m_file, ".corrupt-" + std::to_string(n));
        if (!fs::exists(candidate, ec) && !fs::exists(withSuffix(candidate, "-wal"), ec)) {
            aside = std::move(candidate);
            break;
        }
    }
    if (aside.empty() || (fs::rename(m_file, aside, ec), ec)) {
        Log::error("Preferences: " + m_file.string() + " is damaged (" + reason + ") and could not be moved aside" +
                   (ec ? " (" + ec.message() + ")" : std::string()) + "; it is left as it is and changes will not be saved");
        resetToCommitted(std::move(salvaged));
        return;
    }
    // The journal files belong to the damaged database; a new one must not pick them up.
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path from = withSuffix(m_file, suffix);
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, withSuffix(aside, suffix), ec);
        if (ec) {
            ec.clear();
            fs::remove(from, ec);
        }
    }
    Log::error("Preferences: " + m_file.string() + " is damaged (" + reason + "); moved it aside to " + aside.string() +
               " and started a new one with " + std::to_string(salvaged.size()) + " values recovered");

    // The new file is empty; whatever fails in opening it has been reported, and the
    // recovered values then stay unsaved in the store.
    ValueMap fresh;
    std::string ignored;
    openDatabase(fresh, ignored);
    resetToCommitted(std::move(fresh));
    if (salvaged.empty()) return;
    for (auto& [key, value] : salvaged) {
        switch (preferenceKindOf(value)) {
            case PreferenceKind::Int: setInt(key, std::get<0>(value)); break;
            case PreferenceKind::Float: setFloat(key, std::get<1>(value)); break;
            case PreferenceKind::String: setString(key, std::get<2>(value)); break;
        }
    }
    save();
}

bool SqlitePreferenceStore::writeChanges(bool clearAll, const ChangeMap& changes) {
    if (m_readOnly) {
        // The folder or the file may have been made writable since.
        closeDatabase();
        const int rc = connectForWriting();
        if (rc != SQLITE_OK) {
            const std::string reason = isReadOnlyFailure(rc) ? "it can only be read (" + readOnlyReason() + ")" : m_db.errorText();
            closeDatabase();
            Log::error("Preferences: cannot save to " + m_file.string() + ": " + reason);
            return false;
        }
        m_readOnly = false;
    }
    if (!m_db.isOpen()) {
        Log::error("Preferences: cannot save to " + m_file.string() + ": the database is not open");
        return false;
    }
    if (!m_upsert.isPrepared()) {
        // The table could not be made at opening (a lock, say): try again now.
        const int rc = m_db.exec(kCreateTable);
        if (rc != SQLITE_OK) {
            reportError("cannot save to", rc);
            return false;
        }
        if (!prepareStatements()) return false;
    }

    int rc = m_db.exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK && clearAll) {
        rc = m_deleteAll.step();
        m_deleteAll.reset();
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    for (auto it = changes.begin(); rc == SQLITE_OK && it != changes.end(); ++it) {
        const std::string& key = it->first;
        if (!it->second) {
            m_delete.bindText(1, key);
            rc = m_delete.step();
            m_delete.reset();
        } else {
            const PreferenceValue& value = *it->second;
            m_upsert.bindText(1, key);
            m_upsert.bindInt(2, static_cast<int64_t>(preferenceKindOf(value)));
            switch (preferenceKindOf(value)) {
                case PreferenceKind::Int: m_upsert.bindInt(3, std::get<0>(value)); break;
                case PreferenceKind::Float: {
                    const float f = std::get<1>(value);
                    if (std::isnan(f)) {
                        m_upsert.bindNull(3);
                    } else {
                        m_upsert.bindDouble(3, static_cast<double>(f));
                    }
                    break;
                }
                case PreferenceKind::String: m_upsert.bindText(3, std::get<2>(value)); break;
            }
            rc = m_upsert.step();
            m_upsert.reset();
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = m_db.exec("COMMIT");
    if (rc != SQLITE_OK) {
        // Keep the message of the failure, not that of the rollback.
        reportError("cannot save to", rc);
        if (sqlite3_get_autocommit(m_db.handle()) == 0) m_db.exec("ROLLBACK");
        return false;
    }
    return true;
}

}  // namespace engine
