// Player preferences: int, float and string values by UTF-8 key, persisted in a SQLite file (WAL).
// Changes collect in memory and reach the file in one transaction per Commit()/Save().
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace eng {

enum class KeyValueOpenStatus {
    Opened,               // an existing store was loaded
    Created,              // no file was there; a new empty store was made
    RecoveredFromCorrupt, // the file was unusable; it was moved aside and a new empty store was made
    Failed,               // no file could be used; the store works in memory only
};

struct KeyValueOpenResult {
    KeyValueOpenStatus status = KeyValueOpenStatus::Failed;
    std::string message;    // what went wrong, empty when nothing did
    std::string movedAside; // where an unusable file was moved, when one was

    [[nodiscard]] bool IsUsable() const { return status != KeyValueOpenStatus::Failed; }
};

class KeyValueStore {
public:
    static constexpr const char* DEFAULT_FILE_NAME = "prefs.db";

    // A closed store holds values in memory until Open().
    KeyValueStore();
    // Commits what is pending.
    ~KeyValueStore();
    // Owns a database connection and is shared by reference, never moved.
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens (or creates) the store file, creating its folder, and loads every value. Pending changes
    // for a previously open file are committed first; values set while closed are dropped.
    [[nodiscard]] KeyValueOpenResult Open(const std::string& path);
    // Opens DEFAULT_FILE_NAME in the persistent-data folder.
    [[nodiscard]] KeyValueOpenResult OpenDefault();
    // Commits and closes; values stay readable in memory.
    void Close();
    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] std::string Path() const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // A missing key or a value of another kind reads as the default.
    [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    [[nodiscard]] bool Has(std::string_view key) const;
    void Delete(std::string_view key);
    void DeleteAll();

    // Writes every pending change in one transaction. Cheap when nothing changed, so the frame loop
    // calls it at every frame end. On failure the changes stay pending and LastError() says why.
    [[nodiscard]] bool Commit();
    // The explicit save point of the preferences API; same guarantee as Commit().
    [[nodiscard]] bool Save();
    [[nodiscard]] bool HasPendingChanges() const;
    [[nodiscard]] std::string LastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng
