/*
 * Asks the backend for ads and sorts each answer into one CrossPromotionLocation per location
 * name. Initialise sends the first request and reads the download time limit from the settings; a
 * new player sends another request. Both answer callbacks of the delegate take the same path: old
 * ads are cleared, new ones are placed in answer order, then the cache and the locations that
 * received ads are initialised. Callers look a location up by name and ask it whether it may show.
 */
#include "kit/ZVCrossPromotion/CrossPromotionManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameSettings/GameSettings/CrossPromotionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include <algorithm>
#include <vector>

namespace ZVCrossPromotion {

using ZVServer::Requests::CrossPromotionAd;
using ZVServer::Requests::CrossPromotionLocationInfo;

std::int64_t CrossPromotionManager::s_maxWaitTime = 0;

namespace {
// The wait time is static and outlives any one manager, so the registered hook puts it back to 0.
const eng::ResetHookId s_resetHook = eng::StaticRegistry::Register(
    "ZVCrossPromotion::CrossPromotionManager", [] { CrossPromotionManager::ResetMaxWaitTime(); });
} // namespace

CrossPromotionManager::CrossPromotionManager() = default;

CrossPromotionManager::~CrossPromotionManager() {
    // The event refers to this object, so the subscription must end with it.
    if (m_subscribed)
        ZVServer::Events::ServerEvents::NewPlayer.Unsubscribe(this, &CrossPromotionManager::HandleNewPlayer);
}

void CrossPromotionManager::Initialise() {
    // A repeated call does not subscribe again, but it does build a new server object and send a
    // new request.
    if (!m_subscribed) {
        m_subscribed = true;
        ZVServer::Events::ServerEvents::NewPlayer.Subscribe(this, &CrossPromotionManager::HandleNewPlayer);
    }
    m_server = std::make_unique<ZVServer::Requests::CrossPromotionServer>(this);
    m_server->GetCrossPromotion(0);
    if (ZVCore::Umbrella::GameSettingsAccess* access = ZVCore::Umbrella::GameSettings())
        if (const auto settings = access->GetGameSettings(); settings && settings->crossPromotionSettings) {
            // The setting is in milliseconds and the division drops the remainder: 5500 gives a
            // wait of 5 seconds, while the cache below gets the full 5500.
            s_maxWaitTime = settings->crossPromotionSettings->maxAdDownloadTime / 1000;
            m_cache.SetDownloadTimeoutMs(settings->crossPromotionSettings->maxAdDownloadTime);
        }
}

void CrossPromotionManager::HandleNewPlayer(const std::shared_ptr<ZVServer::Requests::Player>& /*player*/) {
    if (m_server) m_server->GetCrossPromotion(0);
}

void CrossPromotionManager::GetCrossPromotionSuccess(const ZVServer::Requests::ResponseHandlerPtr& handler) {
    HandleCrossPromotionResponse(handler);
}

void CrossPromotionManager::GetCrossPromotionCache(const ZVServer::Requests::ResponseHandlerPtr& handler) {
    HandleCrossPromotionResponse(handler);
}

void CrossPromotionManager::HandleCrossPromotionResponse(
    const ZVServer::Requests::ResponseHandlerPtr& handler) {
    if (!handler) return;
    // Locations are emptied, not removed, so pointers handed out by GetLocationSettings stay valid
    // after a new answer.
    for (auto& [name, location] : m_locationInfo)
        location->ClearAds();
    std::vector<std::string> noted;
    for (const std::string& id : handler->GetOrder()) {
        const auto ad = handler->GetHit<CrossPromotionAd>(id);
        if (!ad) continue;
        const auto info = handler->GetHelperObject<CrossPromotionLocationInfo>(ad->locationId);
        if (!info) {
            // An ad without its location cannot be placed anywhere.
            eng::Log(eng::LogLevel::Warning, "crosspromotion",
                     "an ad names a location the answer does not carry");
            continue;
        }
        auto& location = m_locationInfo[info->name];
        if (location)
            location->AddAd(ad);
        else
            location = std::make_unique<CrossPromotionLocation>(info->name, info, std::vector{ad}, &m_cache);
        // A name is noted once however many ads it has: ads for Ambient, Banner, Ambient note two
        // names, so each location is initialised once, after its whole list is in place.
        if (std::find(noted.begin(), noted.end(), info->name) == noted.end()) noted.push_back(info->name);
    }
    m_cache.Init();
    for (const std::string& name : noted)
        m_locationInfo[name]->Init();
}

CrossPromotionLocation* CrossPromotionManager::GetLocationSettings(const std::string& location) {
    const auto found = m_locationInfo.find(location);
    return found == m_locationInfo.end() ? nullptr : found->second.get();
}

bool CrossPromotionManager::CanShowCrossPromotionAtLocation(const std::string& location) {
    CrossPromotionLocation* found = GetLocationSettings(location);
    return found && found->CanShow();
}

} // namespace ZVCrossPromotion
