// The backend client's offline cache: records by object id, answers by queue key, and the gzip cache
// files in the persistent-data folder (the current one and the previous one), with the caches baked into
// the assets as the last fallback. Owns every record it hands out. Main thread only, except the file
// write of a threaded cache write. Needs eng_storage, eng_scenes, eng_codec and zv_core.
#pragma once

#include "engine/codec/ObjectGraph.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVCore/Utils/Value.hpp"
#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"
#include "kit/ZVServer/Server/CacheSearchCriteria.hpp"
#include "kit/ZVServer/Server/Request.hpp"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {
class Routine;
} // namespace eng

namespace ZVServer::Server {

class QueueItem;
class ResponseObjectHandler;

namespace detail {

// Keyed entries in insertion order (the stores are visited in the order things arrived).
template <class V> class OrderedStore {
public:
    [[nodiscard]] V* Find(std::string_view key) {
        const auto found = m_index.find(std::string(key));
        return found == m_index.end() ? nullptr : &m_entries[found->second].second;
    }
    [[nodiscard]] const V* Find(std::string_view key) const {
        const auto found = m_index.find(std::string(key));
        return found == m_index.end() ? nullptr : &m_entries[found->second].second;
    }
    void Set(const std::string& key, V value) {
        if (V* held = Find(key)) {
            *held = std::move(value);
            return;
        }
        m_index.emplace(key, m_entries.size());
        m_entries.emplace_back(key, std::move(value));
    }
    bool Remove(std::string_view key) {
        const auto found = m_index.find(std::string(key));
        if (found == m_index.end()) return false;
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(found->second));
        m_index.clear();
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_index.emplace(m_entries[i].first, i);
        return true;
    }
    void Clear() {
        m_entries.clear();
        m_index.clear();
    }
    [[nodiscard]] size_t Size() const noexcept { return m_entries.size(); }
    // A copy to visit while the store may change.
    [[nodiscard]] std::vector<std::pair<std::string, V>> Snapshot() const { return m_entries; }

private:
    std::vector<std::pair<std::string, V>> m_entries;
    std::unordered_map<std::string, size_t> m_index;
};

} // namespace detail

class ServerCache : public std::enable_shared_from_this<ServerCache> {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    using DocumentList = std::vector<std::shared_ptr<Requests::ServerObjectDocument>>;

    // What the cache needs of the backend client that owns it.
    class IOwner {
    public:
        virtual ~IOwner() = default;
        [[nodiscard]] virtual std::int64_t GetServerAdjustedEpochTimeMills() const = 0;
        [[nodiscard]] virtual std::int64_t GetUTCOffset() const = 0;
        [[nodiscard]] virtual bool GetRequestsFrozen() const = 0;
        // Every item of the request queue, in the queue's order.
        virtual void VisitRequestQueue(const std::function<void(const QueueItem&)>& visit) const = 0;
        virtual std::string QueueRequest(std::shared_ptr<Request> request, std::string_view groupId,
                                         ZVCore::Umbrella::ServerAccess::ErrorCallback error,
                                         ZVCore::Umbrella::ServerAccess::FinishedCallback finished,
                                         ZVCore::Umbrella::ServerAccess::CacheCallback cache,
                                         std::int64_t cacheTimeoutMs, float responseTimeoutSeconds) = 0;
        // For the crash report of a failed cache write only.
        [[nodiscard]] virtual std::string GetPlayerID() const = 0;
        [[nodiscard]] virtual std::string GetVendorID() const = 0;
    };

    class CacheItem {
    public:
        std::shared_ptr<Requests::ServerObjectDocument> objectData;
        // Belongs to an answer written to the cache file; kept by Clear.
        bool isImportant = false;
        // Device epoch ms when stored or last refreshed.
        std::int64_t createdTime = 0;
    };

    // The graph a cache file holds. Entries keep their order (saved requests are queued again in it).
    class CacheSerializer {
    public:
        struct ObjectEntry {
            std::string id;
            std::shared_ptr<Requests::ServerObjectDocument> object;
            ENG_RECORD(id, object)
        };
        struct AnswerEntry {
            std::string key;
            std::shared_ptr<ResponseObjectHandler> answer;
            ENG_RECORD(key, answer)
        };
        struct RequestEntry {
            std::string key;
            Request request;
            ENG_RECORD(key, request)
        };

