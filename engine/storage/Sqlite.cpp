/*
 * Owns SQLite connections and prepared statements through move-only wrappers that release their
 * handle when destroyed, reassigned or reused. A caller opens a database, prepares statements on
 * it, then binds, steps, reads columns and resets for the next run. Failures come back as SQLite
 * result codes, with the text taken from the connection.
 */
#include "engine/storage/Sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace engine {

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_openError(std::move(other.m_openError)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    if (this != &other) {
        // The held connection is closed first, since overwriting the handle would leak it.
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_openError = std::move(other.m_openError);
    }
    return *this;
}

SqliteDatabase::~SqliteDatabase() { close(); }

int SqliteDatabase::open(const std::string& path, int flags) {
    close();
    m_openError.clear();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle carrying the detailed message, so it is read
        // before the close; without a handle only the code's general text is left.
        m_openError = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return rc;
    }
    // Later calls give extended codes, so callers test the low byte: 517 (SQLITE_BUSY_SNAPSHOT) &
    // 0xff is 5, SQLITE_BUSY.
    sqlite3_extended_result_codes(db, 1);
    m_db = db;
    return rc;
}

void SqliteDatabase::close() {
    if (m_db) {
        // Statements are owned by their wrappers, which finalize before the connection goes
        // (close_v2 defers the close until they have, should one outlive it).
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool SqliteDatabase::isReadOnly() const { return m_db && sqlite3_db_readonly(m_db, "main") == 1; }

int SqliteDatabase::exec(const char* sql) {
    if (!m_db) return SQLITE_MISUSE;
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

std::string SqliteDatabase::errorText() const {
    // SqlitePreferenceStore::reportError compares with this exact text, so both must change
    // together.
    if (!m_db) return m_openError.empty() ? std::string("not open") : m_openError;
    return sqlite3_errmsg(m_db);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : m_stmt(std::exchange(other.m_stmt, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        finalize();
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() { finalize(); }

int SqliteStatement::prepare(const SqliteDatabase& db, const char* sql) {
    finalize();
    if (!db.isOpen()) return SQLITE_MISUSE;
    // SQLite sets the handle to null when compiling fails, so isPrepared() then stays false.
    return sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
}

void SqliteStatement::finalize() {
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

int SqliteStatement::bindInt(int index, int64_t value) { return sqlite3_bind_int64(m_stmt, index, value); }

int SqliteStatement::bindDouble(int index, double value) { return sqlite3_bind_double(m_stmt, index, value); }

int SqliteStatement::bindText(int index, std::string_view value) {
    // Never a null pointer: an empty text must stay an empty text, not NULL.
    static const char kEmpty[] = "";
    const char* data = value.empty() ? kEmpty : value.data();
    return sqlite3_bind_text64(m_stmt, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int SqliteStatement::bindNull(int index) { return sqlite3_bind_null(m_stmt, index); }

int SqliteStatement::step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE; }

void SqliteStatement::reset() {
    if (m_stmt) {
        // sqlite3_reset repeats the last step's error, which is dropped here, so callers keep what
        // step() returned. Resetting alone would keep the old bindings.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

int SqliteStatement::columnType(int column) const { return sqlite3_column_type(m_stmt, column); }

int64_t SqliteStatement::columnInt(int column) const { return sqlite3_column_int64(m_stmt, column); }

double SqliteStatement::columnDouble(int column) const { return sqlite3_column_double(m_stmt, column); }

std::string SqliteStatement::columnText(int column) const {
    // The text is fetched before its length, because the fetch may convert the value and the
    // length must count the converted bytes: integer 42 gives "42" and 2.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    if (!text || bytes <= 0) return {};
    return std::string(text, static_cast<size_t>(bytes));
}

const char* sqliteResultText(int rc) { return sqlite3_errstr(rc); }

}  // namespace engine
