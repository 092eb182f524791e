/*
 * Keeps a whole key-value table in memory and writes changes back to a SQLite file in batches.
 * Opening vets the file, loads its rows into a map and, if the file proves unusable, moves it
 * aside and tries once more with a new one. Reads are answered from the map alone; writes change
 * the map and list the changed entries, and a commit turns that list into one transaction. One
 * mutex guards this state; the Impl helpers expect it to be held, except Set, which locks it
 * itself.
 */
#include "engine/storage/KeyValueStore.hpp"

#include "engine/storage/Folders.hpp"
#include "engine/storage/detail/AtomicFile.hpp"
#include "engine/storage/detail/Sqlite.hpp"

#include <chrono>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;
using detail::SqliteDb;
using detail::SqliteStatement;

using Value = std::variant<int, float, std::string>;

// Stored kind codes; the index of each alternative in Value.
constexpr std::size_t KIND_INT = 0;
// These numbers sit in stored rows, so reordering the alternatives of Value would make existing
// files load as the wrong kind.
constexpr std::size_t KIND_FLOAT = 1;
constexpr std::size_t KIND_STRING = 2;

// The value column declares no type, so SQLite keeps what was bound: the text "12" stays text. It
// also lacks NOT NULL, because a NaN arrives as NULL.
constexpr const char* SCHEMA = "CREATE TABLE IF NOT EXISTS kv ("
                               "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value"
                               ") WITHOUT ROWID";
constexpr const char* UPSERT_SQL = "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* DELETE_SQL = "DELETE FROM kv WHERE key = ?1";
constexpr const char* SELECT_ALL_SQL = "SELECT key, kind, value FROM kv";

// With is_transparent here and equal_to<> in the map, find() accepts a string_view directly, so a
// lookup builds no temporary std::string.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

// One key as the store sees it; an empty value is a delete not yet written.
struct Entry {
    std::optional<Value> value;
    bool dirty = false;
};

using EntryMap = std::unordered_map<std::string, Entry, StringHash, std::equal_to<>>;

std::int64_t NowUtcMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Falls back to the text for the bare code when there is no open connection to ask. Call it before
// another statement runs on the connection, since that replaces the message.
std::string SqliteError(std::string_view what, int code, const SqliteDb& db) {
    std::string message(what);
    message += ": ";
    message += db.IsOpen() ? db.LastErrorMessage() : std::string(detail::ErrorString(code));
    return message;
}

// Moves the bad file and its journal out of the way so a fresh store can take the name; the files are
// kept for inspection rather than deleted.
std::string MoveAside(const std::string& path) {
    const std::string stamp = std::to_string(NowUtcMs());
    std::string target = path + ".corrupt-" + stamp;
    std::error_code ec;
    // A name already taken gets a counter: with stamp 5000, prefs.db becomes
    // prefs.db.corrupt-5000, then prefs.db.corrupt-5000-1, and so on up to -99.
    for (int n = 1; fs::exists(target, ec) && n < 100; ++n)
        target = path + ".corrupt-" + stamp + "-" + std::to_string(n);

    fs::rename(path, target, ec);
    if (ec) {
        // Could not move it: removing it is the only way left to start clean.
        fs::remove(path, ec);
        target.clear();
    }
    // A stale log must never be replayed into the new file.
    std::error_code walEc;
    if (fs::exists(path + "-wal", walEc)) {
        if (target.empty()) {
            fs::remove(path + "-wal", walEc);
        } else {
            // SQLite looks for a log under the database's name plus "-wal", so renaming both alike
            // keeps commits that are still in the log readable with the moved file.
            fs::rename(path + "-wal", target + "-wal", walEc);
            if (walEc) fs::remove(path + "-wal", walEc);
        }
    }
    fs::remove(path + "-shm", walEc);
    return target;
}

} // namespace

struct KeyValueStore::Impl {
    mutable std::mutex mutex;
    std::string path;
    // Declared before the statements, so it is destroyed after them; a statement must be finalized
    // before its connection can fully close.
    SqliteDb db;
    SqliteStatement upsert;
    SqliteStatement remove;
    EntryMap entries;
    // Keys changed since the last commit; node pointers stay valid until the entry is erased.
    std::vector<EntryMap::value_type*> dirty;
    // Set by DeleteAll: the next commit empties the table before it writes the dirty entries, so
    // values set after the DeleteAll survive.
    bool clearAll = false;
    std::string lastError;

