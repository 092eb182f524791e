/*
 * Turns a backend answer, or a set of cached records, into ordered hits and helper records that
 * callers look up by key or index. An incoming answer is first brought into one shape, then each
 * record table is parsed, given to the cache, and the entry the cache hands back is kept in
 * m_cacheFallback. Look-ups ask the cache first and fall back to that entry. The id sets say what
 * belongs to the answer, while m_order holds the positions and may contain slots without a record.
 * Saving needs PrepareForSerialize beforehand, and HandlePostDeserialize after reading back.
 */
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVServer/Server/ServerObjectFactory.hpp"

#include <algorithm>
#include <utility>

namespace ZVServer::Server {
namespace {

using Requests::ServerObjectBase;
using Requests::ServerObjectDocument;
using ZVCore::ArrayList;
using ZVCore::Hashtable;
using ZVCore::Value;

// One sink shared by all answers. The static hook id makes the registration run once, on first
// use, and a registry reset then empties the sink so no listener is kept across it.
ResponseObjectHandler::ExtraDataSink& Sink() {
    static ResponseObjectHandler::ExtraDataSink sink;
    static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("ZVServer.ResponseObjectHandler.ExtraData", [] { sink = nullptr; });
    (void)hook;
    return sink;
}

bool IsStandardKey(std::string_view key) {
    const auto& keys = ResponseObjectHandler::s_standardServerProperties;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The table under the key, made (or remade) empty when the key holds anything else.
Hashtable& TableAt(Hashtable& resources, std::string_view key) {
    // Indexing creates a missing key, so the check below also covers absence. Whatever else the
    // key held is lost.
    Value& value = resources[key];
    if (!value.IsHashtable()) value = Value(Hashtable{});
    return *value.AsHashtable();
}

// The list of texts under a key; entries that are not texts are skipped.
std::vector<std::string> TextList(const Hashtable& table, std::string_view key) {
    std::vector<std::string> texts;
    if (const ArrayList* list = table.GetArrayList(key))
        for (const Value& entry : *list)
            if (const std::string* text = entry.AsString()) texts.push_back(*text);
    return texts;
}

} // namespace

// Both containers must hold the same ids: the hash set answers membership, the vector keeps the
// order. Because the id was just found in the set, the search in the vector cannot come up empty.
// The search is linear.
bool ResponseObjectHandler::IdSet::Remove(const std::string& id) {
    if (m_members.erase(id) == 0) return false;
    m_items.erase(std::find(m_items.begin(), m_items.end(), id));
    return true;
}

// ---- construction ----

ResponseObjectHandler::ResponseObjectHandler(std::weak_ptr<ServerCache> cache) : m_cache(std::move(cache)) {}

// The table is taken by value because parsing may rewrite it in place.
ResponseObjectHandler::ResponseObjectHandler(Hashtable resourceData, std::weak_ptr<ServerCache> cache)
    : m_cache(std::move(cache)) {
    m_creationTime = ServerNow();
    ParseResponseData(resourceData);
}

ResponseObjectHandler::ResponseObjectHandler(const DocumentList& hits, const DocumentList& helperObjects,
                                             std::weak_ptr<ServerCache> cache)
    : m_cache(std::move(cache)) {
    m_creationTime = ServerNow();
    BuildFromCache(hits, helperObjects);
}

ResponseObjectHandler::ResponseObjectHandler(const DocumentList& hits, const DocumentList& helperObjects,
                                             std::weak_ptr<ServerCache> cache, std::int64_t createdOnTime)
    : m_creationTime(createdOnTime), m_cache(std::move(cache)) {
    BuildFromCache(hits, helperObjects);
}

void ResponseObjectHandler::SetExtraDataSink(ExtraDataSink sink) {
    Sink() = std::move(sink);
}

// Prefers the cache's server-adjusted clock, so creation times are comparable with backend times;
// once the cache is gone, the plain device clock has to do.
std::int64_t ResponseObjectHandler::ServerNow() const {
    if (auto cache = m_cache.lock()) return cache->GetServerAdjustedEpochTimeMills();
    return ZVCore::TimeUtils::GetEpochTimeMills();
}

// ---- normalising and parsing an answer ----

bool ResponseObjectHandler::CheckForNonStandardObject(const Hashtable& resources) {
    // The three allowed keys are hits, order and helper_objects. An answer that also has
    // creation_key counts four and is sent for rewriting, which leaves it as it is because all its
    // keys are standard.
    return resources.Count() > 3 || !resources.ContainsKey("hits") || !resources.ContainsKey("order");
}

// Example: {"object_id": "a", "a": {...}} gains the three empty members, then hits becomes {"a":
// {...}} and order ["a"]. The top-level "a" is removed, and "object_id" moves to helper_objects,
// where ParseHelperObjects skips it because its value is not a table.
void ResponseObjectHandler::FixNonStandardObject(Hashtable& resources) {
    if (!resources.ContainsKey("hits")) resources.Set("hits", Hashtable{});
    if (!resources.ContainsKey("order")) resources.Set("order", ArrayList{});
    if (!resources.ContainsKey("helper_objects")) resources.Set("helper_objects", Hashtable{});

    // A single record sent bare: {"object_id": X, X: {...}}.
    if (const Value* idValue = resources.Find("object_id"); idValue != nullptr && idValue->IsString()) {
        const std::string id = *idValue->AsString();
        Value record;
        // When nothing is stored under the id, a null goes into the hits: the id still takes a
        // slot in the order, but ParseHits makes no record for it.
        if (const Value* held = resources.Find(id)) record = *held;
        TableAt(resources, "hits").Set(id, std::move(record));
        Value& order = resources["order"];
        // A null order stands for the keys of the hits, which now include the id.
        if (!order.IsNull()) {
            if (!order.IsArrayList()) order = Value(ArrayList{});
            order.AsArrayList()->Add(id);
        }
        // Left in place, the record would be moved to the helpers below as well. The check keeps a
        // record whose id equals a standard key from deleting that member.
        if (!IsStandardKey(id)) resources.Remove(id);
    }

    // The keys are gathered first so that the table is not changed while it is being iterated.
    std::vector<std::string> extraKeys;
    for (const auto& [key, value] : resources)
        if (!IsStandardKey(key)) extraKeys.push_back(key);
    for (const std::string& key : extraKeys) {
        // The value is moved out before Remove destroys its slot.
        Value moved = std::move(*resources.Find(key));
        resources.Remove(key);
        TableAt(resources, "helper_objects").Set(key, std::move(moved));
    }
}

// The order matters: the shape is fixed before anything is read, and extra_data comes last so that
// its creation_key wins over the top-level one.
void ResponseObjectHandler::ParseResponseData(Hashtable& resourceData) {
    if (CheckForNonStandardObject(resourceData)) FixNonStandardObject(resourceData);
    const Value* creationKey = resourceData.Find("creation_key");
    if (creationKey != nullptr && creationKey->IsString()) m_creationKey = *creationKey->AsString();
    ParseHits(resourceData);
    ParseHelperObjects(resourceData);
    ParseExtraData(resourceData);
}

// The tag chooses the class, and usability can be judged only after the fields are parsed. A null
// result tells the caller to leave out this one record and go on with the rest.
std::shared_ptr<ServerObjectDocument> ResponseObjectHandler::MakeRecord(const Hashtable& table) {
    const Value* tag = table.Find("object_type");
    if (tag == nullptr || !tag->IsString()) return nullptr;
    std::shared_ptr<ServerObjectDocument> record = ServerObjectFactory::CreateInstance(*tag->AsString());
    if (!record) return nullptr;
    record->ParseResponse(table, true);
    if (!record->IsUsable()) {
        eng::Log(eng::LogLevel::Warning, "Server",
                 "a received " + *tag->AsString() + " record is unusable and left out of its answer");
        return nullptr;
    }
    return record;
}

// Keeps the entry SetObject returns, not the record passed in, so the answer shares its entry with
// the cache. Without a cache the answer builds a private entry, stamped with the device clock.
void ResponseObjectHandler::Offer(const std::string& key, std::shared_ptr<ServerObjectDocument> record) {
    std::shared_ptr<CacheItem> item;
    if (auto cache = m_cache.lock()) {
        item = cache->SetObject(key, std::move(record));
    } else {
        item = std::make_shared<CacheItem>();
        item->objectData = std::move(record);
        item->createdTime = ZVCore::TimeUtils::GetEpochTimeMills();
    }
    m_cacheFallback[key] = std::move(item);
}

// The order decides which hits are read; a hit it does not list is ignored, and an order that is
// missing or neither null nor a list yields no hits. Example: order ["a", 5, "b"] where only "a"
// gives a usable record makes three slots, "a", an empty text and "b", but one hit id. GetNumHits
// then returns 3 and GetNumHitIDs 1.
void ResponseObjectHandler::ParseHits(const Hashtable& resourceData) {
    static const Hashtable NONE;
    const Hashtable* hits = resourceData.GetHashtable("hits");
    if (hits == nullptr) hits = &NONE;

    // A slot per order entry, whether or not it yields a record; an entry that is no text yields none.
    std::vector<std::optional<std::string>> order;
    const Value* orderValue = resourceData.Find("order");
    if (orderValue != nullptr && orderValue->IsNull()) {
        for (const auto& [key, value] : *hits)
            order.emplace_back(key);
    } else if (orderValue != nullptr && orderValue->IsArrayList()) {
        for (const Value& entry : *orderValue->AsArrayList())
            order.push_back(entry.IsString() ? std::optional<std::string>(*entry.AsString()) : std::nullopt);
    }

    m_order.clear();
    m_order.reserve(order.size());
    // Filling every slot up front keeps indexes equal to positions in the received order, even
    // where no record follows.
    for (const std::optional<std::string>& key : order)
        m_order.push_back(key.value_or(std::string()));
    for (const std::optional<std::string>& key : order) {
        if (!key) continue;
        const Hashtable* table = hits->GetHashtable(*key);
        if (table == nullptr) continue;
        std::shared_ptr<ServerObjectDocument> record = MakeRecord(*table);
        if (!record) continue;
        // An id listed twice is parsed and offered twice, but the set holds it once.
        m_hitObjectIDs.Add(*key);
        Offer(*key, std::move(record));
    }
}

// Helpers have no slots: an entry that is not a table, or gives no record, leaves no trace in the
// answer.
void ResponseObjectHandler::ParseHelperObjects(const Hashtable& resourceData) {
    const Hashtable* helpers = resourceData.GetHashtable("helper_objects");
    if (helpers == nullptr) return;
    for (const auto& [key, value] : *helpers) {
        const Hashtable* held = value.AsHashtable();
        if (held == nullptr) continue;
        std::shared_ptr<ServerObjectDocument> record;
        if (key == "settings") {
            // The settings answer carries its document without a tag or an id.
            Hashtable table = *held;
            // MakeRecord returns null for a table without a tag, so both members are added to a
            // copy, leaving the received table unchanged.
            table.Set("object_type", "game");
            table.Set("object_id", "settings");
            record = MakeRecord(table);
        } else {
            record = MakeRecord(*held);
        }
        if (!record) continue;
        m_helperObjectIDs.Add(key);
        Offer(key, std::move(record));
    }
}

void ResponseObjectHandler::ParseExtraData(const Hashtable& resourceData) {
    const Hashtable* extraData = resourceData.GetHashtable("extra_data");
    if (extraData == nullptr) return;
    // A creation_key present here but not text clears the one read from the top level; an absent
    // one leaves it alone.
    if (const Value* creationKey = extraData->Find("creation_key")) {
        if (creationKey->IsString())
            m_creationKey = *creationKey->AsString();
        else
            m_creationKey.reset();
    }
    // Copied first: a listener may outlive or change anything it is handed.
    if (const ExtraDataSink sink = Sink()) sink(*extraData);
}

// The documents supply only their ids; the entries are fetched from the cache again. If the cache
// is gone or no longer has an id, a null entry is stored, which Resolve treats as no record. A
// repeated hit takes a slot each time.
void ResponseObjectHandler::BuildFromCache(const DocumentList& hits, const DocumentList& helperObjects) {
    m_order.clear();
    for (const auto& hit : hits) {
        if (!hit) continue;
        const std::string id = hit->GetObjectID();
        m_order.push_back(id);
        m_hitObjectIDs.Add(id);
        m_cacheFallback[id] = CachedItem(id);
    }
    for (const auto& helper : helperObjects) {
        if (!helper) continue;
        const std::string id = helper->GetObjectID();
        m_helperObjectIDs.Add(id);
        m_cacheFallback[id] = CachedItem(id);
    }
}

// ---- reading ----

std::shared_ptr<ServerCache::CacheItem> ResponseObjectHandler::CachedItem(std::string_view key) const {
    auto cache = m_cache.lock();
    return cache ? cache->GetObject(key) : nullptr;
}

std::shared_ptr<ServerObjectDocument> ResponseObjectHandler::CachedObject(std::string_view key) const {
    std::shared_ptr<CacheItem> item = CachedItem(key);
    return item ? item->objectData : nullptr;
}

// Asking the cache first means a record replaced there after this answer arrived is returned in
// its newer form. The answer's own entry serves once the cache has dropped the id.
std::shared_ptr<ServerObjectBase> ResponseObjectHandler::Resolve(std::string_view key) {
    std::shared_ptr<ServerObjectDocument> object = CachedObject(key);
    if (!object) {
        const auto fallback = m_cacheFallback.find(std::string(key));
        if (fallback != m_cacheFallback.end() && fallback->second) object = fallback->second->objectData;
    }
    if (object) object->Populate();
    return object;
}

// Membership is tested first, so a record that the cache holds but this answer did not list as a
// hit is not returned.
std::shared_ptr<ServerObjectBase> ResponseObjectHandler::GetHit(std::string_view key) {
    return m_hitObjectIDs.Contains(key) ? Resolve(key) : nullptr;
}

std::shared_ptr<ServerObjectBase> ResponseObjectHandler::GetHelperObject(std::string_view key) {
    return m_helperObjectIDs.Contains(key) ? Resolve(key) : nullptr;
}

// Reads the answer's own entry without consulting the cache or the id sets, so it can return an
// older record than GetHit does for the same key.
std::shared_ptr<ServerObjectBase> ResponseObjectHandler::GetCacheFallbackObject(std::string_view key) {
    const auto fallback = m_cacheFallback.find(std::string(key));
    if (fallback == m_cacheFallback.end() || !fallback->second || !fallback->second->objectData)
        return nullptr;
    fallback->second->objectData->Populate();
    return fallback->second->objectData;
}

// The sign is checked before the cast, which would turn -1 into a huge index. A valid index can
// still give null when its slot has no record.
std::shared_ptr<ServerObjectBase> ResponseObjectHandler::GetHitFromIndex(int idx) {
    if (idx < 0 || static_cast<size_t>(idx) >= m_order.size()) return nullptr;
    return GetHit(m_order[static_cast<size_t>(idx)]);
}

// This is the first slot's text, even if no record was made for it.
std::optional<std::string> ResponseObjectHandler::GetObjectId() const {
    if (m_order.empty()) return std::nullopt;
    return m_order.front();
}

// ---- cache bookkeeping ----

void ResponseObjectHandler::SetWriteToDisk(bool writeToDisk) {
    // The flag stays with the answer, while the same value is passed to the cache as the
    // importance of every hit and helper. SetImportant does likewise, so the later of the two
    // calls is the last to reach the entries.
    m_writeToDisk = writeToDisk;
    SetObjectsAsImportant(writeToDisk);
}

void ResponseObjectHandler::SetImportant(bool important) {
    m_important = important;
    SetObjectsAsImportant(important);
}

void ResponseObjectHandler::SetObjectsAsImportant(bool important) {
    auto cache = m_cache.lock();
    if (!cache) return;
    for (const std::string& id : m_hitObjectIDs.Items())
        cache->SetCacheItemImportant(id, important);
    for (const std::string& id : m_helperObjectIDs.Items())
        cache->SetCacheItemImportant(id, important);
}

// Takes over the cache's current entry for each id. Ids the cache no longer holds keep their old
// entry, so refreshing never loses a record.
void ResponseObjectHandler::UpdateFromCacheFallback() {
    for (const IdSet* ids : {&m_hitObjectIDs, &m_helperObjectIDs})
        for (const std::string& id : ids->Items())
            if (std::shared_ptr<CacheItem> item = CachedItem(id)) m_cacheFallback[id] = std::move(item);
}

// The reverse direction: puts the answer's own records back into the cache, marked for writing to
// disk. The entries SetObject returns are not taken over here.
void ResponseObjectHandler::StuffCache() {
    auto cache = m_cache.lock();
    if (!cache) return;
    // A copy: storing may hand back entries that replace ours.
    const auto fallback = m_cacheFallback;
    for (const auto& [key, item] : fallback) {
        if (!item || !item->objectData) continue;
        item->objectData->SetWriteToDisk();
        cache->SetObject(key, item->objectData);
    }
}

// Fields does not visit the id sets, so their ids are copied into the two lists it does visit.
// Call this before saving. Records are marked for disk only if the cache still holds them.
void ResponseObjectHandler::PrepareForSerialize() {
    m_serializableHitObjectIDs = m_hitObjectIDs.Items();
    m_serializableHelperObjectIDs = m_helperObjectIDs.Items();
    for (const IdSet* ids : {&m_hitObjectIDs, &m_helperObjectIDs})
        for (const std::string& id : ids->Items())
            if (auto object = CachedObject(id)) object->SetWriteToDisk();
}

// Rebuilds the sets and entries from the saved ids. The cache must be assigned first because
// CachedItem reads through it. The lists are emptied at the end, so a second call without a new
// PrepareForSerialize would leave the answer with no ids.
void ResponseObjectHandler::HandlePostDeserialize(std::weak_ptr<ServerCache> cache) {
    m_cache = std::move(cache);
    m_hitObjectIDs.Clear();
    m_helperObjectIDs.Clear();
    m_cacheFallback.clear();
    for (const std::string& id : m_serializableHitObjectIDs) {
        m_hitObjectIDs.Add(id);
        if (auto item = CachedItem(id)) m_cacheFallback[id] = std::move(item);
    }
    for (const std::string& id : m_serializableHelperObjectIDs) {
        m_helperObjectIDs.Add(id);
        m_cacheFallback[id] = CachedItem(id);
    }
    m_serializableHitObjectIDs.clear();
    m_serializableHitObjectIDs.shrink_to_fit();
    m_serializableHelperObjectIDs.clear();
    m_serializableHelperObjectIDs.shrink_to_fit();
}

// The order is replaced, but ids are added to those already present. A missing or unreadable
// creation_time keeps the current value, whereas a missing creation_key clears it.
void ResponseObjectHandler::LoadFromHashtable(const Hashtable& table) {
    if (const Value* time = table.Find("creation_time"))
        if (auto cast = ServerObjectBase::TryToCastLong(*time)) m_creationTime = *cast;
    const Value* creationKey = table.Find("creation_key");
    if (creationKey != nullptr && creationKey->IsString())
        m_creationKey = *creationKey->AsString();
    else
        m_creationKey.reset();
    m_order = TextList(table, "order");
    for (const std::string& id : TextList(table, "hit_ids")) {
        m_hitObjectIDs.Add(id);
        m_cacheFallback[id] = CachedItem(id);
    }
    for (const std::string& id : TextList(table, "helper_object_ids")) {
        m_helperObjectIDs.Add(id);
        m_cacheFallback[id] = CachedItem(id);
    }
}

void ResponseObjectHandler::SearchCache(
    const std::optional<CacheSearchCriteria>& hitCacheSearch,
    const std::optional<std::vector<CacheSearchCriteria>>& helperCacheSearch) {
    if (!hitCacheSearch) return;
    auto cache = m_cache.lock();
    if (!cache) return;

    DocumentList found = cache->SearchCache(*hitCacheSearch);
    // Found records go in front of the existing order, in reverse. Example: a search giving a, b,
    // c with order [c, d], both already hits, is walked as c, b, a; c is skipped, and the order
    // becomes [b, a, c, d].
    std::reverse(found.begin(), found.end());
    std::vector<std::string> collected;
    for (const auto& document : found) {
        const std::string id = document->GetObjectID();
        if (m_hitObjectIDs.Contains(id)) continue;
        std::shared_ptr<CacheItem> item = cache->GetObject(id);
        if (!item) continue;
        collected.push_back(id);
        m_hitObjectIDs.Add(id);
        m_cacheFallback[id] = std::move(item);
    }
    collected.insert(collected.end(), m_order.begin(), m_order.end());
    m_order = std::move(collected);

    if (helperCacheSearch) {
        DocumentList helpers;
        for (const CacheSearchCriteria& criteria : *helperCacheSearch) {
            DocumentList results = cache->SearchCache(criteria);
            helpers.insert(helpers.end(), results.begin(), results.end());
        }
        // Unlike hits, helpers already in the answer are not skipped: the set ignores the repeated
        // id, but its entry is replaced by the one the cache has now.
        for (const auto& document : helpers) {
            const std::string id = document->GetObjectID();
            m_helperObjectIDs.Add(id);
            m_cacheFallback[id] = cache->GetObject(id);
        }
    }
    CheckForRemovedObjects();
}

// Drops the slots of temporary records that have left the cache, which would otherwise live on
// through the answer's own entry.
void ResponseObjectHandler::CheckForRemovedObjects() {
    std::vector<std::string> kept;
    for (const std::string& id : m_order) {
        const auto fallback = m_cacheFallback.find(id);
        const bool noEntry =
            fallback == m_cacheFallback.end() || !fallback->second || !fallback->second->objectData;
        const bool temporary = !noEntry && fallback->second->objectData->isTempObject;
        // A slot goes only when its record is known, temporary and absent from the cache. Slots
        // without any record stay.
        if (noEntry || !temporary || CachedItem(id)) kept.push_back(id);
    }
    m_order = std::move(kept);
}

// Looks at each record through GetHit, so the deletion time is that of the cache's version where
// there is one. Slots without a record stay. The entry in m_cacheFallback is kept, so
// GetCacheFallbackObject can still return a removed hit.
void ResponseObjectHandler::RemoveDeletedHits() {
    std::vector<std::string> kept;
    for (const std::string& id : m_order) {
        auto document = std::dynamic_pointer_cast<ServerObjectDocument>(GetHit(id));
        if (document && document->deletedOn != 0) {
            m_hitObjectIDs.Remove(id);
            continue;
        }
        kept.push_back(id);
    }
    m_order = std::move(kept);
}

} // namespace ZVServer::Server