        std::vector<ObjectEntry> cacheObjects;
        std::vector<AnswerEntry> cacheRequests;
        std::vector<RequestEntry> localCache;
        ENG_RECORD(cacheObjects, cacheRequests, localCache)
    };

    static constexpr std::string_view SAVE_FILE = "pelto_cache.txt";
    static constexpr std::string_view SAVE_CACHE_SERIALIZED = "pelto_cache.dat";
    static constexpr std::string_view SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP = "pelto_cache.dat.bz";
    static constexpr std::string_view SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP = "pelto_cache.dat.gz";
    static constexpr std::string_view SAVE_BAKED_CACHE_SERIALIZED = "pelto_cache_serialized.bytes";
    static constexpr std::string_view SAVE_BAKED_CACHE_SERIALIZED_RESOURCES = "pelto_cache_serialized";
    static constexpr std::int32_t CACHE_VERSION_JSON = 0;
    static constexpr std::int32_t CACHE_VERSION_SERIALIZED = 1;
    static constexpr std::string_view METHOD = "method";
    static constexpr std::string_view ACTION = "action";
    static constexpr std::string_view ENDPOINT = "endpoint";
    static constexpr std::string_view REQUEST_HASH = "request_hash";
    static constexpr std::string_view URI_OBJECT = "uri_object";
    static constexpr std::string_view UTC_OFFSET = "utc_offset";
    static constexpr std::string_view CREATED = "created";
    static constexpr std::string_view DATA_OBJECT = "data_object";
    static constexpr std::string_view SAVED_REQUEST = "saved_request";
    static constexpr std::string_view FILE_TO_LOAD = "FILE_TO_LOAD";
    // Resource folder of the baked caches.
    static constexpr std::string_view CONFIGS_FOLDER = "Configs/";

    // Empty stores; `server` may be null (no queue, device clock). Always owned by a shared_ptr, so the
    // answers it hands out can tell when it is gone.
    [[nodiscard]] static std::shared_ptr<ServerCache> Create(IOwner* server);
    ServerCache(IOwner* server, PassKey);
    ~ServerCache();
    ServerCache(const ServerCache&) = delete;
    ServerCache& operator=(const ServerCache&) = delete;

    // The cached answer for a request being queued, or null.
    [[nodiscard]] std::shared_ptr<ResponseObjectHandler> GetCachedObjectHandler(const QueueItem& item);
    // The answer of a successful backend response, stored under the item's queue key.
    std::shared_ptr<ResponseObjectHandler> CreateObjectHandler(ZVCore::Hashtable resources,
                                                               const QueueItem& item);
    void AddRequest(const std::string& key, std::shared_ptr<ResponseObjectHandler> answer);
    // The answer stored under a queue key, or null.
    [[nodiscard]] std::shared_ptr<ResponseObjectHandler> GetRequest(std::string_view key) const;

    // Null for an empty id or one not held.
    [[nodiscard]] std::shared_ptr<CacheItem> GetObject(std::string_view id) const;
    [[nodiscard]] std::shared_ptr<CacheItem> GetObjectWithinTimeout(std::string_view id,
                                                                    std::int64_t maxTimeoutMs) const;
    // Wraps the record in a new item stamped now and stores it (keeping the newer record); returns the
    // new item whether or not it took the stored one's place.
    std::shared_ptr<CacheItem> SetObject(const std::string& id,
                                         std::shared_ptr<Requests::ServerObjectDocument> document);
    void SetCacheItem(const std::string& id, std::shared_ptr<CacheItem> item);
    void SetCacheItemImportant(std::string_view id, bool important);
    void RemoveObject(std::string_view id);
    // Matching records in store order.
    [[nodiscard]] DocumentList SearchCache(const CacheSearchCriteria& criteria) const;
    [[nodiscard]] size_t ObjectCount() const noexcept { return m_cachedObjects.Size(); }

    // A client-made record, placed in the store under a fresh id.
    template <class T>
    requires std::derived_from<T, Requests::ServerObjectDocument> && std::default_initializable<T>
        std::shared_ptr<T> CreateServerObject();

