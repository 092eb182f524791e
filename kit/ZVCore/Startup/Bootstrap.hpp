// The start-up component: the one persistent instance that builds every kit module in a fixed order,
// registers them with the facade, and afterwards fans focus (as pause) and quit out to them. Needs every
// kit namespace and eng_core, eng_scenes, eng_storage.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/StaticRegistry.hpp"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ZVCore {
class AppDelegateLoudspeaker;
class CircletManager;
class CoreInputInterface;
class CoreUI;
class CoreUIInterface;
class DeviceSettingsManager;
class EventsQueue;
class GeoviaManager;
class LocalPushNotificationManager;
class NTPServerTimeManager;
class NetworkSettingsManager;
class SaveDataInterface;
class SaveDataManager;
class SentrixManager;
class SplashScreenInterface;
class UseStatsManager;
class WebResourcesManager;
class ZVIDFAManager;
class ZVInputController;
} // namespace ZVCore
namespace ZVGameCore {
class BaseBank;
class GameCoreInterface;
class ProgressManager;
class ZVLoadManager;
} // namespace ZVGameCore
namespace ZVServer {
class ServerInterface;
}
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
namespace ZVGameSettings::Interface {
class GameSettingsInterface;
}
namespace ZVAnalytics::Analytics {
class AnalyticsManager;
}
namespace ZVGDPR {
class GDPRInterface;
class GDPRManager;
} // namespace ZVGDPR
namespace ZVAttribution {
class AttributionManager;
}
namespace ZVLocalisation::Localisation {
class TextManager;
}
namespace ZVAds {
class AdsInterface;
class AdsManager;
} // namespace ZVAds
namespace ZVXPromo {
class XPromoManager;
}
namespace ZVCrossPromotion {
class CrossPromotionDisplay;
class CrossPromotionInterface;
class CrossPromotionManager;
} // namespace ZVCrossPromotion
namespace ZVMarket {
class MarketInterface;
class MarketManager;
} // namespace ZVMarket
namespace ZVRating {
class RatingInterface;
class RatingsManager;
} // namespace ZVRating
namespace ZVAudio {
class AudioManager;
}
namespace ZVAudio::Interface {
class AudioInterface;
}
namespace ZVHaptics::Haptics {
class HapticsManager;
}

namespace ZVCore {

class Bootstrap : public eng::Component {
public:
    static constexpr std::string_view LOG_CATEGORY = "startup";
    static constexpr std::string_view PERMISSIONS_ASKED_KEY = "permissions_asked";
    static constexpr std::string_view STORAGE_PERMISSION = "android.permission.WRITE_EXTERNAL_STORAGE";

    Bootstrap();
    ~Bootstrap() override;

    // Editor-set: the interface components that configure the modules. Only the game-core one is
    // required; the others may be left empty.
    eng::Handle<CoreUIInterface> m_coreUIInterface;
    eng::Handle<CoreInputInterface> m_inputInterface;
    eng::Handle<ZVServer::ServerInterface> m_serverInterface;
    eng::Handle<SaveDataInterface> m_saveDataInterface;
    eng::Handle<ZVAds::AdsInterface> m_adsInterface;
    eng::Handle<ZVAudio::Interface::AudioInterface> m_audioInterface;
    eng::Handle<ZVGDPR::GDPRInterface> m_gdprInterface;
    eng::Handle<ZVGameSettings::Interface::GameSettingsInterface> m_gameSettingsInterface;
    eng::Handle<ZVRating::RatingInterface> m_ratingInterface;
    eng::Handle<ZVMarket::MarketInterface> m_marketInterface;
    eng::Handle<ZVCrossPromotion::CrossPromotionInterface> m_crossPromotionInterface;
    eng::Handle<ZVGameCore::GameCoreInterface> m_gameCoreInterface;
    // Taken from this component's own object at start-up, whatever was set here.
    eng::Handle<SplashScreenInterface> m_splashInterface;
    // Activated in list order as the last start-up step.
    std::vector<eng::Handle<eng::Object>> m_sceneExecutionOrder;

    // The registered instance; empty before the first one was created (or once it is gone).
    [[nodiscard]] static Bootstrap* Instance() noexcept { return s_instance.Get(); }

    // The pause fan-out (focus loss counts as pause).
    void ApplicationPause(bool paused);
    // The OS memory warning: asks the engine to release what nothing references.
    void HandleRecievedMemoryWarning();

