/*
 * Creates the facade on demand and hands out what it holds. The getters and the core registration
 * all go through Instance(), so whichever runs first creates it, and a getter called before its
 * area is registered finds a null slot rather than a missing facade. The access headers are
 * included because creating and deleting the access objects needs their full types.
 */
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/AttributionAccess.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/CrossPromotionAccess.hpp"
#include "kit/ZVCore/Umbrella/GDPRAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"
#include "kit/ZVCore/Umbrella/MarketAccess.hpp"
#include "kit/ZVCore/Umbrella/RatingAccess.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"

namespace ZVCore {

// Owns the facade and, through its members, the access objects. The reset hook empties it and the
// next Instance() call builds a new facade with nothing registered, so a pointer taken from a
// getter must not be kept across a reset.
std::unique_ptr<Umbrella> Umbrella::s_instance;

Umbrella::Umbrella() = default;
// Defined here, not in the header, because unique_ptr can delete an access object only where its
// class is complete; the header merely declares those classes.
Umbrella::~Umbrella() = default;

Umbrella& Umbrella::Instance() {
    if (!s_instance) {
        // std::make_unique cannot reach the private constructor, hence the plain new.
        s_instance = std::unique_ptr<Umbrella>(new Umbrella());
        // Tests start from an empty facade; registering by name keeps this to one hook.
        eng::StaticRegistry::Register("ZVCore::Umbrella", [] { s_instance.reset(); });
    }
    return *s_instance;
}

// Like the other getters, this lends a pointer that the facade still owns; callers test it for
// null and never delete it.
Umbrella::AdsAccess* Umbrella::Ads() {
    return Instance().m_adsAccess.get();
}
Umbrella::AnalyticsAccess* Umbrella::Analytics() {
    return Instance().m_analyticsAccess.get();
}
Umbrella::AttributionAccess* Umbrella::Attribution() {
    return Instance().m_attributionAccess.get();
}
Umbrella::AudioAccess* Umbrella::Audio() {
    return Instance().m_audioAccess.get();
}
Umbrella::CoreAccess* Umbrella::Core() {
    return Instance().m_coreAccess.get();
}
Umbrella::CrossPromotionAccess* Umbrella::CrossPromotion() {
    return Instance().m_crossPromotionAccess.get();
}
Umbrella::GameCoreAccess* Umbrella::GameCore() {
    return Instance().m_gameCoreAccess.get();
}
Umbrella::GameSettingsAccess* Umbrella::GameSettings() {
    return Instance().m_gameSettingsAccess.get();
}
Umbrella::GDPRAccess* Umbrella::GDPR() {
    return Instance().m_gdprAccess.get();
}
Umbrella::HapticsAccess* Umbrella::Haptics() {
    return Instance().m_hapticsAccess.get();
}
Umbrella::LocalisationAccess* Umbrella::Localisation() {
    return Instance().m_localisationAccess.get();
}
Umbrella::MarketAccess* Umbrella::Market() {
    return Instance().m_marketAccess.get();
}
Umbrella::RatingAccess* Umbrella::Rating() {
    return Instance().m_ratingAccess.get();
}
Umbrella::ServerAccess* Umbrella::Server() {
    return Instance().m_serverAccess.get();
}

void Umbrella::InitialiseCoreUmbrella(SaveDataManager* saveDataManager, EventsQueue* eventsQueue,
                                      UseStatsManager* useStatsManager,
                                      DeviceSettingsManager* deviceSettingsManager,
                                      LocalPushNotificationManager* localPushNotificationManager,
                                      CoreUI* coreUI, NetworkSettingsManager* networkSettingsManager,
                                      WebResourcesManager* webResourcesManager,
                                      ZVInputController* inputController, ZVIDFAManager* idfaManager) {
    Umbrella& umbrella = Instance();
    // The first registration wins: later managers are ignored, even if they differ, until a reset
    // empties the facade.
    if (umbrella.m_coreAccess) return;
    umbrella.m_coreAccess = std::make_unique<CoreAccess>(
        saveDataManager, eventsQueue, useStatsManager, deviceSettingsManager, localPushNotificationManager,
        coreUI, networkSettingsManager, webResourcesManager, inputController, idfaManager);
}

} // namespace ZVCore
