// One parsed backend answer: the hits in their order, the helper records, the creation key and time, and
// typed look-ups. The offline cache owns the records; the answer keeps its own reference to each record's
// cache entry, so it still answers after the cache dropped one. Main thread only. Needs the offline
// cache (zv_server).
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"
#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"
#include "kit/ZVServer/Server/CacheSearchCriteria.hpp"
#include "kit/ZVServer/Server/ServerCache.hpp"

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ZVServer::Server {

class ResponseObjectHandler {
public:
    using CacheItem = ServerCache::CacheItem;
    using DocumentList = ServerCache::DocumentList;
    // Where an answer's "extra_data" table is published.
    using ExtraDataSink = std::function<void(const ZVCore::Hashtable&)>;

    static constexpr std::array<std::string_view, 2> s_mandatoryServerProperties = {"hits", "order"};
    static constexpr std::array<std::string_view, 5> s_standardServerProperties = {
        "hits", "order", "helper_objects", "creation_key", "extra_data"};

    // Without a cache (read back from a cache file until HandlePostDeserialize).
    ResponseObjectHandler() = default;
    explicit ResponseObjectHandler(std::weak_ptr<ServerCache> cache);
    // From an answer's "resources"; its records go into the cache.
    ResponseObjectHandler(ZVCore::Hashtable resourceData, std::weak_ptr<ServerCache> cache);
    // From cached records, made now or at the given time.
    ResponseObjectHandler(const DocumentList& hits, const DocumentList& helperObjects,
                          std::weak_ptr<ServerCache> cache);
    ResponseObjectHandler(const DocumentList& hits, const DocumentList& helperObjects,
                          std::weak_ptr<ServerCache> cache, std::int64_t createdOnTime);

    // The cache's record for a hit key, else the answer's own; populated; null when neither holds one.
    [[nodiscard]] std::shared_ptr<Requests::ServerObjectBase> GetHit(std::string_view key);
    [[nodiscard]] std::shared_ptr<Requests::ServerObjectBase> GetHelperObject(std::string_view key);
    [[nodiscard]] std::shared_ptr<Requests::ServerObjectBase> GetCacheFallbackObject(std::string_view key);
    [[nodiscard]] std::shared_ptr<Requests::ServerObjectBase> GetHitFromIndex(int idx);
    // The first key of the order.
    [[nodiscard]] std::optional<std::string> GetObjectId() const;
    [[nodiscard]] int GetNumHits() const noexcept { return static_cast<int>(m_order.size()); }
    [[nodiscard]] int GetNumHitIDs() const noexcept {
        return static_cast<int>(m_hitObjectIDs.Items().size());
    }
    [[nodiscard]] const std::vector<std::string>& GetOrder() const noexcept { return m_order; }
    [[nodiscard]] const std::optional<std::string>& GetCreationKey() const noexcept { return m_creationKey; }
    [[nodiscard]] std::int64_t GetCreationTime() const noexcept { return m_creationTime; }
    [[nodiscard]] const std::vector<std::string>& GetHitObjectIDs() const noexcept {
        return m_hitObjectIDs.Items();
    }
    [[nodiscard]] const std::vector<std::string>& GetHelperObjectIDs() const noexcept {
        return m_helperObjectIDs.Items();
    }

    // Typed look-ups: of class T or derived from it.
    template <class T> [[nodiscard]] std::shared_ptr<T> GetHit(std::string_view key) {
        return std::dynamic_pointer_cast<T>(GetHit(key));
    }
    template <class T> [[nodiscard]] std::shared_ptr<T> GetHitFromIndex(int idx) {
        return std::dynamic_pointer_cast<T>(GetHitFromIndex(idx));
    }
    template <class T> [[nodiscard]] std::shared_ptr<T> GetHelperObject(std::string_view key) {
        return std::dynamic_pointer_cast<T>(GetHelperObject(key));
    }
    // The first matching helper record, in the order the helpers arrived.
    template <class T> [[nodiscard]] std::shared_ptr<T> GetHelperObject() {
        for (const std::string& key : HelperKeys())
            if (auto found = std::dynamic_pointer_cast<T>(GetHelperObject(key))) return found;
        return nullptr;
    }
    template <class T> [[nodiscard]] std::vector<std::shared_ptr<T>> GetHelperObjects() {
        std::vector<std::shared_ptr<T>> found;
        for (const std::string& key : HelperKeys())
            if (auto object = std::dynamic_pointer_cast<T>(GetHelperObject(key)))
                found.push_back(std::move(object));
        return found;
    }
    // Helper records of exactly class T that the cache holds, by key.
    template <class T> [[nodiscard]] std::map<std::string, std::shared_ptr<T>> GetHelperObjectsDictionary() {
        std::map<std::string, std::shared_ptr<T>> found;
        for (const std::string& key : HelperKeys()) {
            std::shared_ptr<Requests::ServerObjectDocument> object = CachedObject(key);
            if (!object) continue;
            const Requests::ServerObjectDocument& held = *object;
            if (typeid(held) == typeid(T)) {
                object->Populate();
                found.emplace(key, std::static_pointer_cast<T>(object));
            }
        }
        return found;
    }

    // Cache bookkeeping.
    void SetWriteToDisk(bool writeToDisk);
    void SetImportant(bool important);
    [[nodiscard]] bool ShouldWriteToDisk() const noexcept { return m_writeToDisk; }
    [[nodiscard]] bool IsImportant() const noexcept { return m_important; }
    void SetObjectsAsImportant(bool important);
    void UpdateFromCacheFallback();
    void StuffCache();
    void PrepareForSerialize();
    void HandlePostDeserialize(std::weak_ptr<ServerCache> cache);
    // The table form: "creation_time", "creation_key", "order", "hit_ids", "helper_object_ids".
    void LoadFromHashtable(const ZVCore::Hashtable& table);
    // Merges cached records into the answer (nothing without a hit search).
    void SearchCache(const std::optional<CacheSearchCriteria>& hitCacheSearch,
                     const std::optional<std::vector<CacheSearchCriteria>>& helperCacheSearch);
    void RemoveDeletedHits();

    // Answers with more than three keys, or without "hits" or "order", are rewritten into that shape.
    [[nodiscard]] static bool CheckForNonStandardObject(const ZVCore::Hashtable& resources);
    static void FixNonStandardObject(ZVCore::Hashtable& resources);

    // Set by the backend client at start-up (the server events); empty drops the data.
    static void SetExtraDataSink(ExtraDataSink sink);

    template <class V> void Fields(V& visitor) {
        visitor("m_creationTime", m_creationTime);
        visitor("m_creationKey", m_creationKey);
        visitor("m_order", m_order);
        visitor("m_serializableHitObjectIDs", m_serializableHitObjectIDs);
        visitor("m_serializableHelperObjectIDs", m_serializableHelperObjectIDs);
        visitor("m_writeToDisk", m_writeToDisk);
        visitor("m_important", m_important);
    }

private:
    // Strings in insertion order, each once.
    class IdSet {
    public:
        bool Add(const std::string& id) {
            if (!m_members.insert(id).second) return false;
            m_items.push_back(id);
            return true;
        }
        [[nodiscard]] bool Contains(std::string_view id) const {
            return m_members.count(std::string(id)) != 0;
        }
        bool Remove(const std::string& id);
        void Clear() {
            m_items.clear();
            m_members.clear();
        }
        [[nodiscard]] const std::vector<std::string>& Items() const noexcept { return m_items; }

    private:
        std::vector<std::string> m_items;
        std::unordered_set<std::string> m_members;
    };

    void ParseResponseData(ZVCore::Hashtable& resourceData);
    void ParseHits(const ZVCore::Hashtable& resourceData);
    void ParseHelperObjects(const ZVCore::Hashtable& resourceData);
    void ParseExtraData(const ZVCore::Hashtable& resourceData);
    void BuildFromCache(const DocumentList& hits, const DocumentList& helperObjects);
    void CheckForRemovedObjects();

    // A copy, so look-ups may change the sets.
    [[nodiscard]] std::vector<std::string> HelperKeys() const { return m_helperObjectIDs.Items(); }
    [[nodiscard]] std::shared_ptr<Requests::ServerObjectDocument> CachedObject(std::string_view key) const;
    [[nodiscard]] std::shared_ptr<CacheItem> CachedItem(std::string_view key) const;
    // The cache's record, else the fallback's; populated.
    [[nodiscard]] std::shared_ptr<Requests::ServerObjectBase> Resolve(std::string_view key);
    // Parses a record table and offers it to the cache; null when its tag names no class.
    std::shared_ptr<Requests::ServerObjectDocument> MakeRecord(const ZVCore::Hashtable& table);
    void Offer(const std::string& key, std::shared_ptr<Requests::ServerObjectDocument> record);
    [[nodiscard]] std::int64_t ServerNow() const;

    std::int64_t m_creationTime = 0;
    std::optional<std::string> m_creationKey;
    std::vector<std::string> m_order;
    std::vector<std::string> m_serializableHitObjectIDs;
    std::vector<std::string> m_serializableHelperObjectIDs;
    IdSet m_hitObjectIDs;
    IdSet m_helperObjectIDs;
    std::weak_ptr<ServerCache> m_cache;
    bool m_writeToDisk = false;
    bool m_important = false;
    std::unordered_map<std::string, std::shared_ptr<CacheItem>> m_cacheFallback;
};

} // namespace ZVServer::Server
