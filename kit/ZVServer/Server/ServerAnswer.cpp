// Answer handling of Server: special statuses, decoding on worker threads, success and the error tables.
#include "kit/ZVServer/Server/Server.hpp"

#include "engine/core/Log.hpp"
#include "engine/net/HttpRequest.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Threading/WaitForThreadedTask.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"
#include "kit/ZVServer/HTTP/Request.hpp"
#include "kit/ZVServer/HTTP/Response.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include <cmath>
#include <utility>

namespace ZVServer::Server {

namespace {

constexpr std::string_view LOG_CATEGORY = "Server";

// Copies of what the transfer brought, so the engine's request can be released before decoding.
// Status 0 means no answer arrived.
struct Answer {
    std::int32_t status = 0;
    std::string text;
    std::string message;
};

// What arrived. A transfer that broke off (refused, TLS failure, dropped) counts as no answer at all,
// whatever part of a head came first.
Answer ReadAnswer(const HTTP::Request& web) {
    Answer answer;
    const std::shared_ptr<eng::net::HttpRequest>& engine = web.webRequest;
    // Both early exits leave status 0 and an empty text, the pair HandleSpecialStatus takes for a
    // transport failure.
    if (!web.response || !engine) return answer;
    const eng::net::HttpResult result = engine->Result();
    // Taken before the result is judged, so the log can give a reason even when the status stays
    // 0.
    answer.message = web.response->message();
    if (result == eng::net::HttpResult::ConnectionError || result == eng::net::HttpResult::Aborted)
        return answer;
    answer.status = web.response->status();
    answer.text = web.response->Text();
    return answer;
}

// One line per answer: method, endpoint, status and how long it took; never the query or body.
void LogAnswer(const QueueItem& item, const Answer& answer) {
    // Both times are in seconds: a difference of 1.25 is logged as 1250 ms.
    const auto ms =
        static_cast<long long>(std::llround((eng::Time::RealtimeSinceStartup() - item.sentAt) * 1000.0));
    std::string outcome =
        answer.status != 0
            ? std::to_string(answer.status)
            : "no answer (" + (answer.message.empty() ? std::string("none") : answer.message) + ")";
    eng::Log(eng::LogLevel::Info, LOG_CATEGORY,
             Server::LoggedRequest(item) + " " + outcome + " in " + std::to_string(ms) + " ms");
}

} // namespace

// Takes one finished transfer to its end: retry, error or delivery. A backend body is decoded in
// up to two steps on worker threads, and after each wait the server and the item's status are
// checked again, because either may have changed meanwhile. Parameters are passed by value so that
// they live in the coroutine's frame.
eng::Routine Server::AnswerRoutine(Self self, std::shared_ptr<QueueItem> item,
                                   std::shared_ptr<HTTP::Request> web) {
    if (!item || !web || !item->request) co_return;
    Answer answer = ReadAnswer(*web);
    const bool hadResponse = web->response != nullptr;
    LogAnswer(*item, answer);
    // The engine's request is let go here: everything needed was copied out.
    web->webRequest.reset();
    {
        const std::shared_ptr<Server*> alive = self.lock();
        // An answer to a transfer the item no longer waits for (it timed out) is dropped.
        if (!alive || item->status != QueueStatus::IN_PROGRESS || item->webRequest != web) co_return;
        Server& server = **alive;
        // Stopped before decoding starts, so the time spent decoding does not count towards the
        // response timeout.
        server.StopRoutine(item->timeoutCoroutine);
        const bool pelto = IsPeltoRequest(*item->request);
        if (pelto) {
            // Another answer may have paused the queue while this one was under way. This answer
            // is then not read, whatever its status, and the item goes back with a forced retry
            // that does not count against MAX_RETRIES.
            if (server.m_queuePaused) {
                server.RetryQueueItem(item, true);
                co_return;
            }
            if (server.HandleSpecialStatus(item, answer.status, answer.text.empty())) co_return;
        }
        // Only raw-URL requests get here without a response: for a backend request,
        // HandleSpecialStatus has already taken the status 0 and empty text.
        if (!hadResponse) {
            server.RetryAfterTransportFailure(item);
            co_return;
        }
        if (!pelto) {
            server.HandleRawAnswer(item, answer.status);
            co_return;
        }
    }

    // Shared with the worker's lambda, so the worker still writes into live memory if this routine
    // ends before it does. The worker touches no server state.
    auto outer = std::make_shared<ZVCore::Value>();
    {
        ZVCore::WaitForThreadedTask decode(
            [outer, text = std::move(answer.text)] { *outer = JSON::JsonDecode(text); });
        co_await decode;
    }
    auto inner = std::make_shared<ZVCore::Value>();
    {
        const std::shared_ptr<Server*> alive = self.lock();
        if (!alive || item->status != QueueStatus::IN_PROGRESS) co_return;
        Server& server = **alive;
        // A body that is not a JSON object leaves only the HTTP status and message to report.
        const ZVCore::Hashtable* envelope = outer->AsHashtable();
        if (!envelope) {
            server.QueueItemError(item, MakeError(answer.status, ZVCore::Value(answer.message)));
            co_return;
        }
        // A "message" at this outer level is an error and is checked before any "response". Its
        // own "status" replaces the HTTP code, or -1 when that is missing or cannot be read as a
        // number.
        if (const ZVCore::Value* message = envelope->Find("message")) {
            const ZVCore::Value* code = envelope->Find("status");
            server.QueueItemError(
                item, MakeError(code ? code->ToInt(NO_CODE_RETURNED) : NO_CODE_RETURNED, *message));
            co_return;
        }
        // The payload comes either as a table, used directly, or as a string holding JSON text, as
        // in {"response": "{\"status\": ...}"}, which needs a second decode.
        const ZVCore::Value* response = envelope->Find("response");
        if (response && response->IsHashtable()) {
            *inner = *response;
        } else {
            ZVCore::WaitForThreadedTask decode(
                [inner, text = response ? response->ToString() : std::string()] {
                    *inner = JSON::JsonDecode(text);
                });
            co_await decode;
        }
    }

    const std::shared_ptr<Server*> alive = self.lock();
    if (!alive || item->status != QueueStatus::IN_PROGRESS) co_return;
    (**alive).HandleDecodedAnswer(item, *inner, answer.status, answer.message);
}

// On true the item has already been retried or failed, and the caller must not touch it further.
// On false, ordinary errors such as 404 included, the body is still to be decoded.
bool Server::HandleSpecialStatus(const std::shared_ptr<QueueItem>& item, std::int32_t status,
                                 bool emptyBody) {
    if (emptyBody && status == 0) {
        RetryAfterTransportFailure(item);
        return true;
    }
    switch (status) {
    // The item is kept and sent again after the pause; being forced, the retry uses up none of its
    // attempts.
    case PROCESSING:
        PauseForProcessing();
        RetryQueueItem(item, true);
        return true;
    case LIVE_REDIRECT_ERROR:
        // With a player the environment stays as it is and the retry counts, so repeated 421
        // answers come to an end. Without one, the client moves to the fallback environment.
        if (!m_authDetails.authPlayerId.empty()) {
            PauseForProcessing();
            RetryQueueItem(item, false);
            return true;
        } else {
            // The base URL changes before the retry, and the choice is stored so that the next
            // start begins there. If Fallback returns the current environment, moved is false and
            // the retry counts against MAX_RETRIES.
            const ServerEnviromentID next = ServerEnvironment::Fallback(m_currentEnviroment);
            const bool moved = next != m_currentEnviroment;
            SetEnvironment(next);
            ServerEnvironment::Store(next);
            UnPauseQueue();
            // At the last environment a further fallback changes nothing: the retries are counted then.
            RetryQueueItem(item, moved);
        }
        return true;
    case VERSION_ERROR:
        // Paused before the callers hear the error, so the pause already holds for requests they
        // queue in response. Unlike the 202 case, no timer is started here to lift it.
        PauseQueue();
        ShowForceUpgradePopup();
        QueueItemError(item, MakeError(status, ZVCore::Value("Update required")));
        return true;
    case MAINTENANCE_ERROR:
    case SOFT_SERVER_MAINTENANCE:
        // The item stays queued and the retry is forced, so a long outage cannot use up its
        // attempts.
        PauseQueue();
        RetryQueueItem(item, true);
        return true;
    case LOCKED:
        PauseQueue();
        QueueItemError(item, MakeError(status, ZVCore::Value("Player locked")));
        return true;
    default:
        return false;
    }
}

// The flag is set only once a popup really appeared; with no template set, or a failed show, the
// next 426 tries again.
void Server::ShowForceUpgradePopup() {
    if (m_forceUpgradeShown || !m_delegate) return;
    const eng::Template prefab = m_delegate->GetForceUpgradePopUp();
    if (!prefab.IsSet()) return;
    if (ZVCore::PopUpBase::ShowPopup<ZVCore::PopUpBase>(prefab, nullptr)) m_forceUpgradeShown = true;
}

// The body is not passed on: success delivers a null handler, and an error carries the code
// without a "status" member.
void Server::HandleRawAnswer(const std::shared_ptr<QueueItem>& item, std::int32_t status) {
    if (IsSuccessCode(status)) {
        item->status = QueueStatus::FINISHED;
        item->webRequest.reset();
        DeliverFinished(item, nullptr);
        return;
    }
    QueueItemError(item, MakeError(status, std::nullopt));
}

// The code inside the payload decides the outcome, not the HTTP status: HTTP 200 with an inner
// code of 409 ends as an error. Without both the "status" and "resources" tables, the error is
// built from the HTTP values instead.
void Server::HandleDecodedAnswer(const std::shared_ptr<QueueItem>& item, const ZVCore::Value& inner,
                                 std::int32_t status, const std::string& message) {
    const ZVCore::Hashtable* answer = inner.AsHashtable();
    const ZVCore::Hashtable* statusTable = answer ? answer->GetHashtable("status") : nullptr;
    const ZVCore::Hashtable* resources = answer ? answer->GetHashtable("resources") : nullptr;
    if (!statusTable || !resources) {
        QueueItemError(item, MakeError(status, ZVCore::Value(message)));
        return;
    }
    // Done before the code is judged, so failed answers correct the clock too. A positive offset
    // means the device clock is behind the backend.
    if (const ZVCore::Value* time = answer->Find("time"); time && time->IsNumber())
        m_lastServerTimeOffset = time->ToLong() - ZVCore::TimeUtils::GetEpochTimeMills();

    const std::int32_t code = statusTable->GetInt("code", NO_CODE_RETURNED);
    if (code != status)
        eng::Log(eng::LogLevel::Info, LOG_CATEGORY, LoggedRequest(*item) + " code " + std::to_string(code));
    if (IsSuccessCode(code)) {
        item->status = QueueStatus::FINISHED;
        item->webRequest.reset();
        // Only a true flag freezes; a false or odd value clears the freeze.
        const ZVCore::Hashtable* extraData = resources->GetHashtable("extra_data");
        const ZVCore::Value* freeze = extraData ? extraData->Find("freeze_requests") : nullptr;
        const bool frozen = freeze && freeze->ToBool(false);
        // Saved only when the flag changes, which spares a write on every successful answer.
        if (frozen != m_authDetails.freezeRequests) {
            m_authDetails.freezeRequests = frozen;
            m_authDetails.Save();
        }
        const Request& request = *item->request;
        if (frozen && !request.ignoreFrozenRequestsFlag) return;
        // Removed before the answer's resources go to the cache, so a record arriving under the
        // same id is not the one dropped.
        if (item->dependantObject) m_serverCache->RemoveObject(item->dependantObject->GetObjectID());
        std::shared_ptr<ResponseObjectHandler> handler =
            m_serverCache->CreateObjectHandler(*resources, *item);
        // The search runs before delivery, so callbacks get a handler that already includes its
        // results.
        if (handler && request.hitCacheSearch && request.hitCacheSearch->includeInServerResponse)
            handler->SearchCache(request.hitCacheSearch, request.helperCacheSearch);
        DeliverFinished(item, handler);
        // The backend answers again after a loss: whatever waits out a back-off need not wait any longer.
        if (m_transportLost) NetworkReturned();
        return;
    }

    const ZVCore::Value* statusMessage = statusTable->Find("message");
    // With no message the "status" member is still there but holds an empty value. The resources
    // are added so that callers can read the details of the failure.
    ZVCore::Hashtable error = MakeError(code, statusMessage ? *statusMessage : ZVCore::Value());
    error.Set("resources", *resources);
    // Code 0 reports nothing wrong, yet nothing came: the callers hear it rather than wait for ever.
    if (code == NOTHING) eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "answer with status code 0");
    QueueItemError(item, error);
}

} // namespace ZVServer::Server
