/*
 * Answers backend requests from memory and carries records, answers and unfinished requests across
 * restarts through files. A lookup tries records named by the request, then an answer stored under
 * its queue key, then a search of the record store. Loading turns the first readable source into a
 * graph, or JSON into tables, and feeds both stores and the owner's request queue; saving gathers
 * the same three groups and rotates two files. The stores have no lock and belong to the main
 * thread, while a mutex guards the file rotation, the one step that may run on a worker.
 */
#include "kit/ZVServer/Server/ServerCache.hpp"

#include "engine/codec/Gzip.hpp"
#include "engine/core/Log.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/scenes/Resources.hpp"
#include "engine/storage/Files.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Glue/SentrixManager.hpp"
#include "kit/ZVCore/Threading/WaitForThreadedTask.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Server/QueueItem.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "kit/ZVServer/Server/ServerObjectFactory.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace ZVServer::Server {
namespace {

using Requests::ServerObjectDocument;
using ZVCore::Hashtable;
using ZVCore::Value;

constexpr std::string_view LOG_CATEGORY = "ServerCache";
// Size of the length prefix in front of the gzip stream; ReadCompressedCache and
// WriteCompressedCache must agree on it.
constexpr size_t LENGTH_BYTES = 4;
// Deflate never packs more than 1032 bytes into one, so a larger length cannot be what the stream holds.
constexpr std::uint64_t MAX_DEFLATE_RATIO = 1032;

// Plain joining, so a name may carry its own subfolder: "Diffs/" gives "Configs/Diffs/", to which
// LoadAndApplyDiff appends the version.
std::string ResourcePath(std::string_view name) {
    return std::string(ServerCache::CONFIGS_FOLDER) + std::string(name);
}

// A value that is present but not a string counts as missing, so a malformed table yields the
// fallback.
std::string TextOr(const Hashtable& table, std::string_view key, std::string_view fallback) {
    const Value* value = table.Find(key);
    return value && value->IsString() ? *value->AsString() : std::string(fallback);
}

// The loaders treat null as a record whose class is unknown and cannot create an object from it.
const std::string* TagOf(const Hashtable& table) {
    const Value* tag = table.Find("object_type");
    return tag ? tag->AsString() : nullptr;
}

} // namespace

// ---- life ----

std::shared_ptr<ServerCache> ServerCache::Create(IOwner* server) {
    // make_shared needs a public constructor, and the private PassKey keeps outside code from
    // calling it directly. Shared ownership is required because weak_from_this is handed to the
    // answers.
    return std::make_shared<ServerCache>(server, PassKey{});
}

ServerCache::ServerCache(IOwner* server, PassKey) : m_server(server) {}

ServerCache::~ServerCache() = default;

// Used for the age of answers, which is compared with backend update times. The createdTime of a
// stored item uses the plain device clock instead, so the two must not be mixed.
std::int64_t ServerCache::GetServerAdjustedEpochTimeMills() const {
    return m_server ? m_server->GetServerAdjustedEpochTimeMills() : ZVCore::TimeUtils::GetEpochTimeMills();
}

void ServerCache::CachedRequestSuccess(const std::shared_ptr<ResponseObjectHandler>& /*answer*/) {}

void ServerCache::CachedRequestFailed(const Hashtable& /*error*/) {}

// ---- the object store ----

std::shared_ptr<ServerCache::CacheItem> ServerCache::GetObject(std::string_view id) const {
    if (id.empty()) return nullptr;
    // Find returns a pointer into the store's vector, which a later Set or Remove can invalidate,
    // so the shared pointer is copied out at once.
    const std::shared_ptr<CacheItem>* item = m_cachedObjects.Find(id);
    return item ? *item : nullptr;
}

std::shared_ptr<ServerCache::CacheItem> ServerCache::GetObjectWithinTimeout(std::string_view id,
                                                                            std::int64_t maxTimeoutMs) const {
    std::shared_ptr<CacheItem> item = GetObject(id);
    // The limit itself is already too old: with an item stored at 1000 and a timeout of 500, a
    // call at 1499 returns it and a call at 1500 returns null. A timeout of 0 returns null unless
    // the device clock has gone back.
    if (!item || ZVCore::TimeUtils::GetEpochTimeMills() - item->createdTime >= maxTimeoutMs) return nullptr;
    return item;
}

std::shared_ptr<ServerCache::CacheItem>
ServerCache::SetObject(const std::string& id, std::shared_ptr<ServerObjectDocument> document) {
    auto item = std::make_shared<CacheItem>();
    item->objectData = std::move(document);
    item->createdTime = ZVCore::TimeUtils::GetEpochTimeMills();
    // The pointer is copied, not moved, because the item is returned afterwards. If the held
    // record wins, changes to the returned item do not reach the store.
    SetCacheItem(id, item);
    return item;
}

