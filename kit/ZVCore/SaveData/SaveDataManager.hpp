// The kit's keyed save store: values by data key (+ optional sub-key) in buckets, each bucket one
// compressed string in the key-value store. Needs eng_storage, eng_codec (collections) and ZVCore utils.
#pragma once

#include "engine/codec/RecordJson.hpp"
#include "kit/ZVCore/SaveData/BucketBase.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {
class KeyValueStore;
}

namespace ZVCore {

class SaveDataManager {
public:
    // Supplies the game's buckets.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        // Appends the game's buckets to `buckets`.
        virtual void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& buckets) = 0;
    };

    template <class T> struct ListSaveHolder {
        std::vector<T> savedList;
        ENG_RECORD(savedList)
    };

    template <class K, class V> struct TemplateDictionary {
        std::vector<K> key;
        std::vector<V> value;
        ENG_RECORD(key, value)
    };

    // Uses eng::Preferences::Store().
    SaveDataManager();
    // Uses `store`, which must outlive the manager.
    explicit SaveDataManager(eng::KeyValueStore& store);
    virtual ~SaveDataManager();
    SaveDataManager(const SaveDataManager&) = delete;
    SaveDataManager& operator=(const SaveDataManager&) = delete;

    [[nodiscard]] virtual bool WantsServerTransfer() const { return false; }

    // Builds, registers and loads every bucket. False when the bucket configuration is broken (a data
    // key claimed by two buckets): the first claim is kept, so everything else still works, and
    // GetConfigurationErrors() lists what went wrong.
    [[nodiscard]] bool Initialise(IDelegate* delegate);
    [[nodiscard]] const std::vector<std::string>& GetConfigurationErrors() const noexcept {
        return m_configurationErrors;
    }

    [[nodiscard]] int32_t GetInt(std::string_view key, std::string_view subKey, int32_t defaultValue) const;
    [[nodiscard]] int64_t GetLong(std::string_view key, std::string_view subKey, int64_t defaultValue) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view subKey,
                                        std::string_view defaultValue) const;
    [[nodiscard]] bool GetBool(std::string_view key, std::string_view subKey, bool defaultValue) const;
    [[nodiscard]] float GetFloat(std::string_view key, std::string_view subKey, float defaultValue) const;

    void SetInt(std::string_view key, std::string_view subKey, int32_t value);
    void SetLong(std::string_view key, std::string_view subKey, int64_t value);
    void SetString(std::string_view key, std::string_view subKey, std::string_view value);
    void SetBool(std::string_view key, std::string_view subKey, bool value);
    // NaN and infinities have no JSON form and would stop the whole bucket from being written, so they
    // are refused (with a warning) and the old value stays.
    void SetFloat(std::string_view key, std::string_view subKey, float value);

    // Empty when nothing readable is stored.
    template <class T>
    [[nodiscard]] std::vector<T> GetList(std::string_view key, std::string_view subKey) const;
    template <class T>
    void SetList(std::string_view key, std::string_view subKey, const std::vector<T>& list);
    // Empty when nothing readable is stored; a stored pair of lists of unequal length, or with a repeated
    // key, gives the entries before the mismatch.
    template <class K, class V>
    [[nodiscard]] std::map<K, V> GetDictionary(std::string_view key, std::string_view subKey) const;
    template <class K, class V>
    void SetDictionary(std::string_view key, std::string_view subKey, const std::map<K, V>& dictionary);

    [[nodiscard]] bool KeyExists(std::string_view key) const;
    void DeleteKey(std::string_view key, std::string_view subKey);
    void DeleteAll();

    // Writes every changed bucket in order, then flushes the key-value store.
    void Save();
    void DoOnApplicationPause(bool paused);
    void DoOnApplicationQuit();

    [[nodiscard]] std::string CutLegacyKey(std::string_view key) const;

    // For bucket hooks and diagnostics.
    [[nodiscard]] BucketBase* GetBucketForKey(std::string_view key) const;
    [[nodiscard]] BucketBase* GetBucketByStorageKey(std::string_view bucketKey) const;
    [[nodiscard]] std::span<const std::unique_ptr<BucketBase>> GetBuckets() const noexcept {
        return m_buckets;
    }
    [[nodiscard]] eng::KeyValueStore& GetStore() const noexcept { return *m_store; }

