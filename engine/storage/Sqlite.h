#pragma once
// A thin owner of SQLite connections and prepared statements. Every value reaches SQL through a
// bound parameter; the only SQL texts are the constants of the code that uses this wrapper.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    ~SqliteDatabase();

    // Opens (and by default creates) the file; returns the SQLite result code. On failure the
    // connection is closed again and errorText() tells why.
    int open(const std::string& path, int flags);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    bool isReadOnly() const;

    // Runs SQL text without parameters (pragmas, transaction control, schema).
    int exec(const char* sql);
    // The connection's latest error message, or the reason open failed.
    std::string errorText() const;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    std::string m_openError;
};

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    ~SqliteStatement();

    int prepare(const SqliteDatabase& db, const char* sql);
    void finalize();
    bool isPrepared() const { return m_stmt != nullptr; }

    // Parameters are numbered from 1. Texts are copied by SQLite.
    int bindInt(int index, int64_t value);
    int bindDouble(int index, double value);
    int bindText(int index, std::string_view value);
    int bindNull(int index);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Makes the statement ready for new bindings and another run.
    void reset();

    // Columns are numbered from 0; valid after step() gave SQLITE_ROW.
    int columnType(int column) const;
    int64_t columnInt(int column) const;
    double columnDouble(int column) const;
    // The column's bytes as text (embedded zero bytes kept).
    std::string columnText(int column) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// The name SQLite gives a result code ("database is locked", ...).
const char* sqliteResultText(int rc);

}  // namespace engine
