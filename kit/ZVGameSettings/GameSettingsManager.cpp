/*
 * Keeps the current settings document and refreshes it lazily. A read that finds it stale sends a
 * request and returns at once; the adapter later reports back through the success, cache or
 * failure callback, which share the request flag, the time of the last success and the
 * has-settings flag. A usable successful answer replaces the document, has the cache written and
 * raises the update event before the analytics event goes out. Initialise has to run before the
 * first read, since it creates the adapter and the starting document.
 */
#include "kit/ZVGameSettings/GameSettingsManager.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"
#include "kit/ZVGameSettings/GameSettingsReceivedSchema.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZVGameSettings {
namespace {

using Document = GameSettings::GameSettings;
using ZVServer::Server::ResponseObjectHandler;

constexpr std::string_view LOG_CATEGORY = "settings";

// The answer's settings document: a helper record of the document's class, else the "settings" hit.
// A document that cannot stand in for the last good one counts as none; keys of the wrong kind only
// keep their defaults.
std::shared_ptr<Document> TakeDocument(const std::shared_ptr<ResponseObjectHandler>& handler) {
    if (!handler) return nullptr;
    std::shared_ptr<Document> document = handler->GetHelperObject<Document>();
    if (!document) document = handler->GetHit<Document>(Document::OBJECT_ID);
    // The check covers both sources, so a malformed helper record is refused just like a malformed
    // hit.
    if (!document || !document->IsWellFormed()) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                 "the settings answer holds no usable document; the current one stays");
        return nullptr;
    }
    // Wrong-kind keys are only reported; the document is still returned and used.
    if (const std::vector<std::string> wrong = document->WrongKindKeys(); !wrong.empty()) {
        std::string keys;
        for (const std::string& key : wrong)
            keys += (keys.empty() ? "" : ", ") + key;
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                 "settings keys of the wrong kind keep their defaults: " + keys);
    }
    return document;
}

} // namespace

GameSettingsManager::GameSettingsManager() = default;

GameSettingsManager::~GameSettingsManager() {
    // Answers still queued find no adapter once m_server goes; the event must not find this manager.
    if (m_subscribed)
        ZVServer::Events::ServerEvents::NewPlayer.Unsubscribe(this, &GameSettingsManager::HandleNewPlayer);
}

void GameSettingsManager::Initialise(IDelegate* del) {
    Document::RegisterType();
    // Guards against a second Initialise, which would otherwise subscribe the handler twice.
    if (!m_subscribed) {
        ZVServer::Events::ServerEvents::NewPlayer.Subscribe(this, &GameSettingsManager::HandleNewPlayer);
        m_subscribed = true;
    }
    m_server = std::make_unique<ZVServer::Requests::GameSettingsServer>(this);
    // The delegate is asked once here and its pointer is not kept. A null delegate or a null
    // document ends in a default document, so readers need no null test.
    if (del) m_gameSettings = del->GetGameSettings();
    if (!m_gameSettings) m_gameSettings = std::make_shared<Document>();
}

std::shared_ptr<GameSettings::GameSettings> GameSettingsManager::GetGameSettings() {
    // The request goes out before the return below, so a cached answer delivered inside the send
    // is already the document this read hands back. While a request is out, reads just return the
    // current document.
    if (m_server && !m_requestSent && IsStale(ZVCore::TimeUtils::GetEpochTimeMills())) RequestGameSettings();
    return m_gameSettings;
}

// Leaves the document in place, so readers keep the old values until an answer replaces them. The
// zero time makes the next read stale, and the cleared flag makes its cache timeout 0.
void GameSettingsManager::InvalidateSettings() noexcept {
    m_lastGameSettingsRequestTime = 0;
    m_hasSettings = false;
}

bool GameSettingsManager::IsStale(std::int64_t now) const noexcept {
    // A clock set back before the last success counts as stale too, so settings cannot freeze.
    return m_lastGameSettingsRequestTime == 0 || now < m_lastGameSettingsRequestTime ||
           now - m_lastGameSettingsRequestTime > GAME_SETTINGS_REQUEST_DELAY;
}

