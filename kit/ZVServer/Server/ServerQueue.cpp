// The request queue of Server: queueing with the cache look-up, the periodic check, sending, retries and
// delivery to the callers.
#include "kit/ZVServer/Server/Server.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/net/UrlEscape.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Utils/Crypto.hpp"
#include "kit/ZVServer/HTTP/Request.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace ZVServer::Server {

namespace {

constexpr std::string_view LOG_CATEGORY = "Server";

// Queries carry the signed payload: logs get the path only.
std::string PathOf(std::string_view url) {
    // Without a "?" the find gives npos and the whole URL is kept.
    return std::string(url.substr(0, url.find('?')));
}

// A caller's callback never breaks the queue.
template <class Call> void Guarded(std::string_view what, const Call& call) {
    try {
        call();
    } catch (const std::exception& error) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, std::string(what) + " callback threw: " + error.what());
    } catch (...) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, std::string(what) + " callback threw");
    }
}

// Ended items stay in the queue until CheckQueue clears it, so QueueRequest needs this test to
// tell an item it can join from one it must replace.
bool HasEnded(QueueStatus status) {
    return status == QueueStatus::FINISHED || status == QueueStatus::ERROR ||
           status == QueueStatus::CANCELED || status == QueueStatus::TIMEOUT;
}

} // namespace

std::string Server::LoggedRequest(const QueueItem& item) {
    if (!item.request) return "request";
    const Request& request = *item.request;
    std::string text = request.doHeadRequest ? "HEAD " : request.method + " ";
    if (!IsPeltoRequest(request)) {
        // A raw URL may carry anything in its path: the host only.
        const std::string_view url = request.urlOverride;
        const size_t scheme = url.find("://");
        // The search for the end of the host starts behind "://"; from index 0 it would stop at
        // the slashes of the scheme. With "://" at index 5, the host starts at 8.
        const size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
        return text + std::string(url.substr(0, url.find_first_of("/?#", hostStart))) + "/...";
    }
    text += request.endpoint;
    // The object segment can be a player id.
    if (!request.uriObject.empty()) text += "/*";
    if (!request.action.empty()) text += "/" + request.action;
    return text;
}

ZVCore::Hashtable Server::MakeError(std::int32_t code, std::optional<ZVCore::Value> status) {
    ZVCore::Hashtable error;
    error.Set("code", code);
    if (status) error.Set("status", std::move(*status));
    return error;
}

bool Server::IsSuccessCode(std::int32_t code) noexcept {
    return code == REQUEST_SUCCESS || code == CREATE_SUCCESS || code == UPDATE_SUCCESS ||
           code == AUTH_SUCCESS;
}

// Nothing is put between base and endpoint, so the base has to end in "/". The endpoint goes in as
// it is; the object and the action are escaped.
std::string Server::BuildAuthURL(std::string_view baseURI, const Request& request) {
    std::string url(baseURI);
    url += request.endpoint;
    if (!request.uriObject.empty()) url += "/" + eng::net::EscapeUrlPath(request.uriObject);
    if (!request.action.empty()) url += "/" + eng::net::EscapeUrlPath(request.action);
    return url;
}

// Builds the key from the URL and the arguments, so requests that agree in both share one queue
// entry. A ready-made argument string takes precedence over the argument table.
std::optional<std::string> Server::MakeQueueKey(std::string_view url, const RequestData& data) {
    std::optional<std::string> text =
        data.argsString.empty() ? JSON::JsonEncode(data.args) : std::optional<std::string>(data.argsString);
    if (!text || text->empty()) return std::nullopt;
    return ZVCore::Crypto::GetHMAC(url, *text);
}

