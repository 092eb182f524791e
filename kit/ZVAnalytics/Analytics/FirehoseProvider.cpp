/*
 * Moves event tables from memory to disk pages and from there into one request body, with the page
 * list as the single source for every post. Logging an event feeds either the memory cache or the
 * disk directly, and a flush turns the cache into pages before PostPending sends them. The count
 * of pages in flight ties the rest together: it blocks a second post, tells the success callback
 * how many pages to remove, and goes back to zero on failure so the same pages can be sent again.
 * Callbacks and the retry routine hold only a weak handle to the provider.
 */
#include "kit/ZVAnalytics/Analytics/FirehoseProvider.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Device/VendorID.hpp"
#include "kit/ZVCore/Glue/SdkSettings.hpp"
#include "kit/ZVCore/Glue/SentrixManager.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVServer/Server/Request.hpp"

#include <stdexcept>

namespace ZVAnalytics::Analytics {

namespace P = AnalyticParameterTypes;

float FirehoseProvider::s_postTimeoutSeconds = FirehoseProvider::POST_TIMEOUT_SECONDS;

namespace {

constexpr std::string_view LOG_CATEGORY = "Analytics";

// Puts a changed time-out back to the default when the registry runs its hooks, since the value is
// static and outlives each provider.
const eng::ResetHookId RESET_HOOK = eng::StaticRegistry::Register("ZVAnalytics::FirehoseProvider", [] {
    FirehoseProvider::SetPostTimeoutSeconds(FirehoseProvider::POST_TIMEOUT_SECONDS);
});

// Gives null when the facade, the document or its firehose section is missing, so callers need
// just one check.
std::shared_ptr<ZVGameSettings::GameSettings::FirehoseSettings> Settings(bool& hasDocument) {
    ZVCore::Umbrella::GameSettingsAccess* access = ZVCore::Umbrella::GameSettings();
    const auto document = access ? access->GetGameSettings() : nullptr;
    hasDocument = document != nullptr;
    return document ? document->firehoseSettings : nullptr;
}

// Without a server facade the environment counts as not live, so nothing is posted on its account.
bool IsLive() {
    ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server();
    return server && server->GetIsLiveEnvironment();
}

// A key holding null counts as missing. FixUp stores such a null when network time is still
// unknown, and the event must then still read as lacking it.
bool HasNonNull(const ZVCore::Hashtable& table, std::string_view key) {
    const ZVCore::Value* value = table.Find(key);
    return value && !value->IsNull();
}

// Network time and player id for an event that was made without them.
void FixUp(ZVCore::Hashtable& table) {
    if (!HasNonNull(table, P::EventInfoCreatedNTP::Name())) {
        // The event's age is measured on the device clock alone and then taken off network time,
        // so a wrong device clock cancels out as long as it was not changed in between. Created at
        // 1000 with the device now at 61000 gives an age of 60000; with network time at 65000 the
        // event is stamped 5000.
        const std::int64_t elapsed =
            ZVCore::TimeUtils::GetEpochTimeMills() - table.GetLong(P::EventInfoCreated::Name());
        if (const std::optional<std::int64_t> network = ZVCore::TimeUtils::GetEpochTimeMillsNTP())
            table.Set(std::string(P::EventInfoCreatedNTP::Name()), ZVCore::Value(*network - elapsed));
        else
            table.Set(std::string(P::EventInfoCreatedNTP::Name()), ZVCore::Value());
    }
    const ZVCore::Value* player = table.Find(P::GamePlayerID::Name());
    if (!player || player->IsNull() || (player->IsString() && player->AsString()->empty())) {
        ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server();
        table.Set(std::string(P::GamePlayerID::Name()),
                  ZVCore::Value(server ? server->GetPlayerID() : std::string()));
    }
}

} // namespace

// The self handle is set before the body runs, because PostPending hands weak copies of it to its
// callbacks.
FirehoseProvider::FirehoseProvider() : m_self(std::make_shared<FirehoseProvider*>(this)) {
    if (m_localStorage.GetNumPages() > 0 && IsLive()) PostPending();
}

// The handle is dropped first, so a callback or retry that comes later fails to lock it and does
// not touch the destroyed provider.
FirehoseProvider::~FirehoseProvider() {
    m_self.reset();
    if (ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance()) helper->Stop(m_retry);
}

void FirehoseProvider::LogEventInternal(BaseSchema& schema) {
    CacheEvent(schema);
    TryFlushCacheOnNewEvents();
}

void FirehoseProvider::CacheEvent(BaseSchema& schema) {
    ZVCore::Hashtable table = schema.GetDataHastable();
    if (!HasNonNull(table, P::EventInfoCreatedNTP::Name())) {
        // Its network time is filled in when it is sent; until then it must not be lost.
        m_localStorage.SaveEvent(table);
        return;
    }
    m_eventCache.push_back(std::move(table));
}

// With no settings each cached event is flushed at once, and so it is with a count of zero or
// less. With a count of 10 the tenth cached event triggers the flush; events that went straight to
// disk are not counted. During a suspend this path does nothing, and the cache waits for an
// explicit flush.
void FirehoseProvider::TryFlushCacheOnNewEvents() {
    if (m_suspendHasBegun) return;
    bool hasDocument = false;
    const auto settings = Settings(hasDocument);
    if (!settings || m_eventCache.size() >= static_cast<std::size_t>(std::max(0, settings->countToSend)))
        FlushCache();
}

void FirehoseProvider::FlushCache() {
    if (m_eventCache.empty()) return;
    if (IsLive()) SendEventsToHTTP();
    // Outside the live environment the events in memory are not kept.
    m_eventCache.clear();
}

void FirehoseProvider::SendEventsToHTTP() {
    m_localStorage.SaveEvent(m_eventCache);
    m_eventCache.clear();
    // While a post is on its way the new pages wait for it; the frame's end commits them meanwhile.
    PostPending();
}

std::string FirehoseProvider::CollectorURL() {
    bool hasDocument = false;
    const auto settings = Settings(hasDocument);
    if (IsLive() && settings && settings->apiEndPoint && !settings->apiEndPoint->empty())
        return *settings->apiEndPoint;
    return ZVCore::SdkSettings::Get(ZVCore::SdkSettings::ANALYTICS_FALLBACK_COLLECTOR_URL);
}

// Objects are joined with no separator, and a table that cannot be encoded adds nothing.
std::string FirehoseProvider::BodyOf(const std::vector<ZVCore::Hashtable>& tables) {
    std::string body;
    for (const ZVCore::Hashtable& table : tables)
        if (std::optional<std::string> json = ZVCore::JsonSerializer::JsonEncode(ZVCore::Value(table)))
            body += *json;
    return body;
}

// Joins the first count pages in order, doing as little work per page as its fix-up kind allows:
// unchanged text, a spliced-in player id, or a full decode, FixUp and encode. The stored pages
// stay as they are, so a later retry works out the missing values afresh.
std::string FirehoseProvider::BuildBody(std::size_t count) const {
    using FixUpKind = AnalyticProviderLocalStorage::FixUp;
    const std::deque<AnalyticProviderLocalStorage::Page>& pages = m_localStorage.Pages();
    ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server();
    const std::string player = server ? server->GetPlayerID() : std::string();
    // The member a page without a player id gets, written as the kit's writer would.
    const std::optional<std::string> playerJson = ZVCore::JsonSerializer::JsonEncode(ZVCore::Value(player));
    std::string body;
    std::size_t size = 0;
    for (std::size_t index = 0; index < count; ++index)
        size += pages[index].json.size() + 32;
    body.reserve(size);
    for (std::size_t index = 0; index < count; ++index) {
        const AnalyticProviderLocalStorage::Page& page = pages[index];
        if (page.fixUp == FixUpKind::None) {
            body += page.json;
            continue;
        }
        // Pages are JSON objects (written here, or checked when read back), so they end in "}".
        if (page.fixUp == FixUpKind::AddPlayer && playerJson && page.json.size() > 2 &&
            page.json.back() == '}') {
            // Cuts the closing brace and appends one more member, so {"a":1} becomes {"a":1,
            // "key":"value"}. The length test above keeps "{}" out, where the leading comma would
            // make broken JSON; such a page takes the decode path below.
            body.append(page.json, 0, page.json.size() - 1);
            body += ", \"";
            body += P::GamePlayerID::Name();
            body += "\":";
            body += *playerJson;
            body += '}';
            continue;
        }
        ZVCore::Value decoded = ZVCore::JsonSerializer::JsonDecode(page.json);
        ZVCore::Hashtable* table = decoded.AsHashtable();
        if (!table) continue;
        FixUp(*table);
        if (std::optional<std::string> json = ZVCore::JsonSerializer::JsonEncode(decoded)) body += *json;
    }
    return body;
}

void FirehoseProvider::PostPending() {
    // This guard makes the method cheap to call from every trigger: start-up, flush, success and
    // retry.
    if (m_pagesInFlight > 0 || m_localStorage.GetNumPages() == 0) return;
    ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server();
    if (!server) return;
    // Fixed once here, so that the body, the in-flight count and the later removal all speak of
    // the same pages even if more are saved meanwhile.
    const std::size_t count = m_localStorage.Pages().size();
    auto request = std::make_shared<ZVServer::Server::Request>();
    request->method = "POST";
    request->urlOverride = CollectorURL();
    request->requestData.argsString = BuildBody(count);
    request->forceDoRequest = true;
    request->ignoreFrozenRequestsFlag = true;
    // The pages are this post's copy on disk: the queue must not keep a second one.
    request->retryRequestFromDisk = false;
    request->saveRequestOnExit = true;
    // On disk before anything leaves: a process that dies from here on loses none of them.
    AnalyticProviderLocalStorage::Persist();
    // Set before the request is queued, because a refusal can run the error callback inside
    // AddRequest, and that callback must be the last to write the count.
    m_pagesInFlight = count;
    const Self self = m_self;
    const std::string key = server->AddRequest(
        request, "",
        [self](const ZVCore::Hashtable& error) {
            if (const auto alive = self.lock()) (**alive).EventErrorCallback(error);
        },
        [self](const auto&) {
            if (const auto alive = self.lock()) (**alive).EventSuccessCallback();
        },
        nullptr, 0, s_postTimeoutSeconds);
    // Refused at once (its error callback has run): nothing is on its way.
    if (key.empty() && m_pagesInFlight == count) m_pagesInFlight = 0;
}

// Removes just the pages the post carried. If 3 were sent and 2 more were saved meanwhile, those 2
// remain and go out in the next post.
void FirehoseProvider::EventSuccessCallback() {
    m_localStorage.RemoveFirst(m_pagesInFlight);
    m_pagesInFlight = 0;
    AnalyticProviderLocalStorage::Persist();
    // Events that came to disk while the post was on its way follow now.
    PostPending();
}

// The pages stay stored and the count is cleared, so any later flush may post them even before the
// retry fires.
void FirehoseProvider::EventErrorCallback(const ZVCore::Hashtable& error) {
    m_pagesInFlight = 0;
    eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "EventErrorCallback");
    const ZVCore::Value* code = error.Find("code");
    // A status of -2 stands for an error table without a code.
    const std::int32_t status = code ? code->ToInt(-2) : -2;
    ZVCore::SentrixManager::LogMessage("EventErrorCallback statusCode: " + std::to_string(status) +
                                       ", vendorID: " + ZVCore::VendorID::get());
    ZVCore::SentrixManager::LogException(std::runtime_error("EventErrorCallback"));
    // At most one retry waits at a time. Without a coroutine helper none is scheduled, and the
    // pages wait for the next trigger.
    if (m_retryScheduled) return;
    ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance();
    if (!helper) return;
    m_retryScheduled = true;
    m_retry = helper->Run(RetryRoutine(m_self));
}

// Takes the weak handle by value so that the suspended routine owns its copy, and locks it only
// after the wait, so waiting does not keep the handle alive.
eng::Routine FirehoseProvider::RetryRoutine(Self self) {
    eng::WaitRealSeconds wait(RETRY_SECONDS);
    co_await wait;
    const auto alive = self.lock();
    if (!alive) co_return;
    FirehoseProvider& provider = **alive;
    // Cleared before posting, so that a post failing at once can schedule the next retry.
    provider.m_retryScheduled = false;
    if (IsLive()) provider.PostPending();
}

} // namespace ZVAnalytics::Analytics