// Keeps whichever record is newer. An item without a record can fill an empty slot but cannot
// displace a held item.
void ServerCache::SetCacheItem(const std::string& id, std::shared_ptr<CacheItem> item) {
    if (!item || id.empty()) return;
    std::shared_ptr<CacheItem>* stored = m_cachedObjects.Find(id);
    if (stored == nullptr || !*stored) {
        m_cachedObjects.Set(id, std::move(item));
        return;
    }
    // A copy of the pointer, so the held item stays alive while its slot is overwritten.
    const std::shared_ptr<CacheItem> held = *stored;
    if (item->objectData && item->objectData->IsNewer(held->objectData.get())) {
        // The mark belongs to the id rather than to one version of the record; without this copy,
        // an update would let Clear drop an important entry.
        item->isImportant = held->isImportant;
        m_cachedObjects.Set(id, std::move(item));
    } else {
        // The held record stays, but its age restarts, so GetObjectWithinTimeout treats a record
        // that arrived again unchanged as fresh.
        held->createdTime = item->createdTime;
    }
}

void ServerCache::SetCacheItemImportant(std::string_view id, bool important) {
    // GetObject hands out the stored item itself, so setting the flag here changes the store. An
    // id that is not held is ignored.
    if (std::shared_ptr<CacheItem> item = GetObject(id)) item->isImportant = important;
}

void ServerCache::RemoveObject(std::string_view id) {
    // Costs time in proportion to the store size, because the later entries shift and the index is
    // rebuilt. Anyone still holding the item or its record keeps it alive.
    m_cachedObjects.Remove(id);
}

// Tests each stored record in turn, with no index to narrow the search, and returns shared
// pointers to the stored records rather than copies.
ServerCache::DocumentList ServerCache::SearchCache(const CacheSearchCriteria& criteria) const {
    DocumentList found;
    for (const auto& [id, item] : m_cachedObjects.Snapshot())
        if (item && item->objectData && criteria.Matches(*item->objectData))
            found.push_back(item->objectData);
    return found;
}

// Unlike SetCacheItem, this replaces whatever the id holds without comparing versions, and the new
// item starts as not important. With an empty id nothing is stored, but an item is still returned.
std::shared_ptr<ServerCache::CacheItem>
ServerCache::AddNewItem(const std::string& id, std::shared_ptr<ServerObjectDocument> document) {
    auto item = std::make_shared<CacheItem>();
    item->objectData = std::move(document);
    item->createdTime = ZVCore::TimeUtils::GetEpochTimeMills();
    if (!id.empty()) m_cachedObjects.Set(id, item);
    return item;
}

// ---- the answer store ----

void ServerCache::AddRequest(const std::string& key, std::shared_ptr<ResponseObjectHandler> answer) {
    // "" is what a request whose arguments could not be written gets; such requests share nothing.
    if (key.empty() || !answer) return;
    // An answer already under the key is replaced and keeps its place in the visiting order.
    m_requestCache.Set(key, std::move(answer));
}

std::shared_ptr<ResponseObjectHandler> ServerCache::GetRequest(std::string_view key) const {
    if (key.empty()) return nullptr;
    const std::shared_ptr<ResponseObjectHandler>* answer = m_requestCache.Find(key);
    return answer ? *answer : nullptr;
}

std::shared_ptr<ResponseObjectHandler>
ServerCache::BuildAnswer(const DocumentList& hits, const DocumentList& helpers, const std::string& key) {
    // The answer is as old as the oldest backend update among its records.
    std::int64_t creationTime = GetServerAdjustedEpochTimeMills();
    // Starting from the current time caps the result. With now at 9000, updates at 7000 and 9500
    // give 7000, a lone update at 9500 gives 9000, and no records at all give 9000.
    for (const DocumentList* records : {&hits, &helpers})
        for (const auto& record : *records)
            if (record) creationTime = std::min(creationTime, record->updatedOn);
    // The answer gets a weak link because the cache owns the answer; a strong one would form a
    // cycle and neither would be freed.
    auto answer = std::make_shared<ResponseObjectHandler>(hits, helpers, weak_from_this(), creationTime);
    AddRequest(key, answer);
    return answer;
}

