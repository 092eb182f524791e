/*
 * Starts the SDK's ad-quality part when the settings enable it and a player is known. The
 * constructor either calls Initialize at once or leaves that to the new-player event, and the
 * destructor removes the subscription.
 */
#include "kit/ZVAds/Orvanta/OVQualityManager.hpp"

#include "engine/sdk/MediationSdk.hpp"
#include "kit/ZVAds/AdsSettings.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"

#include <utility>

namespace ZVAds::Orvanta {

using ZVCore::Umbrella;

OVQualityManager::OVQualityManager(std::optional<std::string> appKey) : m_appKey(std::move(appKey)) {
    const auto settings = CurrentGameSettings();
    // Read once at construction; a missing settings level counts as off.
    m_adQualityEnabled = settings && settings->adSettingsOrvanta && settings->adSettingsOrvanta->adQuality;
    if (!m_adQualityEnabled) return;
    Umbrella::ServerAccess* server = Umbrella::Server();
    if (server && server->GetHasAuthPlayer()) {
        Initialize();
        return;
    }
    // The handler captures `this`, so the token is kept for the destructor, and m_subscribed tells
    // whether it holds a real subscription.
    m_newPlayerToken = ZVServer::Events::ServerEvents::NewPlayer.Subscribe(
        [this](const std::shared_ptr<ZVServer::Requests::Player>&) { Initialize(); });
    m_subscribed = true;
}

OVQualityManager::~OVQualityManager() {
    if (m_subscribed) ZVServer::Events::ServerEvents::NewPlayer.Unsubscribe(m_newPlayerToken);
}

void OVQualityManager::Initialize() {
    Umbrella::ServerAccess* server = Umbrella::Server();
    eng::sdk::MediationAdQualityConfig config;
    config.logLevel = "info";
    config.testMode = false;
    // The player id is read at call time, after the player exists; without a server it is empty.
    config.userId = server ? server->GetPlayerID() : std::string();
    eng::sdk::MediationSdk::AdQualityInitialise(m_appKey, config);
}

void OVQualityManager::SetConsent(bool consent) {
    // Consent given while the feature is off is dropped, not stored.
    if (m_adQualityEnabled) eng::sdk::MediationSdk::AdQualitySetUserConsent(consent);
}

} // namespace ZVAds::Orvanta
