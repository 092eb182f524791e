/*
 * Wraps one SQLite connection and its prepared statements in move-only owners that hand back
 * result codes instead of throwing. SqliteDb opens the file and prepares statements; a caller then
 * binds parameters, steps, reads columns while a row is current, and resets before binding or
 * running again. A null handle stands for a closed database or a failed Prepare, so IsValid is
 * checked before use. The free functions at the end let callers sort result codes without
 * including sqlite3.h.
 */
#include "engine/storage/detail/Sqlite.hpp"

#include <sqlite3.h>

#include <utility>

namespace eng::detail {

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        // Finalized before the pointer is overwritten, or the old statement would leak; finalizing
        // null does nothing.
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

bool SqliteStatement::BindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT: the caller's buffer may not outlive the step.
    return sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
           SQLITE_OK;
}

bool SqliteStatement::BindTextNoCopy(int index, std::string_view text) {
    return sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
           SQLITE_OK;
}

bool SqliteStatement::BindInt(int index, std::int64_t value) {
    return sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK;
}

bool SqliteStatement::BindDouble(int index, double value) {
    return sqlite3_bind_double(m_stmt, index, value) == SQLITE_OK;
}

bool SqliteStatement::BindNull(int index) {
    return sqlite3_bind_null(m_stmt, index) == SQLITE_OK;
}

int SqliteStatement::Step() {
    return sqlite3_step(m_stmt);
}

void SqliteStatement::Reset() {
    // The result is dropped because sqlite3_reset only repeats the error of the last step, which
    // Step has already returned.
    sqlite3_reset(m_stmt);
}

bool SqliteStatement::ColumnIsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::string SqliteStatement::ColumnText(int column) const {
    // The text is fetched before the size because this call may convert the value to UTF-8, and
    // the byte count must describe the converted form. NULL and empty text both come back as an
    // empty string; to tell them apart, call ColumnIsNull first, since the column type is
    // undefined after a conversion.
    const auto* text = sqlite3_column_text(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    if (text == nullptr || size <= 0) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::int64_t SqliteStatement::ColumnInt(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::ColumnDouble(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

SqliteDb::~SqliteDb() {
    Close();
}

SqliteDb::SqliteDb(SqliteDb&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

SqliteDb& SqliteDb::operator=(SqliteDb&& other) noexcept {
    if (this != &other) {
        Close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

int SqliteDb::Open(const std::string& path) {
    Close();
    // The owner serialises access, so the connection needs no mutex of its own.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The handle is allocated even on failure and must be closed.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return rc;
    }
    sqlite3_extended_result_codes(m_db, 0);
    return rc;
}

void SqliteDb::Close() {
    if (m_db != nullptr) {
        // With close_v2 a connection that still has live statements lingers until the last one is
        // finalized, so a SqliteStatement may outlive its SqliteDb. Plain sqlite3_close would
        // refuse with SQLITE_BUSY.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

int SqliteDb::Exec(const char* sql) {
    if (m_db == nullptr) return SQLITE_MISUSE;
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

int SqliteDb::QueryText(const char* sql, std::string& out) {
    SqliteStatement stmt = Prepare(sql);
    if (!stmt.IsValid()) return LastErrorCode();
    const int rc = stmt.Step();
    // Without a row `out` keeps its former content, so callers must test the returned code before
    // using it.
    if (rc == SQLITE_ROW) out = stmt.ColumnText(0);
    return rc;
}

SqliteStatement SqliteDb::Prepare(const char* sql) {
    if (m_db == nullptr) return {};
    sqlite3_stmt* stmt = nullptr;
    // The length -1 reads up to the terminating zero, and the null tail pointer means text after
    // the first statement is ignored. The persistent flag tells SQLite that the statement will be
    // kept and reused.
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return {};
    }
    return SqliteStatement(stmt);
}

int SqliteDb::LastErrorCode() const {
    return m_db != nullptr ? sqlite3_errcode(m_db) : SQLITE_MISUSE;
}

std::string SqliteDb::LastErrorMessage() const {
    return m_db != nullptr ? std::string(sqlite3_errmsg(m_db)) : std::string("database not open");
}

bool IsCorruptionCode(int code) {
    // The low byte of an extended code is its primary code: 267 (SQLITE_CORRUPT_VTAB) & 0xff gives
    // 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsOk(int code) {
    return code == SQLITE_OK;
}
bool IsRow(int code) {
    return code == SQLITE_ROW;
}
bool IsDone(int code) {
    return code == SQLITE_DONE;
}

std::string_view ErrorString(int code) {
    return sqlite3_errstr(code);
}

} // namespace eng::detail