    void LoadCache();
    void CleanAndLoadCache(const std::vector<std::string>& keptTypeTags,
                           const std::vector<std::string>& diffVersions);
    void LoadAndApplyDiff(std::string_view version);
    void WriteOutSerializeCache(bool threaded);
    void Clear();
    void NukeLocalCache();
    [[nodiscard]] IOwner* GetServer() const noexcept { return m_server; }

    // Device epoch ms plus the owner's backend-clock offset.
    [[nodiscard]] std::int64_t GetServerAdjustedEpochTimeMills() const;

    // Requests queued again from a cache file report to these, which do nothing.
    static void CachedRequestSuccess(const std::shared_ptr<ResponseObjectHandler>& answer);
    static void CachedRequestFailed(const ZVCore::Hashtable& error);
    void LoadSuccess() {}
    void SaveSuccess() {}
    void PrintImportantItems() {}
    void FailedLoad() { ++m_fileToLoad; }

    // The graph of a compressed cache file (4-byte little-endian length, then gzip); none when the bytes
    // are not one. The length must match what the stream holds and what the file size allows.
    [[nodiscard]] static std::optional<CacheSerializer>
    ReadCompressedCache(std::span<const std::uint8_t> bytes);
    // The graph of a bare serialised cache (the legacy uncompressed file).
    [[nodiscard]] static std::optional<CacheSerializer>
    ReadSerializedCache(std::span<const std::uint8_t> bytes);
    // The compressed file form of a graph; none (and why) when the graph cannot be written.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>>
    WriteCompressedCache(const CacheSerializer& graph, std::string* error = nullptr);

private:
    // Every class a cache file may hold.
    [[nodiscard]] static eng::ClassRegistry BuildClassRegistry();
    [[nodiscard]] static std::string LocalPath(std::string_view fileName);
    [[nodiscard]] static std::string CompressedFileName(std::int32_t number);

    // The first compressed file that reads, from m_fileToLoad on; files that do not read are deleted.
    [[nodiscard]] std::optional<CacheSerializer> ReadCompressedFiles();
    [[nodiscard]] std::optional<CacheSerializer> ReadLocalFile(std::string_view fileName, bool compressed);
    // One log line: where the cache came from and how much it held (never an id).
    static void LogLoaded(const std::string& source, const CacheSerializer& graph);
    void ApplySerializedCache(CacheSerializer graph);
    void LoadCacheJSON();
    void QueueSavedRequest(std::shared_ptr<Request> request);
    std::shared_ptr<CacheItem> AddNewItem(const std::string& id,
                                          std::shared_ptr<Requests::ServerObjectDocument> document);
    // Builds an answer from records and stores it under the key.
    std::shared_ptr<ResponseObjectHandler> BuildAnswer(const DocumentList& hits, const DocumentList& helpers,
                                                       const std::string& key);
    [[nodiscard]] bool ProcessFileCacheWrite(const std::string& dataFolder,
                                             std::span<const std::uint8_t> fileBytes);
    static eng::Routine WriteOnWorker(std::shared_ptr<ServerCache> cache, std::string dataFolder,
                                      std::vector<std::uint8_t> fileBytes);

    detail::OrderedStore<std::shared_ptr<CacheItem>> m_cachedObjects;
    detail::OrderedStore<std::shared_ptr<ResponseObjectHandler>> m_requestCache;
    IOwner* m_server = nullptr;
    std::mutex m_cacheWriteLock;
    std::int32_t m_fileToLoad = 1;
    // Starts the ids of client-made records.
    std::uint64_t m_nextLocalId = 1;
};

template <class T>
requires std::derived_from<T, Requests::ServerObjectDocument> && std::default_initializable<T>
    std::shared_ptr<T> ServerCache::CreateServerObject() {
    auto object = std::make_shared<T>();
    auto item = std::make_shared<CacheItem>();
    item->objectData = object;
    item->createdTime = ZVCore::TimeUtils::GetEpochTimeMills();
    std::string id;
    do {
        id = std::to_string(m_nextLocalId++) + std::to_string(item->createdTime);
    } while (m_cachedObjects.Find(id) != nullptr);
    object->Initialise(std::move(id));
    m_cachedObjects.Set(object->objectID, item);
    return object;
}

} // namespace ZVServer::Server