    // BadFile lets OpenLocked move the file aside and retry; Failed leaves the file in place, for
    // errors that are not held against its content.
    enum class Attempt { Ok, BadFile, Failed };

    Attempt TryOpen(bool existed, std::string& error) {
        int rc = db.Open(path);
        if (!detail::IsOk(rc)) {
            error = SqliteError("cannot open", rc, db);
            return Attempt::Failed;
        }
        auto fail = [&](std::string_view what, int code) {
            error = SqliteError(what, code, db);
            return detail::IsCorruptionCode(code) ? Attempt::BadFile : Attempt::Failed;
        };

        std::string text;
        // Waits out a short lock held by another connection instead of failing at once.
        if (!detail::IsOk(rc = db.Exec("PRAGMA busy_timeout = 2000"))) return fail("busy timeout", rc);
        // Vet an existing file before changing anything in it, so a bad one is moved aside untouched.
        if (existed) {
            // quick_check reports damage as rows, not as an error code, so both are tested: a
            // failed call goes through fail(), and a text other than "ok" marks the file as bad.
            if (!detail::IsRow(rc = db.QueryText("PRAGMA quick_check", text)))
                return fail("integrity check", rc);
            if (text != "ok") {
                error = "integrity check: " + text;
                return Attempt::BadFile;
            }
            if (!detail::IsRow(rc = db.QueryText("SELECT count(*) FROM sqlite_master", text)))
                return fail("schema", rc);
            // A database with no schema objects, such as an empty file, passes and gets its table
            // below. Otherwise preparing the load query is the test, since it fails if the table
            // or one of its columns is missing.
            if (text != "0" && !db.Prepare(SELECT_ALL_SQL).IsValid()) {
                // Someone else's database: our table is missing or has other columns.
                error = SqliteError("unexpected schema", db.LastErrorCode(), db);
                return Attempt::BadFile;
            }
        }
        if (!detail::IsRow(rc = db.QueryText("PRAGMA journal_mode = WAL", text)))
            return fail("journal mode", rc);
        if (text != "wal") {
            error = "journal mode: WAL not available (" + text + ")";
            return Attempt::Failed;
        }
        // FULL: each commit syncs the log, so a commit that returned survives power loss as well as a
        // killed process. Commits only happen on frames that changed something.
        if (!detail::IsOk(rc = db.Exec("PRAGMA synchronous = FULL"))) return fail("synchronous", rc);
        if (!detail::IsOk(rc = db.Exec(SCHEMA))) return fail("schema", rc);

        upsert = db.Prepare(UPSERT_SQL);
        remove = db.Prepare(DELETE_SQL);
        if (!upsert.IsValid() || !remove.IsValid()) {
            error = SqliteError("prepare", db.LastErrorCode(), db);
            return Attempt::Failed;
        }
        return Load(error);
    }

    Attempt Load(std::string& error) {
        SqliteStatement select = db.Prepare(SELECT_ALL_SQL);
        if (!select.IsValid()) {
            error = SqliteError("load", db.LastErrorCode(), db);
            return Attempt::BadFile;
        }
        int rc;
        while (detail::IsRow(rc = select.Step())) {
            std::optional<Value> value;
            switch (select.ColumnInt(1)) {
            case KIND_INT: {
                const std::int64_t raw = select.ColumnInt(2);
                // The cast would change a number outside the int range, so its row is skipped:
                // 2147483648 leaves value empty and the key reads as missing.
                if (raw >= std::numeric_limits<int>::min() && raw <= std::numeric_limits<int>::max())
                    value = Value(std::in_place_index<0>, static_cast<int>(raw));
                break;
            }
            case KIND_FLOAT:
                // A NaN is stored as NULL.
                value = Value(std::in_place_index<1>, select.ColumnIsNull(2)
                                                          ? std::numeric_limits<float>::quiet_NaN()
                                                          : static_cast<float>(select.ColumnDouble(2)));
                break;
            case KIND_STRING:
                value = Value(std::in_place_index<2>, select.ColumnText(2));
                break;
            default:
                break; // written by something else; ignore rather than guess
            }
            if (value) entries.insert_or_assign(select.ColumnText(0), Entry{std::move(value), false});
        }
        // The loop ends on the first result that is not a row. Only "done" proves the whole table
        // was read; after an error the partial load is discarded rather than shown as complete.
        if (!detail::IsDone(rc)) {
            error = SqliteError("load", rc, db);
            entries.clear();
            return detail::IsCorruptionCode(rc) ? Attempt::BadFile : Attempt::Failed;
        }
        return Attempt::Ok;
    }

