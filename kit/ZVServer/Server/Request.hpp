// One backend request as its caller fills it and the queue and the offline cache read it, with the data
// that is signed. Needs zv_core (Value, time) and the record model (zv_server).
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"
#include "kit/ZVServer/Requests/ServerObjectBase.hpp"
#include "kit/ZVServer/Server/CacheSearchCriteria.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZVServer::Server {

class RequestData {
public:
    // `time` is the device clock now.
    RequestData();

    ZVCore::Hashtable args;
    // Device epoch ms at creation.
    std::int64_t time = 0;
    // Set to the request's URL just before signing.
    std::string uri;
    // A raw body; when set it is also the text of the queue key.
    std::string argsString;

    // {"args", "time" (Long), "uri"}.
    [[nodiscard]] ZVCore::Hashtable GenerateHashTable() const;
    // That table as backend JSON text; none when the arguments cannot be written.
    [[nodiscard]] std::optional<std::string> GetJson() const;
    // Reads "args", "time" and "uri" back; a missing or mistyped member keeps its value.
    void FromHashtable(const ZVCore::Hashtable& table);

    template <class V> void Fields(V& visitor) {
        Requests::VisitCacheTable(visitor, args);
        visitor("time", time);
        visitor("uri", uri);
        visitor("argsString", argsString);
    }
};

class Request {
public:
    std::string method = "GET";
    std::string endpoint;
    // Appended as "/" and the object when not empty.
    std::string uriObject;
    // Appended as "/" and the action when not empty.
    std::string action;
    // Computed at the first send and reused by every later send.
    std::string requestHash;
    // A complete URL: sent unchanged, unsigned, and its answer is not decoded.
    std::string urlOverride;
    // The backend-clock offset when queued, ms.
    std::int64_t utcOffset = 0;
    RequestData requestData;
    bool saveRequestOnExit = false;
    // Queued even while the player has no backend id.
    bool forceDoRequest = false;
    // Merged into the authentication payload, replacing members of the same name.
    std::optional<ZVCore::Hashtable> unAuthPayload;
    // Cached records that can answer the request.
    std::optional<std::vector<std::string>> cacheObjectIDs;
    bool requireCacheDependencies = true;
    std::optional<CacheSearchCriteria> hitCacheSearch;
    std::optional<std::vector<CacheSearchCriteria>> helperCacheSearch;
    // The answer's records are kept important and go into the cache file.
    bool cacheToDisk = false;
    bool doHeadRequest = false;
    // Creation time of the cached answer found at queueing.
    std::int64_t cachedTimestamp = 0;
    // While unfinished, saved in the cache file and queued again at the next start.
    bool retryRequestFromDisk = false;
    bool ignoreFrozenRequestsFlag = false;

    template <class V> void Fields(V& visitor) {
        visitor("method", method);
        visitor("endpoint", endpoint);
        visitor("uriObject", uriObject);
        visitor("action", action);
        visitor("requestHash", requestHash);
        visitor("urlOverride", urlOverride);
        visitor("utcOffset", utcOffset);
        visitor("requestData", requestData);
        visitor("saveRequestOnExit", saveRequestOnExit);
        visitor("forceDoRequest", forceDoRequest);
        Requests::VisitCacheTable(visitor, unAuthPayload);
        visitor("cacheObjectIDs", cacheObjectIDs);
        visitor("requireCacheDependencies", requireCacheDependencies);
        visitor("hitCacheSearch", hitCacheSearch);
        visitor("helperCacheSearch", helperCacheSearch);
        visitor("cacheToDisk", cacheToDisk);
        visitor("doHeadRequest", doHeadRequest);
        visitor("cachedTimestamp", cachedTimestamp);
        visitor("retryRequestFromDisk", retryRequestFromDisk);
        visitor("ignoreFrozenRequestsFlag", ignoreFrozenRequestsFlag);
    }
};

} // namespace ZVServer::Server