protected:
    // The kit's buckets, then the delegate's.
    virtual void CreateBuckets();
    // Every bucket's TransferAnyKeysToAnotherBucket, in order.
    virtual void TransferAnyDataBetweenBuckets();

    // With `replace` false a bucket whose key is taken is dropped; with true it takes the old one's
    // place in the key map (the old one leaves the list). False when the bucket was dropped.
    bool AddBucket(std::unique_ptr<BucketBase> bucket, bool replace);

private:
    void CreateBucketDictionary();
    void LoadFromDisk();
    void RemoveAnyOldKeys();
    void DeleteAllInternal();
    void WriteChangedBuckets();

    [[nodiscard]] static std::string StoredKey(std::string_view key, std::string_view subKey);
    // The value under key + subKey in its bucket; null when no bucket owns the key or it holds nothing.
    [[nodiscard]] const Value* Find(std::string_view key, const std::string& storedKey) const;
    // Values kept directly in the store by older versions, under the stored key.
    [[nodiscard]] bool HasLegacyValue(std::string_view key, const std::string& storedKey) const;
    void StoreValue(std::string_view key, std::string_view subKey, Value value);

    template <class R> void SetCollection(std::string_view key, std::string_view subKey, const R& holder);
    template <class R>
    [[nodiscard]] bool GetCollection(std::string_view key, std::string_view subKey, R& holder) const;
    [[nodiscard]] static bool IsWritable(const eng::JsonValue& json);
    static void ReportCollection(std::string_view key, std::string_view subKey, std::string_view problem);

    eng::KeyValueStore* m_store;
    // Only used while the buckets are built; the component behind it may go away later.
    IDelegate* m_delegate = nullptr;
    std::vector<std::unique_ptr<BucketBase>> m_buckets;
    KeyBucketDictionary m_keyBucketDict;
    KeyBucketDictionary m_storageKeyBucketDict;
    std::vector<std::string> m_configurationErrors;
};

template <class R>
void SaveDataManager::SetCollection(std::string_view key, std::string_view subKey, const R& holder) {
    std::optional<std::string> text;
    try {
        const eng::JsonValue json = eng::ToJsonValue(holder);
        // The writer turns NaN into null, which would read back as nothing: refuse instead.
        if (IsWritable(json)) text = eng::DumpJson(json);
    } catch (const std::exception&) {
    }
    if (!text) {
        ReportCollection(key, subKey, "cannot be written as JSON; the stored value is left as it was");
        return;
    }
    SetString(key, subKey, *text);
}

template <class R>
bool SaveDataManager::GetCollection(std::string_view key, std::string_view subKey, R& holder) const {
    const std::string text = GetString(key, subKey, {});
    if (text.empty()) return false;
    bool read = false;
    try {
        read = eng::FromJson(text, holder);
    } catch (const std::exception&) {
    }
    if (!read) ReportCollection(key, subKey, "does not hold a readable collection");
    return read;
}

template <class T>
std::vector<T> SaveDataManager::GetList(std::string_view key, std::string_view subKey) const {
    ListSaveHolder<T> holder;
    if (!GetCollection(key, subKey, holder)) return {};
    return std::move(holder.savedList);
}

template <class T>
void SaveDataManager::SetList(std::string_view key, std::string_view subKey, const std::vector<T>& list) {
    ListSaveHolder<T> holder;
    holder.savedList = list;
    SetCollection(key, subKey, holder);
}

template <class K, class V>
std::map<K, V> SaveDataManager::GetDictionary(std::string_view key, std::string_view subKey) const {
    std::map<K, V> result;
    TemplateDictionary<K, V> holder;
    if (!GetCollection(key, subKey, holder)) return result;
    const size_t count = std::min(holder.key.size(), holder.value.size());
    for (size_t i = 0; i < count; ++i)
        if (!result.emplace(std::move(holder.key[i]), std::move(holder.value[i])).second) break;
    return result;
}

template <class K, class V>
void SaveDataManager::SetDictionary(std::string_view key, std::string_view subKey,
                                    const std::map<K, V>& dictionary) {
    TemplateDictionary<K, V> holder;
    holder.key.reserve(dictionary.size());
    holder.value.reserve(dictionary.size());
    for (const auto& [entryKey, entryValue] : dictionary) {
        holder.key.push_back(entryKey);
        holder.value.push_back(entryValue);
    }
    SetCollection(key, subKey, holder);
}

} // namespace ZVCore
