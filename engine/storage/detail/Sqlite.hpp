// Thin RAII wrappers over a SQLite connection and prepared statements, private to eng_storage.
// Declares the handles only; sqlite3.h stays in the sources.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace eng::detail {

class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    [[nodiscard]] bool IsValid() const { return m_stmt != nullptr; }

    // Parameters are 1-based, as in SQL.
    [[nodiscard]] bool BindText(int index, std::string_view text);
    // Binds without a copy: the text must stay unchanged until the statement is reset.
    [[nodiscard]] bool BindTextNoCopy(int index, std::string_view text);
    [[nodiscard]] bool BindInt(int index, std::int64_t value);
    [[nodiscard]] bool BindDouble(int index, double value);
    [[nodiscard]] bool BindNull(int index);

    // Returns the raw result code (SQLITE_ROW, SQLITE_DONE or an error).
    [[nodiscard]] int Step();
    // Makes the statement ready to run again; bindings stay until replaced.
    void Reset();

    [[nodiscard]] bool ColumnIsNull(int column) const;
    [[nodiscard]] std::string ColumnText(int column) const;
    [[nodiscard]] std::int64_t ColumnInt(int column) const;
    [[nodiscard]] double ColumnDouble(int column) const;

private:
    friend class SqliteDb;
    explicit SqliteStatement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    sqlite3_stmt* m_stmt = nullptr;
};

class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(SqliteDb&& other) noexcept;
    SqliteDb& operator=(SqliteDb&& other) noexcept;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens read-write, creating the file when missing. Returns the SQLite result code.
    [[nodiscard]] int Open(const std::string& path);
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_db != nullptr; }

    // Runs one or more statements without results. Returns the SQLite result code.
    [[nodiscard]] int Exec(const char* sql);
    // Runs a statement and puts the first column of its first row in `out`. Returns the result code of
    // the step: SQLITE_ROW when a row was read, else the error (or SQLITE_DONE for no rows).
    [[nodiscard]] int QueryText(const char* sql, std::string& out);
    [[nodiscard]] SqliteStatement Prepare(const char* sql);

    [[nodiscard]] int LastErrorCode() const;
    [[nodiscard]] std::string LastErrorMessage() const;

private:
    sqlite3* m_db = nullptr;
};

// True for the result codes that mean the file itself is not a usable database.
[[nodiscard]] bool IsCorruptionCode(int code);
[[nodiscard]] bool IsOk(int code);
[[nodiscard]] bool IsRow(int code);
[[nodiscard]] bool IsDone(int code);
[[nodiscard]] std::string_view ErrorString(int code);

} // namespace eng::detail
