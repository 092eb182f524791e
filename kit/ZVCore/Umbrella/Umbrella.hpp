// The service facade: one access object per service area, registered at start-up and read through the
// static getters (null until registered). Areas above the core implement their abstract access in their
// own library, with its Initialise...Umbrella. Main thread only; needs eng_events (reset).
#pragma once

#include <memory>

namespace ZVCore {
class SaveDataManager;
class EventsQueue;
class UseStatsManager;
class DeviceSettingsManager;
class LocalPushNotificationManager;
class CoreUI;
class ZVInputController;
class NetworkSettingsManager;
class ZVIDFAManager;
class WebResourcesManager;
} // namespace ZVCore
namespace ZVGameCore {
class ZVLoadManager;
class ProgressManager;
class BaseBank;
} // namespace ZVGameCore
namespace ZVServer::Server {
class Server;
}
namespace ZVServer::ClientAB {
class ClientABTestSystem;
}
namespace ZVServer::Player {
class PlayerHandler;
}
namespace ZVGameSettings {
class GameSettingsManager;
}
namespace ZVAnalytics::Analytics {
class AnalyticsManager;
}
namespace ZVGDPR {
class GDPRManager;
}
namespace ZVAttribution {
class AttributionManager;
}
namespace ZVLocalisation::Localisation {
class TextManager;
}
namespace ZVAds {
class AdsManager;
}
namespace ZVCrossPromotion {
class CrossPromotionManager;
class CrossPromotionDisplay;
} // namespace ZVCrossPromotion
namespace ZVMarket {
class MarketManager;
}
namespace ZVRating {
class RatingsManager;
}
namespace ZVAudio {
class AudioManager;
}
namespace ZVHaptics::Haptics {
class HapticsManager;
}

namespace ZVCore {

class Umbrella {
public:
    // Concrete: every manager it reaches lives in the core.
    class CoreAccess;
    // Abstract: implemented by the area's own library.
    class AdsAccess;
    class AnalyticsAccess;
    class AttributionAccess;
    class AudioAccess;
    class CrossPromotionAccess;
    class GameCoreAccess;
    class GameSettingsAccess;
    class GDPRAccess;
    class HapticsAccess;
    class LocalisationAccess;
    class MarketAccess;
    class RatingAccess;
    class ServerAccess;

    ~Umbrella();
    Umbrella(const Umbrella&) = delete;
    Umbrella& operator=(const Umbrella&) = delete;

    // The one facade, made empty on first use.
    [[nodiscard]] static Umbrella& Instance();

    [[nodiscard]] static AdsAccess* Ads();
    [[nodiscard]] static AnalyticsAccess* Analytics();
    [[nodiscard]] static AttributionAccess* Attribution();
    [[nodiscard]] static AudioAccess* Audio();
    [[nodiscard]] static CoreAccess* Core();
    [[nodiscard]] static CrossPromotionAccess* CrossPromotion();
    [[nodiscard]] static GameCoreAccess* GameCore();
    [[nodiscard]] static GameSettingsAccess* GameSettings();
    [[nodiscard]] static GDPRAccess* GDPR();
    [[nodiscard]] static HapticsAccess* Haptics();
    [[nodiscard]] static LocalisationAccess* Localisation();
    [[nodiscard]] static MarketAccess* Market();
    [[nodiscard]] static RatingAccess* Rating();
    [[nodiscard]] static ServerAccess* Server();

    // Registration. Each builds its area's access object only when the facade has none for that area
    // yet: a second call changes nothing. Managers are not owned; they live for the whole process.
    static void InitialiseCoreUmbrella(SaveDataManager* saveDataManager, EventsQueue* eventsQueue,
                                       UseStatsManager* useStatsManager,
                                       DeviceSettingsManager* deviceSettingsManager,
                                       LocalPushNotificationManager* localPushNotificationManager,
                                       CoreUI* coreUI, NetworkSettingsManager* networkSettingsManager,
                                       WebResourcesManager* webResourcesManager,
                                       ZVInputController* inputController, ZVIDFAManager* idfaManager);
    // Defined in kit/ZVGameCore (its access also makes the survey manager).
    static void InitialiseGameCoreUmbrella(ZVGameCore::ZVLoadManager* loadManager,
                                           ZVGameCore::ProgressManager* progressManager,
                                           ZVGameCore::BaseBank* bank);
    // Defined in kit/ZVServer.
    static void InitialiseServerUmbrella(ZVServer::Server::Server* server,
                                         ZVServer::ClientAB::ClientABTestSystem* clientABTestSystem,
                                         ZVServer::Player::PlayerHandler* playerHandler);
    // Defined in kit/ZVGameSettings.
    static void InitialiseGameSettingsUmbrella(ZVGameSettings::GameSettingsManager* gameSettingsManager);
    // Defined in kit/ZVAnalytics.
    static void InitialiseAnalyticsUmbrella(ZVAnalytics::Analytics::AnalyticsManager* analyticsManager);
    // Defined in kit/ZVGDPR.
    static void InitialiseGDPRUmbrella(ZVGDPR::GDPRManager* gdprManager);
    // Defined in kit/ZVAttribution.
    static void InitialiseAttributionUmbrella(ZVAttribution::AttributionManager* attributionManager);
    // Defined in kit/ZVLocalisation.
    static void InitialiseLocalisationUmbrella(ZVLocalisation::Localisation::TextManager* textManager);
    // Defined in kit/ZVAds.
    static void InitialiseAdsUmbrella(ZVAds::AdsManager* adsManager);
    // Defined in kit/ZVCrossPromotion.
    static void
    InitialiseCrossPromotionUmbrella(ZVCrossPromotion::CrossPromotionManager* crossPromotionManager,
                                     ZVCrossPromotion::CrossPromotionDisplay* crossPromotionDisplay);
    // Defined in kit/ZVMarket.
    static void InitialiseMarketUmbrella(ZVMarket::MarketManager* marketManager);
    // Defined in kit/ZVRating.
    static void InitialiseRatingUmbrella(ZVRating::RatingsManager* ratingsManager);
    // Defined in kit/ZVAudio.
    static void InitialiseAudioUmbrella(ZVAudio::AudioManager* audioManager);
    // Defined in kit/ZVHaptics.
    static void InitialiseHapticsUmbrella(ZVHaptics::Haptics::HapticsManager* hapticsManager);

private:
    Umbrella();

    static std::unique_ptr<Umbrella> s_instance;

    std::unique_ptr<AdsAccess> m_adsAccess;
    std::unique_ptr<AnalyticsAccess> m_analyticsAccess;
    std::unique_ptr<AttributionAccess> m_attributionAccess;
    std::unique_ptr<AudioAccess> m_audioAccess;
    std::unique_ptr<CoreAccess> m_coreAccess;
    std::unique_ptr<CrossPromotionAccess> m_crossPromotionAccess;
    std::unique_ptr<GameCoreAccess> m_gameCoreAccess;
    std::unique_ptr<GameSettingsAccess> m_gameSettingsAccess;
    std::unique_ptr<GDPRAccess> m_gdprAccess;
    std::unique_ptr<HapticsAccess> m_hapticsAccess;
    std::unique_ptr<LocalisationAccess> m_localisationAccess;
    std::unique_ptr<MarketAccess> m_marketAccess;
    std::unique_ptr<RatingAccess> m_ratingAccess;
    std::unique_ptr<ServerAccess> m_serverAccess;
};

} // namespace ZVCore