void GameSettingsManager::RequestGameSettings() {
    // The 540000 ms cache time is shorter than the 600000 ms delay, so a cached answer as old as a
    // document that has just gone stale is not taken as fresh.
    const std::int32_t cacheTimeout = m_hasSettings ? GAME_SETTINGS_REQUEST_CACHE_TIME : 0;
    // Set first: a fresh cached answer comes back from inside the send.
    m_requestSent = true;
    // A request that could not be queued gets no callback, so the flag must be cleared here or no
    // later read would ask again.
    if (!SendGameSettingsRequest(cacheTimeout)) m_requestSent = false;
}

void GameSettingsManager::GetGameSettingsSuccess(const std::shared_ptr<ResponseObjectHandler>& handler) {
    m_requestSent = false;
    // An answer without a usable document waits the normal interval too, so a backend sending garbage
    // is not asked again at every read.
    m_lastGameSettingsRequestTime = ZVCore::TimeUtils::GetEpochTimeMills();
    std::shared_ptr<Document> document = TakeDocument(handler);
    if (!document) return;
    m_hasSettings = true;
    // Stored before the event is raised, so a subscriber that reads the settings gets the new
    // document. The flag and time set above keep that read from starting another request.
    m_gameSettings = std::move(document);
    WriteOutCache();
    GameSettingsEvents::SendGameSettingsUpdatedEvent();
    SendGameSettingsReceivedAnalyticEvent();
}

// Takes a cached document quietly: the request flag and the last success time stay as they are,
// and no event is raised. An unusable one changes nothing.
void GameSettingsManager::GetGameSettingsCache(const std::shared_ptr<ResponseObjectHandler>& handler) {
    std::shared_ptr<Document> document = TakeDocument(handler);
    if (!document) return;
    m_hasSettings = true;
    m_gameSettings = std::move(document);
}

// The last success time is not touched, so a document that was stale stays stale and the next read
// tries again without waiting.
void GameSettingsManager::GetGameSettingsFail() {
    m_requestSent = false;
}

void GameSettingsManager::DoOnApplicationPause(bool isPaused) {
    const std::int64_t now = ZVCore::TimeUtils::GetEpochTimeMills();
    if (isPaused) {
        m_lastPauseTime = now;
        m_paused = true;
        return;
    }
    // Each pause counts once, however many resumes follow it.
    if (m_paused && m_lastPauseTime >= 1)
        m_totalTimeInPause += std::max<std::int64_t>(now - m_lastPauseTime, 0);
    m_paused = false;
}

void GameSettingsManager::HandleNewPlayer(const std::shared_ptr<ZVServer::Requests::Player>& /*player*/) {
    // Must come before the request, which picks its cache timeout from the flag cleared here.
    // Unlike a read, this path does not test whether a request is already out.
    InvalidateSettings();
    if (m_server) RequestGameSettings();
}

void GameSettingsManager::SendGameSettingsReceivedAnalyticEvent() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    ZVCore::UseStatsManager* useStats = core ? core->GetUseStats() : nullptr;
    if (!useStats) return;
    // A missing source gives -1, which the test below treats like a wait that has not started, so
    // the duration stays 0.
    const std::int64_t loadingStart = m_loadingStartTime ? m_loadingStartTime() : -1;
    float duration = 0.0f;
    if (loadingStart >= 0) {
        // A start at 10000, an arrival at 18000 and 3000 ms in pause give 5000 ms. The clamp below
        // turns a negative result into 0.
        const std::int64_t elapsed =
            ZVCore::TimeUtils::GetEpochTimeMills() - loadingStart - m_totalTimeInPause;
        duration = static_cast<float>(std::max<std::int64_t>(elapsed, 0));
    }
    AddInstantEvent(std::make_shared<ZVAnalytics::Analytics::GameSettingsReceivedSchema>(
        duration, useStats->GetNumberOfBoots()));
}

// True means only that the request was handed to the adapter, not that an answer came.
bool GameSettingsManager::SendGameSettingsRequest(std::int32_t cacheTimeout) {
    if (!ZVCore::Umbrella::Server() || !m_server) return false;
    m_server->GetGameSettings(cacheTimeout);
    return true;
}

void GameSettingsManager::WriteOutCache() {
    if (ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server()) server->WriteOutCache();
}

void GameSettingsManager::AddInstantEvent(std::shared_ptr<ZVAnalytics::Analytics::ClosedSchema> schema) {
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::move(schema));
}

} // namespace ZVGameSettings