// Answers from the cache where it can and otherwise leaves an item for CheckQueue to send; nothing
// is sent from here. The callbacks for a cached answer or for unwritable arguments run before this
// returns, so a caller can't count on having the key by then. An empty result means the request
// was refused, while a key alone does not prove that something was queued.
std::string Server::QueueRequest(std::shared_ptr<Request> request, std::string_view groupId,
                                 ErrorCallback error, FinishedCallback finished, CacheCallback cache,
                                 std::int64_t cacheTimeoutMs, float responseTimeoutSeconds) {
    if (!request) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "null request not queued");
        return {};
    }
    request->utcOffset = m_lastServerTimeOffset;
    // Without a player id only a forced request may be sent, but the cache is still asked for the
    // others.
    const bool maySend = request->forceDoRequest || !m_authDetails.authPlayerId.empty();
    const std::string url =
        IsPeltoRequest(*request) ? BuildAuthURL(m_baseURI, *request) : request->urlOverride;

    QueueCallbacks callbacks;
    callbacks.finished = std::move(finished);
    callbacks.error = std::move(error);
    callbacks.cache = std::move(cache);
    callbacks.group = std::string(groupId);

    // Unwritable arguments would all share one key (and could not be signed): refused at once.
    const std::optional<std::string> key = MakeQueueKey(url, request->requestData);
    if (!key) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                 "request arguments cannot be written; not queued: " + PathOf(url));
        DeliverError({callbacks},
                     MakeError(NO_CODE_RETURNED, ZVCore::Value("Request arguments cannot be encoded")));
        return {};
    }

    auto item = std::make_shared<QueueItem>();
    item->status = QueueStatus::NEW_REQUEST;
    item->uri = url;
    item->request = request;
    item->cacheKey = *key;
    item->cacheTimeout = cacheTimeoutMs;
    item->responseTimeout = responseTimeoutSeconds;
    item->callbacks.push_back(callbacks);

    // While requests are frozen, a cached answer of any age counts as final and nothing new is
    // queued, unless the request opts out.
    const bool frozenOut = m_authDetails.freezeRequests && !request->ignoreFrozenRequestsFlag;
    if (const std::shared_ptr<ResponseObjectHandler> answer = m_serverCache->GetCachedObjectHandler(*item)) {
        request->cachedTimestamp = answer->GetCreationTime();
        answer->SetWriteToDisk(request->cacheToDisk);
        // With a timeout of 60000 ms, an answer 45000 ms old finishes the request here. One 61000
        // ms old goes to the cache callback as a stopgap and the request carries on to the queue.
        // A timeout of 0 makes an answer of age 0 or more stale.
        const std::int64_t age = GetServerAdjustedEpochTimeMills() - answer->GetCreationTime();
        if (age < cacheTimeoutMs || frozenOut) {
            item->status = QueueStatus::FINISHED;
            if (callbacks.finished) Guarded("finished", [&] { callbacks.finished(answer); });
            return *key;
        }
        if (callbacks.cache) Guarded("cache", [&] { callbacks.cache(answer); });
    }

    if (!maySend || frozenOut) return *key;

    // An equal request that has not ended takes on the new callbacks, so one transfer serves all
    // its callers. The new item is dropped, and with it its response timeout and request settings:
    // those of the first caller stay in force. An ended item is replaced below.
    if (std::shared_ptr<QueueItem>* held = m_requestQueue.Find(*key);
        held && *held && !HasEnded((*held)->status)) {
        (*held)->callbacks.push_back(std::move(callbacks));
        return *key;
    }
    m_requestQueue.Set(*key, std::move(item));
    return *key;
}

// Holds the server only weakly, so the loop doesn't keep it alive. The server may go away or be
// stopped during the wait, hence the check after each one, before the server is touched.
eng::Routine Server::QueueCheckRoutine(Self self) {
    while (true) {
        eng::WaitRealSeconds wait(QUEUE_REFRESH_TIME);
        co_await wait;
        const std::shared_ptr<Server*> alive = self.lock();
        if (!alive || !(**alive).m_queueActive) co_return;
        (**alive).CheckQueue();
    }
}

void Server::CheckQueue() {
    // Updated before the early return, so the flag stays current while the queue is paused or
    // empty.
    m_hasInternet = eng::Device::Profile().reachability != eng::Reachability::None;
    if (!m_hasInternet || m_queuePaused || m_requestQueue.Size() == 0) return;

    const double now = eng::Time::RealtimeSinceStartup();
    bool waiting = false;
    // Works on a snapshot because a failed send runs error callbacks, and these may queue new
    // requests during the loop.
    for (const auto& [key, item] : m_requestQueue.Snapshot()) {
        if (!item) continue;
        switch (item->status) {
        case QueueStatus::NEW_REQUEST:
        case QueueStatus::REPEAT:
        case QueueStatus::REFRESH:
            waiting = true;
            // Leaves the switch only. An item still backing off has already counted as waiting,
            // which keeps the queue from being cleared under it.
            if (item->notBefore > now) break;
            // One request that throws ends with its own error and doesn't keep the rest from being
            // sent.
            try {
                SendQueueItem(item);
            } catch (const std::exception& error) {
                eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                         "request could not be sent: " + PathOf(item->uri) + ": " + error.what());
                QueueItemError(item, MakeError(NO_CODE_RETURNED, ZVCore::Value("Request could not be sent")));
            }
            break;
        case QueueStatus::IN_PROGRESS:
            waiting = true;
            break;
        default:
            break;
        }
    }
    // Ended items are removed together, once none is left to send or answer. An item that fails in
    // this pass still counted as waiting, so a request queued by its error callback isn't wiped
    // out here.
    if (!waiting) m_requestQueue.Clear();
}