    // The modules, for the game's debugging screens and for tests; null where a step did not make one.
    [[nodiscard]] SaveDataManager* GetSaveDataManager() const noexcept { return m_saveDataManager.get(); }
    [[nodiscard]] UseStatsManager* GetUseStatsManager() const noexcept { return m_useStatsManager.get(); }
    [[nodiscard]] EventsQueue* GetEventsQueue() const noexcept { return m_eventsQueue.get(); }
    [[nodiscard]] DeviceSettingsManager* GetDeviceSettingsManager() const noexcept;
    [[nodiscard]] AppDelegateLoudspeaker* GetAppDelegateLoudspeaker() const noexcept;
    [[nodiscard]] ZVAds::AdsManager* GetAdsManager() const noexcept;
    [[nodiscard]] ZVGameCore::BaseBank* GetBank() const noexcept { return m_baseBank.get(); }

protected:
    // Single-instance rule, then the start-up sequence.
    void OnCreate() override;
    // Boot interstitial and the once-per-install storage permission.
    void OnFirstFrame() override;
    void OnFocus(bool focused) override;
    // The quit fan-out. The engine's pause callback is not listened to: focus is.
    void OnQuit() override;
    void OnDestroy() override;

private:
    void AwakeOnce();
    void InitNTPTime();
    void InitGeovia();
    void InitDebugger();
    void InitCore();
    void InitEventsQueue();
    void InitSaveData();
    void InitAppDelegateLoudspeaker();
    void InitDeviceSettingsManager();
    void InitCoreUI();
    void InitInput();
    void InitNetworkManager();
    void InitIDFAManager();
    void InitWebResourcesManager();
    void InitLocalPushNotificationManager();
    void InitGameCore();
    void InitServer();
    void InitGameSettings();
    void InitAnalytics();
    void InitGDPR();
    void InitAttribution();
    void InitLocalisation();
    void InitLocalPushNotification();
    void InitSplash();
    void InitAds();
    void InitCrossPromotion();
    void InitMarket();
    void InitRating();
    void InitAudio();
    void InitHaptics();
    void InitCirclet();
    void InitSentrix();
    void SetCrossLinks();
    // The areas above the SDK glue tell it of ads, levels, the player and settings through SdkFeeds.
    void ForwardSdkFeeds();
    void InitSceneExecutionOrder();

    void AskAndroidPermissions();
    void ApplicationQuit();

    // A new persistent object under the same parent as this component's object.
    [[nodiscard]] eng::Object& CreatePersistentSibling(const char* name) const;

    static eng::Handle<Bootstrap> s_instance;
    static const eng::ResetHookId s_resetHook;

    bool m_isInstance = false;
    std::vector<std::function<void()>> m_feedUnsubscribes;
    int m_memoryWarningSubscriptions = 0;

    // Declared in creation order, so they go in the reverse one.
    std::unique_ptr<NTPServerTimeManager> m_ntpServerTimeManager;
    std::unique_ptr<GeoviaManager> m_geoviaManager;
    std::unique_ptr<EventsQueue> m_eventsQueue;
    std::unique_ptr<SaveDataManager> m_saveDataManager;
    std::unique_ptr<UseStatsManager> m_useStatsManager;
    eng::Handle<AppDelegateLoudspeaker> m_appDelegateLoudspeaker;
    eng::Handle<DeviceSettingsManager> m_deviceSettingsManager;
    std::unique_ptr<CoreUI> m_coreUI;
    eng::Handle<ZVInputController> m_inputController;
    std::unique_ptr<NetworkSettingsManager> m_networkSettingsManager;
    std::unique_ptr<ZVIDFAManager> m_idfaManager;
    std::unique_ptr<WebResourcesManager> m_webResourcesManager;
    std::unique_ptr<LocalPushNotificationManager> m_localPushNotificationManager;
    std::unique_ptr<ZVGameCore::ZVLoadManager> m_loadManager;
    std::unique_ptr<ZVGameCore::ProgressManager> m_progressManager;
    std::unique_ptr<ZVGameCore::BaseBank> m_baseBank;
    std::unique_ptr<ZVServer::ClientAB::ClientABTestSystem> m_clientABTestSystem;
    std::unique_ptr<ZVServer::Server::Server> m_server;
    std::unique_ptr<ZVServer::Player::PlayerHandler> m_playerHandler;
    std::unique_ptr<ZVGameSettings::GameSettingsManager> m_gameSettingsManager;
    std::unique_ptr<ZVAnalytics::Analytics::AnalyticsManager> m_analyticsManager;
    std::unique_ptr<ZVGDPR::GDPRManager> m_gdprManager;
    std::unique_ptr<ZVAttribution::AttributionManager> m_attributionManager;
    std::unique_ptr<ZVLocalisation::Localisation::TextManager> m_textManager;
    eng::Handle<ZVAds::AdsManager> m_adsManager;
    std::unique_ptr<ZVXPromo::XPromoManager> m_xPromoManager;
    std::unique_ptr<ZVCrossPromotion::CrossPromotionManager> m_crossPromotionManager;
    std::unique_ptr<ZVCrossPromotion::CrossPromotionDisplay> m_crossPromotionDisplay;
    std::unique_ptr<ZVMarket::MarketManager> m_marketManager;
    std::unique_ptr<ZVRating::RatingsManager> m_ratingsManager;
    std::unique_ptr<ZVAudio::AudioManager> m_audioManager;
    eng::Handle<ZVHaptics::Haptics::HapticsManager> m_hapticsManager;
    std::unique_ptr<CircletManager> m_circletManager;
    std::unique_ptr<SentrixManager> m_sentrixManager;
};

} // namespace ZVCore