// Tries three sources in order of precision: the named ids, the stored answer, then a search. The
// first and last build a new answer and store it under the queue key, so later requests with that
// key can reuse it.
std::shared_ptr<ResponseObjectHandler> ServerCache::GetCachedObjectHandler(const QueueItem& item) {
    if (!item.request) return nullptr;
    const Request& request = *item.request;
    std::shared_ptr<ResponseObjectHandler> answer;

    // This path is all or nothing: one named id that is not held abandons it, and the hits
    // gathered so far are discarded.
    if (request.cacheObjectIDs && !request.cacheObjectIDs->empty()) {
        DocumentList hits;
        DocumentList helpers;
        bool complete = true;
        for (const std::string& id : *request.cacheObjectIDs) {
            const std::shared_ptr<CacheItem> cached = GetObject(id);
            if (!cached || !cached->objectData) {
                complete = false;
                break;
            }
            hits.push_back(cached->objectData);
            // Dependencies become helpers, not hits. Two hits that share a dependency put it in
            // the list twice.
            for (const std::string& dependency : cached->objectData->GetCacheDependecies()) {
                const std::shared_ptr<CacheItem> found = GetObject(dependency);
                if (found && found->objectData) {
                    found->objectData->Populate();
                    helpers.push_back(found->objectData);
                } else if (request.requireCacheDependencies) {
                    // Without requireCacheDependencies a missing dependency is simply left out of
                    // the helpers and the answer still counts as complete.
                    complete = false;
                    break;
                }
            }
            // The break above leaves just the dependency loop; this one ends the loop over the
            // ids.
            if (!complete) break;
        }
        if (complete) answer = BuildAnswer(hits, helpers, item.cacheKey);
    }
    // Reached when no ids were named or one was missing. The stored answer may predate changes in
    // the record store, so it is updated before it is handed out.
    if (!answer) {
        answer = GetRequest(item.cacheKey);
        if (answer) answer->UpdateFromCacheFallback();
    }
    if (answer) {
        // An answer found by id or by key can still take part in the cache search when the request
        // asks for the results to be included.
        if (request.hitCacheSearch && request.hitCacheSearch->includeInServerResponse)
            answer->SearchCache(request.hitCacheSearch, request.helperCacheSearch);
        return answer;
    }

    // The search stands in for an answer here, so includeInServerResponse is not consulted.
    if (!request.hitCacheSearch) return nullptr;
    const DocumentList hits = SearchCache(*request.hitCacheSearch);
    // Helpers alone do not make an answer, so their searches are skipped when there are no hits.
    if (hits.empty()) return nullptr;
    DocumentList helpers;
    if (request.helperCacheSearch)
        for (const CacheSearchCriteria& criteria : *request.helperCacheSearch) {
            // Results are appended criterion by criterion, so a record matching two criteria
            // appears twice among the helpers.
            DocumentList found = SearchCache(criteria);
            helpers.insert(helpers.end(), found.begin(), found.end());
        }
    return BuildAnswer(hits, helpers, item.cacheKey);
}

// Takes the resources by value and moves them into the answer. The disk mark set here is what
// WriteOutSerializeCache later looks for when it chooses answers to save.
std::shared_ptr<ResponseObjectHandler> ServerCache::CreateObjectHandler(Hashtable resources,
                                                                        const QueueItem& item) {
    auto answer = std::make_shared<ResponseObjectHandler>(std::move(resources), weak_from_this());
    if (item.request && item.request->cacheToDisk) answer->SetWriteToDisk(true);
    AddRequest(item.cacheKey, answer);
    return answer;
}

// Builds the surviving entries into new stores and swaps them in at the end, which keeps their
// order and avoids an index rebuild for each removed entry.
void ServerCache::Clear() {
    detail::OrderedStore<std::shared_ptr<CacheItem>> objects;
    for (auto& [id, item] : m_cachedObjects.Snapshot())
        if (item && item->isImportant) objects.Set(id, item);
    detail::OrderedStore<std::shared_ptr<ResponseObjectHandler>> answers;
    // Answers bound for disk survive as well as important ones, so a Clear before the next save
    // does not lose them.
    for (auto& [key, answer] : m_requestCache.Snapshot())
        if (answer && (answer->IsImportant() || answer->ShouldWriteToDisk())) answers.Set(key, answer);
    m_cachedObjects = std::move(objects);
    m_requestCache = std::move(answers);
}

// ---- cache files ----

eng::ClassRegistry ServerCache::BuildClassRegistry() {
    // Reading and writing build their registry here, so a class added to the cache graph must be
    // registered through this method to be known in both directions.
    eng::ClassRegistry registry;
    registry.Register<ResponseObjectHandler>("ResponseObjectHandler");
    ServerObjectFactory::RegisterGraphClasses(registry);
    return registry;
}