// Builds the URL and body for the item's kind of request, marks it in progress, then starts the
// optional timeout and the transfer. A GET carries its payload in the query, other methods in the
// body; a raw request uses its own URL and argument string.
void Server::SendQueueItem(const std::shared_ptr<QueueItem>& item) {
    if (!item->request) {
        item->status = QueueStatus::ERROR;
        return;
    }
    Request& request = *item->request;
    const bool pelto = IsPeltoRequest(request);
    const bool hasBody = request.method != "GET";
    std::string body;
    if (pelto) {
        // Built again for each attempt, so a retry follows a base URL that changed since queueing.
        // The cache key keeps its first value.
        item->uri = BuildAuthURL(m_baseURI, request);
        std::optional<ZVCore::Hashtable> payload = m_authDetails.GeneratePayload(request, item->uri);
        if (!payload) {
            QueueItemError(item,
                           MakeError(NO_CODE_RETURNED, ZVCore::Value("Request data cannot be encoded")));
            return;
        }
        // Added after GeneratePayload has run, so these fields take no part in what it computes.
        if (request.unAuthPayload)
            for (const auto& [name, value] : *request.unAuthPayload)
                payload->Set(name, value);
        if (!hasBody) {
            item->uri += "?" + AuthDetails::ToQueryString(*payload);
        } else {
            if (!m_authDetails.authPlayerId.empty())
                item->uri += "?auth_player_id=" + eng::net::EscapeUrl(m_authDetails.authPlayerId);
            // A ready-made argument string leaves the body empty here; the step after the branches
            // then fills it in.
            if (request.requestData.argsString.empty()) {
                std::optional<std::string> json = JSON::JsonEncode(*payload);
                if (!json) {
                    QueueItemError(
                        item, MakeError(NO_CODE_RETURNED, ZVCore::Value("Request data cannot be encoded")));
                    return;
                }
                body = std::move(*json);
            }
        }
    } else {
        item->uri = request.urlOverride;
    }
    // A raw request without arguments sends the JSON literal null, so a method with a body never
    // goes out with an empty one.
    if (hasBody && body.empty())
        body = request.requestData.argsString.empty() ? "null" : request.requestData.argsString;

    // State and transfer are recorded before the timer starts, because TimeoutRoutine compares
    // both to decide whether it still applies.
    item->status = QueueStatus::IN_PROGRESS;
    item->sentAt = eng::Time::RealtimeSinceStartup();
    const std::string method = request.doHeadRequest ? "HEAD" : request.method;
    std::shared_ptr<HTTP::Request> web =
        hasBody ? std::make_shared<HTTP::Request>(method, item->uri, std::string_view(body))
                : std::make_shared<HTTP::Request>(method, item->uri);
    item->webRequest = web;

    ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance();
    // A timeout of zero or less starts no timer.
    if (helper && item->responseTimeout > 0.0f)
        item->timeoutCoroutine = helper->Run(TimeoutRoutine(m_self, item, web, item->responseTimeout));

    // Weak: the item holds the transfer, whose callback must not hold the item back.
    web->Send([self = Self(m_self),
               weakItem = std::weak_ptr<QueueItem>(item)](const std::shared_ptr<HTTP::Request>& done) {
        // An answer is dropped when its item or the server is gone. Otherwise AnswerRoutine
        // handles it as a coroutine, outside this callback.
        const std::shared_ptr<QueueItem> held = weakItem.lock();
        if (!held || self.expired()) return;
        if (ZVCore::CoroutineHelper* runner = ZVCore::CoroutineHelper::Instance())
            runner->Run(AnswerRoutine(self, held, done));
    });
}

eng::Routine Server::TimeoutRoutine(Self self, std::shared_ptr<QueueItem> item,
                                    std::shared_ptr<HTTP::Request> web, float seconds) {
    eng::WaitRealSeconds wait(seconds);
    co_await wait;
    const std::shared_ptr<Server*> alive = self.lock();
    // The transfer is compared as well as the state: after a retry the item is in progress again
    // with a new transfer, and the timer of the first attempt must not end the second.
    if (!alive || item->status != QueueStatus::IN_PROGRESS || item->webRequest != web) co_return;
    // The item is marked ended before the abort and the callbacks, so a callback that queues the
    // same request gets a fresh item instead of joining this one.
    item->status = QueueStatus::TIMEOUT;
    item->webRequest.reset();
    // Its late completion finds the item no longer waiting for it.
    if (web->webRequest) web->webRequest->Abort();
    DeliverError(item->callbacks, MakeError(REQUEST_TIMEOUT, ZVCore::Value("Max specified timeout reached")));
}