    void CloseDb() {
        upsert = {};
        remove = {};
        db.Close();
    }

    KeyValueOpenResult OpenLocked(const std::string& newPath) {
        if (db.IsOpen()) {
            (void)CommitLocked();
            CloseDb();
        }
        entries.clear();
        dirty.clear();
        clearAll = false;
        path = newPath;

        KeyValueOpenResult result;
        std::error_code ec;
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty()) (void)detail::CreateDirectoriesWithMode(parent, 0700);
        // A path that cannot even be checked is vetted as an existing file rather than taken as new.
        const bool existed = fs::exists(path, ec) || ec;

        std::string error;
        Attempt attempt = TryOpen(existed, error);
        // The connection is closed first so that it does not hold the file while it is renamed.
        // The retry passes false for existed, since the name is meant to be free by then, and so
        // skips the vetting.
        if (attempt == Attempt::BadFile) {
            CloseDb();
            entries.clear();
            result.movedAside = MoveAside(path);
            result.message = error;
            std::string retryError;
            attempt = TryOpen(false, retryError);
            if (attempt == Attempt::Ok) {
                result.status = KeyValueOpenStatus::RecoveredFromCorrupt;
            } else {
                result.message += "; new store: " + retryError;
            }
        } else if (attempt == Attempt::Ok) {
            result.status = existed ? KeyValueOpenStatus::Opened : KeyValueOpenStatus::Created;
        } else {
            result.message = error;
        }

        // Covers a first failure and a failed retry alike. The store stays closed with an empty
        // map; later values collect in memory and Commit() returns false for them.
        if (attempt != Attempt::Ok) {
            CloseDb();
            entries.clear();
            result.status = KeyValueOpenStatus::Failed;
        }
        lastError = result.message;
        return result;
    }

    // Returns the entry for a key, creating it if needed, and queues it for the next commit. The
    // flag check means a key set five times between commits is written once, with its last value.
    Entry& Touch(std::string_view key) {
        auto it = entries.find(key);
        if (it == entries.end()) it = entries.emplace(std::string(key), Entry{}).first;
        if (!it->second.dirty) {
            it->second.dirty = true;
            dirty.push_back(&*it);
        }
        return it->second;
    }

    template <std::size_t KIND, class T> void Set(std::string_view key, const T& value) {
        std::lock_guard lock(mutex);
        std::optional<Value>& slot = Touch(key).value;
        if (slot && slot->index() == KIND) {
            // Same kind: assign in place, so rewriting a string reuses its buffer.
            std::get<KIND>(*slot) = value;
        } else {
            slot.emplace(std::in_place_index<KIND>, value);
        }
    }

    // The pointer leads into the map, so getters copy the value before they unlock. A pending
    // delete and a value of another kind both give null.
    template <std::size_t KIND>
    const std::variant_alternative_t<KIND, Value>* Find(std::string_view key) const {
        const auto it = entries.find(key);
        if (it == entries.end() || !it->second.value) return nullptr;
        return std::get_if<KIND>(&*it->second.value);
    }

    bool WriteEntry(const std::string& key, const Entry& entry) {
        // The entry owns key and text and outlives the step, so nothing needs copying.
        SqliteStatement& stmt = entry.value ? upsert : remove;
        bool ok = stmt.BindTextNoCopy(1, key);
        if (entry.value) {
            const Value& value = *entry.value;
            ok = ok && stmt.BindInt(2, static_cast<std::int64_t>(value.index()));
            switch (value.index()) {
            case KIND_INT:
                ok = ok && stmt.BindInt(3, std::get<0>(value));
                break;
            case KIND_FLOAT:
                ok = ok && stmt.BindDouble(3, static_cast<double>(std::get<1>(value)));
                break;
            default:
                ok = ok && stmt.BindTextNoCopy(3, std::get<2>(value));
                break;
            }
        }
        ok = ok && detail::IsDone(stmt.Step());
        // Runs after a failed step too, since the statement is shared by later entries and must be
        // reset before it is bound again.
        stmt.Reset();
        return ok;
    }

    bool CommitLocked() {
        if (dirty.empty() && !clearAll) return true;
        if (!db.IsOpen()) {
            lastError = "store is not open; changes are kept in memory";
            return false;
        }
        // IMMEDIATE takes the write lock here, so a busy database fails before any row is touched
        // and there is nothing to roll back.
        int rc = db.Exec("BEGIN IMMEDIATE");
        if (!detail::IsOk(rc)) {
            lastError = SqliteError("begin", rc, db);
            return false;
        }
        bool ok = !clearAll || detail::IsOk(rc = db.Exec("DELETE FROM kv"));
        for (std::size_t i = 0; ok && i < dirty.size(); ++i)
            ok = WriteEntry(dirty[i]->first, dirty[i]->second);
        if (ok) ok = detail::IsOk(rc = db.Exec("COMMIT"));
        if (!ok) {
            // Read before ROLLBACK, which would replace the connection's message. The dirty list
            // and flags are left as they are, so the next commit tries the same changes again.
            lastError = SqliteError("commit", db.LastErrorCode(), db);
            (void)db.Exec("ROLLBACK");
            return false;
        }

        // Reached only after COMMIT succeeded. Clearing the flag lets Touch queue the entry again;
        // each entry is listed once, so the erase loop never meets one already gone.
        for (auto* item : dirty)
            item->second.dirty = false;
        // Deletes are on disk now; their placeholders can go.
        for (auto* item : dirty)
            if (!item->second.value) entries.erase(entries.find(item->first));
        dirty.clear();
        clearAll = false;
        lastError.clear();
        return true;
    }
};