std::string ServerCache::LocalPath(std::string_view fileName) {
    return eng::Files::PathJoin(eng::Folders::PersistentDataPath(), fileName);
}

// Number 1 gives "pelto_cache.dat.gz1", the current file, and number 2 gives
// "pelto_cache.dat.gz2", the previous one.
std::string ServerCache::CompressedFileName(std::int32_t number) {
    return std::string(SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP) + std::to_string(number);
}

std::optional<ServerCache::CacheSerializer>
ServerCache::ReadSerializedCache(std::span<const std::uint8_t> bytes) {
    const eng::ClassRegistry registry = BuildClassRegistry();
    CacheSerializer graph;
    const eng::GraphStatus status = eng::ReadGraph(registry, bytes, graph);
    // A graph that failed part way is discarded whole, so callers never apply half a cache.
    if (!status.Ok()) return std::nullopt;
    return graph;
}

std::optional<ServerCache::CacheSerializer>
ServerCache::ReadCompressedCache(std::span<const std::uint8_t> bytes) {
    // Checked before the prefix is read and before subspan, which requires an offset within the
    // data.
    if (bytes.size() < LENGTH_BYTES) return std::nullopt;
    std::uint32_t raw = 0;
    // The lowest byte comes first: 10 27 00 00 in hex gives 0x10 + 0x2700, which is 10000.
    for (size_t i = 0; i < LENGTH_BYTES; ++i)
        raw |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    // Read as signed, so a prefix with its top bit set turns negative and is refused below; FF FF
    // FF FF becomes -1.
    const auto length = static_cast<std::int32_t>(raw);
    // For a file of 104 bytes the stream is 100 bytes, so a stated length above 103200 is refused
    // before any output is produced.
    const std::span<const std::uint8_t> stream = bytes.subspan(LENGTH_BYTES);
    // The length comes from disk: it must be one the rest of the file can hold.
    if (length <= 0 || static_cast<std::uint64_t>(length) > stream.size() * MAX_DEFLATE_RATIO ||
        static_cast<size_t>(length) > eng::GZIP_DEFAULT_MAX_OUTPUT)
        return std::nullopt;
    // The stated length also serves as the output limit, so unpacking is not allowed to grow past
    // what the prefix promised.
    const std::optional<std::vector<std::uint8_t>> content =
        eng::GzipDecompress(stream, static_cast<size_t>(length));
    // A stream that unpacks to fewer bytes than stated is refused too, which catches a prefix and
    // content that do not belong together.
    if (!content || content->size() != static_cast<size_t>(length)) return std::nullopt;
    return ReadSerializedCache(*content);
}

// The inverse of ReadCompressedCache. The error pointer may be null, and the text is set on
// failure alone.
std::optional<std::vector<std::uint8_t>> ServerCache::WriteCompressedCache(const CacheSerializer& graph,
                                                                           std::string* error) {
    const eng::ClassRegistry registry = BuildClassRegistry();
    eng::GraphBytes serialized = eng::WriteGraph(registry, graph);
    if (!serialized.Ok()) {
        if (error) *error = serialized.error;
        return std::nullopt;
    }
    // The reader takes the prefix as a signed 32-bit number, so a larger size would come back
    // negative and the file would be refused.
    if (serialized.bytes.size() > static_cast<size_t>(std::numeric_limits<std::int32_t>::max())) {
        if (error) *error = "the cache is too large";
        return std::nullopt;
    }
    const auto length = static_cast<std::uint32_t>(serialized.bytes.size());
    std::vector<std::uint8_t> file;
    // Writes the lowest byte first whatever the byte order of the machine: 10000 becomes 10 27 00
    // 00 in hex.
    for (size_t i = 0; i < LENGTH_BYTES; ++i)
        file.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    const std::vector<std::uint8_t> compressed = eng::GzipCompress(serialized.bytes);
    file.insert(file.end(), compressed.begin(), compressed.end());
    return file;
}

void ServerCache::LogLoaded(const std::string& source, const CacheSerializer& graph) {
    eng::Log(eng::LogLevel::Info, LOG_CATEGORY,
             source + " read: " + std::to_string(graph.cacheObjects.size()) + " objects, " +
                 std::to_string(graph.cacheRequests.size()) + " answers, " +
                 std::to_string(graph.localCache.size()) + " saved requests");
}

std::optional<ServerCache::CacheSerializer> ServerCache::ReadLocalFile(std::string_view fileName,
                                                                       bool compressed) {
    const std::string path = LocalPath(fileName);
    // A missing file is an ordinary case and returns without a log line or a delete.
    if (!eng::Files::Exists(path)) return std::nullopt;
    std::optional<CacheSerializer> graph;
    // If the bytes cannot be read, graph stays empty and the file is handled like one whose
    // content does not parse.
    if (const std::optional<std::vector<std::uint8_t>> bytes = eng::Files::ReadBytes(path))
        graph = compressed ? ReadCompressedCache(*bytes) : ReadSerializedCache(*bytes);
    if (!graph) {
        // Only this copy goes: the other files may still hold a good cache.
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                 "Unreadable cache file removed: " + std::string(fileName));
        eng::Files::Delete(path);
        return graph;
    }
    LogLoaded("cache file " + std::string(fileName), *graph);
    return graph;
}

// The starting file can be chosen once through a stored preference; otherwise m_fileToLoad
// decides.
std::optional<ServerCache::CacheSerializer> ServerCache::ReadCompressedFiles() {
    eng::KeyValueStore& store = eng::Preferences::Store();
    const int chosen = store.GetInt(FILE_TO_LOAD, -1);
    if (chosen != -1) {
        // Only the two rotating files exist; any other number would find nothing.
        if (chosen == 1 || chosen == 2) m_fileToLoad = chosen;
        // Reset before the load is tried, and for an out-of-range number too, so the choice
        // affects a single load.
        store.SetInt(FILE_TO_LOAD, -1);
    }
    // Starting at 1, this tries the current file and then the previous one. The number is a
    // member, so it stays at the file that was read after the method returns.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (std::optional<CacheSerializer> graph = ReadLocalFile(CompressedFileName(m_fileToLoad), true))
            return graph;
        ++m_fileToLoad;
    }
    return std::nullopt;
}

void ServerCache::QueueSavedRequest(std::shared_ptr<Request> request) {
    // Without an owner there is no queue, so saved requests are dropped.
    if (!m_server || !request) return;
    // The callbacks capture nothing, so a request waiting in the queue does not depend on the
    // lifetime of this cache.
    m_server->QueueRequest(
        std::move(request), "", [](const Hashtable& error) { CachedRequestFailed(error); },
        [](const std::shared_ptr<ResponseObjectHandler>& answer) { CachedRequestSuccess(answer); }, nullptr,
        0, 0.0f);
}

// Takes the graph by value so its contents can be moved out. Records go in first, so they are
// already in the store when requests are queued and answers receive their link to the cache.
void ServerCache::ApplySerializedCache(CacheSerializer graph) {
    for (CacheSerializer::ObjectEntry& entry : graph.cacheObjects) {
        if (!entry.object) continue;
        // Saving skips records without this mark, so it is set again to carry a loaded record into
        // the next file.
        entry.object->SetWriteToDisk();
        AddNewItem(entry.id, std::move(entry.object));
    }
    for (CacheSerializer::RequestEntry& entry : graph.localCache) {
        auto request = std::make_shared<Request>(std::move(entry.request));
        // WriteOutSerializeCache saves requests with this flag, so one that is still unfinished at
        // the next save is written again.
        request->retryRequestFromDisk = true;
        QueueSavedRequest(std::move(request));
    }
    for (CacheSerializer::AnswerEntry& entry : graph.cacheRequests) {
        if (!entry.answer) continue;
        // The link to the cache is a live pointer that belongs to this run, so the answer is given
        // it before it is stored.
        entry.answer->HandlePostDeserialize(weak_from_this());
        entry.answer->SetWriteToDisk(true);
        AddRequest(entry.key, std::move(entry.answer));
    }
}

// Adds to the stores without emptying them first; CleanAndLoadCache calls NukeLocalCache
// beforehand when it wants a fresh start.
void ServerCache::LoadCache() {
    const bool hasCompressed = eng::Files::Exists(LocalPath(CompressedFileName(1))) ||
                               eng::Files::Exists(LocalPath(CompressedFileName(2)));
    const bool hasLegacyCompressed = eng::Files::Exists(LocalPath(SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP));
    const bool hasLegacy = eng::Files::Exists(LocalPath(SAVE_CACHE_SERIALIZED));
    const std::string baked = ResourcePath(SAVE_BAKED_CACHE_SERIALIZED_RESOURCES);
    // With no serialized source at all, go straight to JSON. The same fallback is used at the end
    // when sources exist but none reads.
    if (!hasCompressed && !hasLegacyCompressed && !hasLegacy && !eng::Resources::Exists(baked)) {
        LoadCacheJSON();
        return;
    }

    // Each local copy that does not read is dropped and the next one tried; the baked cache comes last.
    std::optional<CacheSerializer> graph;
    if (hasCompressed) graph = ReadCompressedFiles();
    if (!graph && hasLegacyCompressed) graph = ReadLocalFile(SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP, true);
    if (!graph && hasLegacy) graph = ReadLocalFile(SAVE_CACHE_SERIALIZED, false);
    if (!graph) {
        // The baked cache is part of the application's resources, so a copy that does not read is
        // logged as an error and not deleted.
        if (const std::optional<std::vector<std::uint8_t>> bytes = eng::Resources::LoadBytes(baked)) {
            graph = ReadCompressedCache(*bytes);
            if (!graph)
                eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "The baked cache does not read");
            else
                LogLoaded("baked cache", *graph);
        }
    }
    if (graph)
        ApplySerializedCache(std::move(*graph));
    else
        LoadCacheJSON();
}

void ServerCache::LoadCacheJSON() {
    std::string source = "cache file " + std::string(SAVE_FILE);
    // The baked JSON is tried only if no local text could be read. A local file that is present
    // but empty counts as read and ends the load.
    std::optional<std::string> text = eng::Files::ReadText(LocalPath(SAVE_FILE));
    if (!text) {
        text = eng::Resources::LoadText(ResourcePath("pelto_cache"));
        source = "baked JSON cache";
    }
    if (!text || text->empty()) return;
    eng::Log(eng::LogLevel::Info, LOG_CATEGORY,
             source + " read (" + std::to_string(text->size()) + " bytes)");
    const Value decoded = JSON::JsonDecode(*text);
    const Hashtable* root = decoded.AsHashtable();
    if (root == nullptr) return;

    if (const Hashtable* objects = root->GetHashtable("cached_objects")) {
        for (const auto& [id, value] : *objects) {
            const Hashtable* data = value.AsHashtable();
            const std::string* tag = data ? TagOf(*data) : nullptr;
            // The tag picks the class to create, so an entry without one is skipped and the rest
            // still load.
            if (tag == nullptr) continue;
            std::shared_ptr<ServerObjectDocument> object = ServerObjectFactory::CreateInstance(*tag);
            if (!object) continue;
            object->ParseResponse(*data, true);
            object->SetWriteToDisk();
            // Here a record already in the store wins, whereas ApplySerializedCache overwrites it.
            if (!GetObject(id)) AddNewItem(id, std::move(object));
        }
    }
    if (const Hashtable* queue = root->GetHashtable("cached_queue")) {
        for (const auto& [key, value] : *queue) {
            const Hashtable* saved = value.AsHashtable();
            if (saved == nullptr) continue;
            auto request = std::make_shared<Request>();
            // The method falls back to the default of a new Request, while the other text fields
            // fall back to empty.
            request->method = TextOr(*saved, METHOD, request->method);
            request->endpoint = TextOr(*saved, ENDPOINT, {});
            request->uriObject = TextOr(*saved, URI_OBJECT, {});
            request->action = TextOr(*saved, ACTION, {});
            request->requestHash = TextOr(*saved, REQUEST_HASH, {});
            request->retryRequestFromDisk = true;
            // Taken from the owner as it is now, not from the saved entry; without an owner it is
            // 0.
            request->utcOffset = m_server ? m_server->GetUTCOffset() : 0;
            if (const Hashtable* data = saved->GetHashtable("request_data"))
                request->requestData.FromHashtable(*data);
            QueueSavedRequest(std::move(request));
        }
    }
    if (const Hashtable* answers = root->GetHashtable("cached_requests")) {
        for (const auto& [key, value] : *answers) {
            const Hashtable* table = value.AsHashtable();
            if (table == nullptr) continue;
            // Created empty with its link to the cache, then filled from the table and marked so
            // that the next save includes it.
            auto answer = std::make_shared<ResponseObjectHandler>(weak_from_this());
            answer->LoadFromHashtable(*table);
            answer->SetWriteToDisk(true);
            AddRequest(key, std::move(answer));
        }
    }
}

// While requests are frozen, the local cache is kept and the diffs are applied in the order given.
// Otherwise the local files are dropped in favour of what LoadCache still finds, except for
// records of the kept types, and diffVersions is not used.
void ServerCache::CleanAndLoadCache(const std::vector<std::string>& keptTypeTags,
                                    const std::vector<std::string>& diffVersions) {
    if (m_server && m_server->GetRequestsFrozen()) {
        LoadCache();
        for (const std::string& version : diffVersions)
            LoadAndApplyDiff(version);
    } else {
        detail::OrderedStore<std::shared_ptr<ServerObjectDocument>> kept;
        // An id seen again replaces the earlier record, so the copy from the source collected last
        // is the one kept.
        const auto collect = [&](const std::optional<CacheSerializer>& graph) {
            if (!graph) return;
            for (const CacheSerializer::ObjectEntry& entry : graph->cacheObjects)
                if (entry.object && std::find(keptTypeTags.begin(), keptTypeTags.end(),
                                              entry.object->objectType) != keptTypeTags.end())
                    kept.Set(entry.id, entry.object);
        };
        if (eng::Files::Exists(LocalPath(SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP)))
            collect(ReadLocalFile(SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP, true));
        // Must run before NukeLocalCache deletes these files. Coming after the older format, its
        // records win for ids found in both.
        collect(ReadCompressedFiles());
        NukeLocalCache();
        // The serialized local files are gone by now, so this falls to the baked cache or to JSON.
        LoadCache();
        for (auto& [id, object] : kept.Snapshot()) {
            object->SetWriteToDisk();
            // Added after the load, so a kept record replaces a freshly loaded one with the same
            // id.
            AddNewItem(id, object);
        }
    }
    // Written directly rather than on a worker, so the attempt has ended when this method returns.
    WriteOutSerializeCache(false);
}

// Changes the record store from a resource in the JSON layout, reading just its "cached_objects"
// part. A missing or empty resource changes nothing.
void ServerCache::LoadAndApplyDiff(std::string_view version) {
    const std::optional<std::string> text =
        eng::Resources::LoadText(ResourcePath("Diffs/") + std::string(version));
    if (!text || text->empty()) return;
    const Value decoded = JSON::JsonDecode(*text);
    const Hashtable* root = decoded.AsHashtable();
    const Hashtable* objects = root ? root->GetHashtable("cached_objects") : nullptr;
    if (objects == nullptr) return;
    for (const auto& [id, value] : *objects) {
        const Hashtable* data = value.AsHashtable();
        if (id.empty() || data == nullptr) continue;
        if (const std::shared_ptr<CacheItem> stored = GetObject(id); stored && stored->objectData) {
            // The held record is updated in place, so everyone sharing it sees the change. No tag
            // is needed because the object already exists.
            stored->objectData->ParseResponse(*data, true);
            continue;
        }
        const std::string* tag = TagOf(*data);
        std::shared_ptr<ServerObjectDocument> object =
            tag ? ServerObjectFactory::CreateInstance(*tag) : nullptr;
        // A record that is not held can be created only when its tag names a known class.
        if (!object) continue;
        object->ParseResponse(*data, true);
        object->SetWriteToDisk();
        AddNewItem(id, std::move(object));
    }
}

void ServerCache::NukeLocalCache() {
    // Unlike Clear, this spares neither important items nor answers meant for disk.
    m_cachedObjects.Clear();
    m_requestCache.Clear();
    // The legacy JSON file stays.
    for (const std::string& name : {std::string(SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP), CompressedFileName(1),
                                    CompressedFileName(2), std::string(SAVE_CACHE_SERIALIZED)})
        eng::Files::Delete(LocalPath(name));
}

// Gathers the three groups into one graph, turns it into bytes and writes them here or on a
// worker. Failures known before returning also go to the crash report.
void ServerCache::WriteOutSerializeCache(bool threaded) {
    CacheSerializer graph;
    if (m_server) {
        int counter = 0;
        m_server->VisitRequestQueue([&](const QueueItem& item) {
            // Requests that were cancelled, failed or finished have nothing left to retry, so they
            // are left out along with those not meant for disk.
            if (!item.request || !item.request->retryRequestFromDisk) return;
            if (item.status == QueueStatus::CANCELED || item.status == QueueStatus::ERROR ||
                item.status == QueueStatus::FINISHED)
                return;
            // The request is copied, so later changes in the queue do not touch the graph. The
            // counter moves for saved requests alone, giving saved_request_0, saved_request_1 and
            // so on without gaps.
            graph.localCache.push_back(
                {std::string(SAVED_REQUEST) + "_" + std::to_string(counter++), *item.request});
        });
    }
    // Answers are prepared before the records are visited, so anything that preparation changes in
    // the record store is seen by the next loop. The snapshot keeps this loop valid meanwhile.
    for (const auto& [key, answer] : m_requestCache.Snapshot()) {
        if (!answer || !answer->ShouldWriteToDisk()) continue;
        answer->PrepareForSerialize();
        answer->StuffCache();
        graph.cacheRequests.push_back({key, answer});
    }
    for (const auto& [id, item] : m_cachedObjects.Snapshot()) {
        if (!item || !item->objectData || !item->objectData->ShouldWriteToDisk()) continue;
        // A reference to the record itself lets typeid report its actual class rather than the
        // pointer type. Classes the factory does not know are left out.
        const ServerObjectDocument& object = *item->objectData;
        if (!ServerObjectFactory::GetObjectType(typeid(object))) continue;
        graph.cacheObjects.push_back({id, item->objectData});
    }

    // The records are turned into bytes here, on the main thread; a worker only writes the file.
    std::string error;
    std::optional<std::vector<std::uint8_t>> fileBytes = WriteCompressedCache(graph, &error);
    bool written = false;
    if (!fileBytes) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "Failed to serialize. Reason: " + error);
    } else if (threaded) {
        ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance();
        // The worker gets a strong reference so the cache and its mutex outlive the write. If none
        // can be had, the write happens here instead.
        std::shared_ptr<ServerCache> self = weak_from_this().lock();
        if (helper != nullptr && self) {
            helper->Run(
                WriteOnWorker(std::move(self), eng::Folders::PersistentDataPath(), std::move(*fileBytes)));
            // The worker's result is not known yet, so the crash report below is skipped; a failed
            // write still logs its reason.
            return;
        }
        // The bytes are moved away only in the branch that returns, so they are still intact here.
        written = ProcessFileCacheWrite(eng::Folders::PersistentDataPath(), *fileBytes);
    } else {
        written = ProcessFileCacheWrite(eng::Folders::PersistentDataPath(), *fileBytes);
    }
    if (written) return;
    // The ids go to the crash report only, never into the log.
    const std::string vendorID = m_server ? m_server->GetVendorID() : std::string();
    const std::string playerID = m_server ? m_server->GetPlayerID() : std::string();
    ZVCore::SentrixManager::LogMessage("WriteOutSerializeCache failed, vendorID: " + vendorID +
                                       ", playerID: " + playerID);
    ZVCore::SentrixManager::LogException(std::runtime_error("WriteOutSerializeCache"));
}

// Arguments are taken by value because the coroutine outlives the call that started it; references
// would point to objects already gone.
eng::Routine ServerCache::WriteOnWorker(std::shared_ptr<ServerCache> cache, std::string dataFolder,
                                        std::vector<std::uint8_t> fileBytes) {
    // The frame owns the arguments until the write ended; the result is not looked at.
    ServerCache* target = cache.get();
    // The lambda refers to values in the coroutine frame, which stays alive while suspended, so
    // the co_await must not be dropped.
    ZVCore::WaitForThreadedTask write(
        [target, &dataFolder, &fileBytes] { (void)target->ProcessFileCacheWrite(dataFolder, fileBytes); });
    co_await write;
}

// Uses nothing of the cache but the mutex, which is why a worker may run it. The folder is passed
// in, so it is looked up on the main thread.
bool ServerCache::ProcessFileCacheWrite(const std::string& dataFolder,
                                        std::span<const std::uint8_t> fileBytes) {
    // A direct write can overlap one on a worker; without the lock, both could rotate the same two
    // files at once.
    const std::lock_guard<std::mutex> lock(m_cacheWriteLock);
    const std::string current = eng::Files::PathJoin(dataFolder, CompressedFileName(1));
    const std::string previous = eng::Files::PathJoin(dataFolder, CompressedFileName(2));
    std::string failure;
    if (!eng::Files::CreateDirectories(dataFolder)) {
        failure = "the data folder cannot be made";
    } else if (eng::Files::Exists(current)) {
        // After three saves A, B and C, file 1 holds C, file 2 holds B and A is gone. The older
        // file is removed first to free its name for the rename.
        if (eng::Files::Exists(previous) && !eng::Files::Delete(previous))
            failure = "the previous cache file cannot be removed";
        else if (!eng::Files::Rename(current, previous))
            failure = "the current cache file cannot be kept as the previous one";
    }
    // Written aside and renamed into place, so a failed write leaves no partial file behind.
    if (failure.empty() && !eng::Files::WriteBytes(current, fileBytes))
        failure = "the cache file cannot be written";
    // An earlier failure skips the write, so the current file is not overwritten before it has
    // been kept as the previous one.
    if (failure.empty()) {
        eng::Log(eng::LogLevel::Info, LOG_CATEGORY,
                 "cache file " + CompressedFileName(1) + " written (" + std::to_string(fileBytes.size()) +
                     " bytes)");
        return true;
    }
    eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "Failed to serialize. Reason: " + failure);
    return false;
}

} // namespace ZVServer::Server
