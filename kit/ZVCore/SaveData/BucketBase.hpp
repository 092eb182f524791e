// One save bucket: a table of stored key -> value kept as one compressed string in the key-value store
// under the bucket's key. Needs the kit's Value/JSON/compression utilities and eng_storage.
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace eng {
class KeyValueStore;
}

namespace ZVCore {

class BucketBase;
class SaveDataManager;

struct SaveKeyHash {
    using is_transparent = void;
    [[nodiscard]] size_t operator()(std::string_view key) const noexcept {
        return std::hash<std::string_view>{}(key);
    }
};

// Data key (or bucket key) -> the bucket that owns it; not owning.
using KeyBucketDictionary = std::unordered_map<std::string, BucketBase*, SaveKeyHash, std::equal_to<>>;

class BucketBase {
public:
    static constexpr std::string_view KEY_VERSION = "version";
    static constexpr std::string_view KEY_DATA = "data";
    static constexpr std::string_view KEY_COMPRESSED = "compressed";

    BucketBase();
    virtual ~BucketBase();
    // The manager maps keys to buckets by address.
    BucketBase(const BucketBase&) = delete;
    BucketBase& operator=(const BucketBase&) = delete;

    // Registers the bucket's data keys; the base registers none.
    virtual void AddKeys(KeyBucketDictionary& keyBucketDict);
    // Hooks run once every bucket has loaded.
    virtual void RemoveAnyOldKeys(SaveDataManager& manager);
    virtual void TransferAnyKeysToAnotherBucket(SaveDataManager& manager);
    [[nodiscard]] virtual std::string GetBucketKey() const = 0;
    // Runs right after this bucket loaded.
    virtual void ProcessDataFromDisk();
    virtual void HandleLegacyServerData(const Hashtable& table);
    // Runs at the end of HandleServerData with the table it was given.
    virtual void HandleBucketServerData(const Hashtable& table);
    // A shortened legacy key for `key`, or none.
    [[nodiscard]] virtual std::optional<std::string> CutLegacyKey(std::string_view key) const;
    // Keeps the greater of the local and `other` int under key + subKey.
    virtual void CompareKeysGreater(const Hashtable& other, std::string_view key, std::string_view subKey);

    // Adds or replaces and marks the bucket changed. A key (or a table key inside the value) that is not
    // valid UTF-8 is refused with a log line.
    void SetValue(std::string storedKey, Value value);
    // The value under the stored key, or null when the table has none.
    [[nodiscard]] const Value* GetValue(std::string_view storedKey) const;
    // Removes the value; true (and the bucket marked changed) when there was one.
    bool DeleteKey(std::string_view storedKey);
    // Empties the table and removes the stored copy from the key-value store at once.
    void DeleteAll();

    // Writes the stored form when the table changed since the last write; the caller flushes the store.
    void SaveToDisk();
    // Replaces the table with the stored copy (empty when there is none or it cannot be read).
    void LoadFromDisk();

    [[nodiscard]] const Hashtable& GetData() const noexcept { return *m_data.AsHashtable(); }
    // {"version", "compressed": true, "data": Base64 gzip of the table's JSON}; none when the table
    // holds something JSON cannot express.
    [[nodiscard]] std::optional<Hashtable> GetCompressedData() const;
    // Merges a stored-form table from the backend: local values win, ignored keys are skipped.
    void HandleServerData(const Hashtable& table);

    void SetRecievedServerDataFlag(bool received) noexcept { m_recievedRecentServerData = received; }
    [[nodiscard]] bool GetRecievedServerDataFlag() const noexcept { return m_recievedRecentServerData; }
    [[nodiscard]] bool NeedsSaveToDisk() const noexcept { return m_needsSaveToDisk; }

    // The stored text last load could not read. It stays in the key-value store untouched until the
    // bucket changes and is written again.
    [[nodiscard]] const std::optional<std::string>& GetUndecodableText() const noexcept {
        return m_undecodableText;
    }

    // The store this bucket reads and writes; eng::Preferences::Store() until one is attached.
    void AttachStore(eng::KeyValueStore& store) noexcept { m_store = &store; }

    // The data table of a stored-form object: the decompressed "data" when "compressed" is true,
    // else the object itself. None (and `error` says why) when the compressed data cannot be read.
    [[nodiscard]] static std::optional<Hashtable> DecodeStoredForm(const Hashtable& stored,
                                                                   std::string& error);

protected:
    // For AddKeys overrides: maps each key to this bucket.
    void RegisterKeys(KeyBucketDictionary& keyBucketDict, std::span<const std::string_view> keys);
    void RegisterKey(KeyBucketDictionary& keyBucketDict, std::string_view key);

    [[nodiscard]] eng::KeyValueStore& Store() const;
    // For hooks that rework the table; they set m_needsSaveToDisk themselves.
    [[nodiscard]] Hashtable& MutableData() noexcept { return *m_data.AsHashtable(); }

    std::set<std::string> m_keysToIgnoreOnServerLoad;
    bool m_needsSaveToDisk = false;
    bool m_recievedRecentServerData = false;

private:
    [[nodiscard]] static bool HasValidKeys(std::string_view key, const Value& value);
    [[nodiscard]] std::optional<std::string> EncodeTable() const;
    [[nodiscard]] static Hashtable BuildStoredForm(std::string compressedData);

    // Always a Hashtable; held as a Value so the writer encodes it without a copy.
    Value m_data;
    std::optional<std::string> m_undecodableText;
    eng::KeyValueStore* m_store = nullptr;
};

} // namespace ZVCore