KeyValueStore::KeyValueStore() : m_impl(std::make_unique<Impl>()) {}

KeyValueStore::~KeyValueStore() {
    Close();
}

KeyValueOpenResult KeyValueStore::Open(const std::string& path) {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->OpenLocked(path);
}

KeyValueOpenResult KeyValueStore::OpenDefault() {
    return Open((fs::path(Folders::PersistentDataPath()) / DEFAULT_FILE_NAME).string());
}

void KeyValueStore::Close() {
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->db.IsOpen()) return;
    (void)m_impl->CommitLocked();
    m_impl->CloseDb();
}

bool KeyValueStore::IsOpen() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->db.IsOpen();
}

std::string KeyValueStore::Path() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->path;
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    m_impl->Set<KIND_INT>(key, value);
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    m_impl->Set<KIND_FLOAT>(key, value);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    m_impl->Set<KIND_STRING>(key, value);
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(m_impl->mutex);
    const int* value = m_impl->Find<KIND_INT>(key);
    return value != nullptr ? *value : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(m_impl->mutex);
    const float* value = m_impl->Find<KIND_FLOAT>(key);
    return value != nullptr ? *value : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(m_impl->mutex);
    const std::string* value = m_impl->Find<KIND_STRING>(key);
    return value != nullptr ? *value : std::string(defaultValue);
}

bool KeyValueStore::Has(std::string_view key) const {
    std::lock_guard lock(m_impl->mutex);
    const auto it = m_impl->entries.find(key);
    // A pending delete keeps its map entry, so finding the key is not enough.
    return it != m_impl->entries.end() && it->second.value.has_value();
}

void KeyValueStore::Delete(std::string_view key) {
    std::lock_guard lock(m_impl->mutex);
    const auto it = m_impl->entries.find(key);
    // Without this check Touch would create a placeholder for an unknown key and cause a commit
    // with nothing to delete.
    if (it == m_impl->entries.end() || !it->second.value) return;
    m_impl->Touch(key).value.reset();
}

// Changes still pending are dropped, since the table is to be emptied anyway. The dirty pointers
// dangle once entries is cleared, so both must be cleared under the same lock.
void KeyValueStore::DeleteAll() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->entries.clear();
    m_impl->dirty.clear();
    m_impl->clearAll = true;
}

bool KeyValueStore::Commit() {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->CommitLocked();
}

bool KeyValueStore::Save() {
    return Commit();
}

bool KeyValueStore::HasPendingChanges() const {
    std::lock_guard lock(m_impl->mutex);
    return !m_impl->dirty.empty() || m_impl->clearAll;
}

std::string KeyValueStore::LastError() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->lastError;
}

} // namespace eng