// Doubles the delay with each retry: counts 1, 2, 3 and 4 give 1, 2, 4 and 8 times the base delay,
// up to the maximum. A count of 0 is treated like 1, and the exponent stops at 16 so that a long
// run of failures can't overflow it.
double Server::BackOffSeconds(std::int32_t retries) {
    return std::min(RETRY_BACKOFF_MAX_SECONDS,
                    RETRY_BACKOFF_SECONDS * std::ldexp(1.0, std::clamp(retries - 1, 0, 16)));
}

// Puts the item back for a later CheckQueue or ends it with an error. The limit is tested before
// counting, so with a limit of 3 the counts 0, 1 and 2 each allow another attempt and 3 fails. A
// forced retry skips limit and delay but still counts; an item with a dependant object skips only
// the limit.
void Server::RetryQueueItem(const std::shared_ptr<QueueItem>& item, bool force) {
    item->webRequest.reset();
    if (force || item->numRetries < MAX_RETRIES || item->dependantObject) {
        item->status = QueueStatus::REPEAT;
        ++item->numRetries;
        item->notBefore = force ? 0.0 : eng::Time::RealtimeSinceStartup() + BackOffSeconds(item->numRetries);
        return;
    }
    QueueItemError(item, MakeError(NETWORK_LOSS, ZVCore::Value("Max retries exceeded")));
}

void Server::RetryAfterTransportFailure(const std::shared_ptr<QueueItem>& item) {
    // A phone that lost its network for a while must get through once it is back: no retry limit here,
    // the capped back-off keeps it from hammering.
    item->webRequest.reset();
    item->status = QueueStatus::REPEAT;
    // Counted apart from numRetries, so time spent offline doesn't use up the attempts
    // RetryQueueItem allows.
    ++item->transportFailures;
    m_transportLost = true;
    const double delay = BackOffSeconds(item->transportFailures);
    item->notBefore = eng::Time::RealtimeSinceStartup() + delay;
    eng::Log(eng::LogLevel::Info, LOG_CATEGORY,
             LoggedRequest(*item) + " sent again in " + std::to_string(static_cast<int>(delay)) + " s");
}

void Server::NetworkReturned() {
    m_transportLost = false;
    // Lifts the delay only for repeats that have had a transport failure; other repeats keep their
    // back-off. The items go out with the next queue check, not from here.
    for (const auto& [key, item] : m_requestQueue.Snapshot())
        if (item && item->status == QueueStatus::REPEAT && item->transportFailures > 0) item->notBefore = 0.0;
    OnNetworkReturned.Raise();
}

void Server::QueueItemError(const std::shared_ptr<QueueItem>& item, const ZVCore::Hashtable& error) {
    // Set before the callbacks run, so that one which repeats the request finds an ended item and
    // replaces it.
    item->status = QueueStatus::ERROR;
    item->webRequest.reset();
    DeliverError(item->callbacks, error);
}

void Server::DeliverError(const std::vector<QueueCallbacks>& callbacks, const ZVCore::Hashtable& error) {
    // A copy: a callback may queue again and so touch the list.
    const std::vector<QueueCallbacks> callers = callbacks;
    for (const QueueCallbacks& caller : callers)
        if (caller.error) Guarded("error", [&] { caller.error(error); });
}

// Every caller that joined the item gets the same answer object. The item's status is not changed
// here, so that remains the job of the calling code.
void Server::DeliverFinished(const std::shared_ptr<QueueItem>& item,
                             const std::shared_ptr<ResponseObjectHandler>& answer) {
    const std::vector<QueueCallbacks> callers = item->callbacks;
    for (const QueueCallbacks& caller : callers)
        if (caller.finished) Guarded("finished", [&] { caller.finished(answer); });
}

// Holds back new sends from CheckQueue for a fixed time; transfers already under way go on.
void Server::PauseForProcessing() {
    m_queuePaused = true;
    // Handles of routines that have ended are dropped first, so the list doesn't grow with each
    // pause.
    std::erase_if(m_pauseRoutines, [](const eng::RoutineHandle& routine) { return !routine.IsRunning(); });
    if (ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance())
        m_pauseRoutines.push_back(helper->Run(UnPauseRoutine(m_self, PROCESSING_PAUSE_SECONDS)));
}

eng::Routine Server::UnPauseRoutine(Self self, double seconds) {
    eng::WaitRealSeconds wait(seconds);
    co_await wait;
    // The pause may outlive the server, in which case there is nothing left to resume.
    if (const std::shared_ptr<Server*> alive = self.lock()) (**alive).UnPauseQueue();
}

} // namespace ZVServer::Server
