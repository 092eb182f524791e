// One entry of the backend request queue and its states. Needs eng_routines (the time-out routine's
// handle) and the request types (zv_server).
#pragma once

#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Utils/Value.hpp"
#include "kit/ZVServer/Requests/ServerObjectBase.hpp"
#include "kit/ZVServer/Server/QueueCallbacks.hpp"
#include "kit/ZVServer/Server/Request.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace HTTP {
class Request;
} // namespace HTTP

namespace ZVServer::Server {

enum class QueueStatus : std::int32_t {
    NEW_REQUEST = 0,
    IN_PROGRESS = 1,
    CANCELED = 2,
    TIMEOUT = 3,
    ERROR = 4,
    REPEAT = 5,
    FINISHED = 6,
    REFRESH = 7,
};

class QueueItem {
public:
    std::int64_t creationTimeStamp = ZVCore::TimeUtils::GetEpochTimeMills();
    QueueStatus status = QueueStatus::NEW_REQUEST;
    // The request URL; while sending it gains the query string.
    std::string uri;
    std::shared_ptr<Request> request;
    std::shared_ptr<Requests::ServerObjectBase> dependantObject;
    // Seconds; 0 or less means none.
    float responseTimeout = 0.0f;
    // Age in ms below which a cached answer is fresh.
    std::int64_t cacheTimeout = 0;
    bool sessionAvailable = false;
    std::int32_t timeoutRetryCount = 0;
    bool showPopupForErrors = false;
    // The queue key.
    std::string cacheKey;
    ZVCore::Hashtable options;
    bool ditchRequestIfCanceled = false;
    std::int32_t numRetries = 0;
    // Every caller waiting for this item, in the order they joined.
    std::vector<QueueCallbacks> callbacks;
    eng::RoutineHandle timeoutCoroutine;

    // The transfer in flight; an answer of any other transfer (one that timed out) is ignored.
    std::shared_ptr<HTTP::Request> webRequest;
    // Real seconds since start-up before which a retry is not sent (the retry back-off).
    double notBefore = 0.0;
    // Sends in a row that got no answer at all (refused, reset, TLS failure, cut off); they back off
    // without counting against the retry limit.
    std::int32_t transportFailures = 0;
    // Real seconds since start-up when the current transfer was sent.
    double sentAt = 0.0;
};

} // namespace ZVServer::Server
