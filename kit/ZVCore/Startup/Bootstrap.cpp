/*
 * Builds the kit's managers in one fixed sequence, publishes them through Umbrella, and afterwards
 * passes focus changes and quitting on to them. The first Bootstrap to be created claims
 * s_instance, is made persistent and runs AwakeOnce; a later copy removes its own object. Later
 * steps take pointers to modules built by earlier ones, so the calls in AwakeOnce and InitCore
 * follow a dependency order. Plain managers are held by std::unique_ptr members, while managers
 * that are components sit on persistent objects of their own and are reached through handles.
 * ApplicationPause and ApplicationQuit then walk the modules in their own order and skip those
 * that were not built.
 */
#include "kit/ZVCore/Startup/Bootstrap.hpp"

#include "kit/ZVCore/Startup/SplashScreenInterface.hpp"

#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVAds/AdsInterface.hpp"
#include "kit/ZVAds/AdsManager.hpp"
#include "kit/ZVAds/AdsProviderBase.hpp"
#include "kit/ZVAds/SentrixAdsTracker.hpp"
#include "kit/ZVAds/XPromoAdSource.hpp"
#include "kit/ZVAnalytics/Analytics/AnalyticsManager.hpp"
#include "kit/ZVAttribution/AttributionManager.hpp"
#include "kit/ZVAudio/AudioManager.hpp"
#include "kit/ZVAudio/Interface/AudioInterface.hpp"
#include "kit/ZVCore/Device/AppDelegateLoudspeaker.hpp"
#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/Glue/CircletManager.hpp"
#include "kit/ZVCore/Glue/GeoviaManager.hpp"
#include "kit/ZVCore/Glue/SdkFeeds.hpp"
#include "kit/ZVCore/Glue/SentrixManager.hpp"
#include "kit/ZVCore/Glue/ZVIDFAManager.hpp"
#include "kit/ZVCore/Input/CoreInputInterface.hpp"
#include "kit/ZVCore/Input/ZVInputController.hpp"
#include "kit/ZVCore/Network/NetworkSettingsManager.hpp"
#include "kit/ZVCore/Notifications/LocalPushNotificationManager.hpp"
#include "kit/ZVCore/SaveData/SaveDataInterface.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Time/NTPServerTimeManager.hpp"
#include "kit/ZVCore/UI/CoreUI.hpp"
#include "kit/ZVCore/UI/CoreUIInterface.hpp"
#include "kit/ZVCore/Umbrella/CrossPromotionAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVCore/Utils/Debugger.hpp"
#include "kit/ZVCore/Utils/SharedSystems.hpp"
#include "kit/ZVCore/Web/WebResourcesManager.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionDisplay.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionInterface.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionManager.hpp"
#include "kit/ZVGDPR/GDPRInterface.hpp"
#include "kit/ZVGDPR/GDPRManager.hpp"
#include "kit/ZVGameCore/BankType.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameCore/GameCoreInterface.hpp"
#include "kit/ZVGameCore/LocalBank.hpp"
#include "kit/ZVGameCore/PeltoBank.hpp"
#include "kit/ZVGameCore/ProgressManager.hpp"
#include "kit/ZVGameCore/ZVLoadGameSettings.hpp"
#include "kit/ZVGameCore/ZVLoadManager.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVGameSettings/Interface/GameSettingsInterface.hpp"
#include "kit/ZVHaptics/Haptics/HapticsManager.hpp"
#include "kit/ZVLocalisation/Localisation/TextManager.hpp"
#include "kit/ZVMarket/MarketInterface.hpp"
#include "kit/ZVMarket/MarketManager.hpp"
#include "kit/ZVRating/RatingInterface.hpp"
#include "kit/ZVRating/RatingsManager.hpp"
#include "kit/ZVServer/ClientAB/ClientABTestSystem.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"
#include "kit/ZVServer/Player/PlayerHandler.hpp"
#include "kit/ZVServer/Requests/Player.hpp"
#include "kit/ZVServer/Server/Server.hpp"
#include "kit/ZVServer/ServerInterface.hpp"
#include "kit/ZVXPromo/XPromoManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/ui/Canvas.hpp"

#include <string>

namespace ZVCore {
namespace {

// Callers log before they do the work, so if start-up stops half-way the last line in the log
// names the step that was running.
void LogStep(std::string_view step, std::string_view what) {
    eng::Log(eng::LogLevel::Info, Bootstrap::LOG_CATEGORY, std::string(step) + ": " + std::string(what));
}

// The prefix tells the two directions apart: losing focus logs "pause(true):
// SaveDataManager.DoOnApplicationPause", regaining it logs the same step after "pause(false): ".
void LogPauseStep(bool paused, std::string_view step) {
    eng::Log(eng::LogLevel::Info, Bootstrap::LOG_CATEGORY,
             std::string(paused ? "pause(true): " : "pause(false): ") + std::string(step));
}

void LogQuitStep(std::string_view step) {
    eng::Log(eng::LogLevel::Info, Bootstrap::LOG_CATEGORY, "quit: " + std::string(step));
}

} // namespace

// Does not own the component. OnCreate tests it through Get(), and a null result lets the next
// Bootstrap become the instance.
eng::Handle<Bootstrap> Bootstrap::s_instance;

// Registers the lambda during static initialisation; running it empties s_instance, so the next
// Bootstrap takes the first-instance branch of OnCreate. It stands below s_instance because
// statics in one translation unit are initialised from top to bottom.
const eng::ResetHookId Bootstrap::s_resetHook =
    eng::StaticRegistry::Register("ZVCore::Bootstrap", [] { s_instance.Reset(); });

// Constructor and destructor are defaulted here, where the module headers are included, because
// std::unique_ptr needs the complete type wherever its object may be destroyed. That includes the
// constructor, which must clean up built members if a later one throws.
Bootstrap::Bootstrap() = default;

// The modules go in the reverse of their creation order (see the member order).
Bootstrap::~Bootstrap() = default;

// Null until InitDeviceSettingsManager has run, and again once the component is gone, because the
// handle does not keep it alive. Callers must check the result; the next two getters work in the
// same way.
DeviceSettingsManager* Bootstrap::GetDeviceSettingsManager() const noexcept {
    return m_deviceSettingsManager.Get();
}

// InitAppDelegateLoudspeaker overwrites the handle each time it runs, so this gives the component
// made last.
AppDelegateLoudspeaker* Bootstrap::GetAppDelegateLoudspeaker() const noexcept {
    return m_appDelegateLoudspeaker.Get();
}

ZVAds::AdsManager* Bootstrap::GetAdsManager() const noexcept {
    return m_adsManager.Get();
}

// ---- lifecycle ----

void Bootstrap::OnCreate() {
    // The handle is claimed before AwakeOnce, so code reached while the modules are being built
    // already finds an instance. m_isInstance stays false on a later copy, which turns its other
    // lifecycle callbacks into no-ops should they still run before its object is removed.
    if (s_instance.Get() == nullptr) {
        s_instance = this;
        m_isInstance = true;
        Owner().SetPersistent(true);
        AwakeOnce();
        return;
    }
    // A later copy (a scene loaded again): the kit is already built.
    eng::Log(eng::LogLevel::Info, LOG_CATEGORY,
             "a second Bootstrap on \"" + Owner().Name() + "\" removes its object");
    // Removes the whole object and not just this component, so anything else attached to the
    // duplicate goes with it.
    eng::Destroy(&Owner());
}

// Runs after AwakeOnce, so the facade's cross-promotion area has been filled by then. The pointer
// is still checked, and without it only the permission request is made.
void Bootstrap::OnFirstFrame() {
    if (!m_isInstance) return;
    if (Umbrella::CrossPromotionAccess* crossPromotion = Umbrella::CrossPromotion()) {
        LogStep("first frame", "CrossPromotion.TryShowCrossPromotionBootInterstitial");
        crossPromotion->TryShowCrossPromotionBootInterstitial();
    }
    AskAndroidPermissions();
}

// Focus stands in for pause with the sign turned round: losing focus (false) becomes
// ApplicationPause(true), regaining it becomes ApplicationPause(false).
void Bootstrap::OnFocus(bool focused) {
    if (m_isInstance) ApplicationPause(!focused);
}

void Bootstrap::OnQuit() {
    if (m_isInstance) ApplicationQuit();
}

// Undoes what ForwardSdkFeeds and InitAppDelegateLoudspeaker subscribed. Both the list and the
// counter end up empty, so a second call would do nothing. A new subscription made with this
// component as its owner needs a matching removal here.
void Bootstrap::OnDestroy() {
    if (!m_isInstance) return;
    for (const std::function<void()>& unsubscribe : m_feedUnsubscribes)
        unsubscribe();
    m_feedUnsubscribes.clear();
    // The event keeps identities only: every subscription must leave with this component.
    for (; m_memoryWarningSubscriptions > 0; --m_memoryWarningSubscriptions)
        AppDelegateLoudspeaker::ReceivedMemoryWarning.Unsubscribe(this,
                                                                  &Bootstrap::HandleRecievedMemoryWarning);
}

// Places the new object beside this one, under the same parent, and not below it. It therefore has
// to be made persistent itself; it does not get that from the Bootstrap's object.
eng::Object& Bootstrap::CreatePersistentSibling(const char* name) const {
    eng::Object& object = eng::Object::Create(name, Owner().Parent());
    object.SetPersistent(true);
    return object;
}

// ---- start-up sequence ----

void Bootstrap::AwakeOnce() {
    // The order matters. Feeds are relayed in InitGeovia before the modules that raise those
    // events are built, InitServer needs the device settings from InitCore, InitAds needs the
    // server, and SetCrossLinks needs both the ads component and the bank. Scene objects are
    // switched on last, when the facade has been filled.
    InitNTPTime();
    InitGeovia();
    InitDebugger();
    InitCore();
    InitGameCore();
    InitServer();
    InitGameSettings();
    InitAnalytics();
    InitGDPR();
    InitAttribution();
    InitLocalisation();
    InitLocalPushNotification();
    InitSplash();
    InitAds();
    InitCrossPromotion();
    InitAppDelegateLoudspeaker();
    InitMarket();
    InitRating();
    InitAudio();
    InitHaptics();
    InitCirclet();
    InitSentrix();
    SetCrossLinks();
    InitSceneExecutionOrder();
}

// Creates the manager only if there is none yet, while Initialise runs on every call. InitGeovia
// guards its manager in the same way.
void Bootstrap::InitNTPTime() {
    LogStep("InitNTPTime", "network time");
    if (!m_ntpServerTimeManager) m_ntpServerTimeManager = std::make_unique<NTPServerTimeManager>();
    m_ntpServerTimeManager->Initialise();
}

void Bootstrap::InitGeovia() {
    LogStep("InitGeovia", "location data");
    ForwardSdkFeeds();
    if (!m_geoviaManager) m_geoviaManager = std::make_unique<GeoviaManager>();
}

// Connects ads, game, settings and server events to the plain SdkFeeds events, so that listeners
// on a feed need not know the module that raised it. Calling it twice would subscribe everything
// twice and forward each event twice.
void Bootstrap::ForwardSdkFeeds() {
    // Subscribes one forwarder and stores the matching removal for OnDestroy. The removal keeps
    // the token by value but the event by reference, so a relayed event must outlive this
    // component; a temporary or a shorter-lived member must not be passed in.
    const auto relay = [this](auto& from, auto forward) {
        const eng::EventToken token = from.Subscribe(this, "sdk feed", std::move(forward));
        m_feedUnsubscribes.push_back([&from, token] { from.Unsubscribe(token); });
    };
    using Provider = ZVAds::AdsProviderBase;
    using XPromo = ZVAds::XPromoAdEvents;
    // The forwarders narrow the payload to what the feed carries. The generic parameter accepts
    // whatever the started event passes and drops it, while the finished event further down hands
    // its unit string on.
    relay(Provider::OnInterstitialAdStartedEvent, [](const auto&) { SdkFeeds::InterstitialStarted.Raise(); });
    relay(Provider::OnInterstitialAdShowSucceededEvent, [] { SdkFeeds::InterstitialShown.Raise(); });
    relay(Provider::OnInterstitialAdClickedEvent,
          [](const std::string&) { SdkFeeds::InterstitialClicked.Raise(); });
    relay(Provider::OnInterstitialAdFinishedEvent,
          [](const std::string& unit) { SdkFeeds::InterstitialFinished.Raise(unit); });
    relay(Provider::OnRewardedVideoAdStartedEvent, [](const auto&) { SdkFeeds::RewardedStarted.Raise(); });
    relay(Provider::OnRewardedVideoAdClickedEvent,
          [](const std::string&) { SdkFeeds::RewardedClicked.Raise(); });
    relay(Provider::OnRewardedVideoAdRewardedEvent, [] { SdkFeeds::RewardedRewarded.Raise(); });
    relay(XPromo::InterstitialStarted, [] { SdkFeeds::XPromoInterstitialStarted.Raise(); });
    relay(XPromo::InterstitialFinished, [] { SdkFeeds::XPromoInterstitialFinished.Raise(); });
    relay(XPromo::RewardStarted, [] { SdkFeeds::XPromoRewardStarted.Raise(); });
    relay(XPromo::RewardRewarded, [] { SdkFeeds::XPromoRewardRewarded.Raise(); });
    relay(ZVGameCore::GameCoreEvents::LevelCompleted, [] { SdkFeeds::LevelCompleted.Raise(); });
    relay(ZVGameSettings::GameSettingsEvents::GameSettingsUpdated,
          [] { SdkFeeds::GameSettingsUpdated.Raise(); });
    // A null player raises nothing, so feed listeners are told only about a real player and
    // receive just its objectID.
    relay(ZVServer::Events::ServerEvents::GotPlayer,
          [](const std::shared_ptr<ZVServer::Requests::Player>& player) {
              if (player) SdkFeeds::GotPlayer.Raise(player->objectID);
          });
    // Copies the mediator's record into the kit's own RevenueImpression, with the format enum
    // turned into text. The struct is local and is handed to the listeners inside the Raise call.
    relay(ZVAds::AdEvents::OnMediatorRevenuePaidEvent, [](const ZVAds::CoreMediatorImpressionData& data) {
        RevenueImpression impression;
        // Data without a format skips the switch and leaves impression.format at its initial
        // value; the revenue is still reported.
        if (data.Format) {
            switch (*data.Format) {
            case ZVAds::AdFormat::INTERSTITIAL:
                impression.format = "interstitial";
                break;
            case ZVAds::AdFormat::REWARD:
                impression.format = "reward";
                break;
            // MREC shares the banner label, so an MREC impression reaches the feed with format
            // "banner". adFormatStandard is passed on unchanged below.
            case ZVAds::AdFormat::BANNER:
            case ZVAds::AdFormat::MREC:
                impression.format = "banner";
                break;
            case ZVAds::AdFormat::NATIVE:
                impression.format = "native";
                break;
            }
        }
        impression.adFormatStandard = data.AdFormatStandard;
        impression.revenue = data.Revenue;
        impression.mediatorName = data.MediatorName;
        impression.adNetworkName = data.AdNetworkName;
        impression.adUnitIdentifier = data.AdUnitIdentifier;
        SdkFeeds::RevenuePaid.Raise(impression);
    });
    ::SentrixAdsTracker::SetEventSink([](const std::string& name) { SentrixManager::LogEvent(name); });
}

void Bootstrap::InitDebugger() {
    LogStep("InitDebugger", "log categories");
    Debugger::Init(SharedSystems::Names());
}

// Builds the modules the rest of the kit leans on. The events queue comes first because the
// tracking-consent and notification managers take its pointer, and the device settings component
// must exist before the consent manager is initialised with it.
void Bootstrap::InitCore() {
    InitEventsQueue();
    InitSaveData();
    InitAppDelegateLoudspeaker();
    InitDeviceSettingsManager();
    InitCoreUI();
    // Input is optional. Without an interface no controller is created, m_inputController stays
    // empty and the facade receives a null pointer for it.
    if (m_inputInterface) InitInput();
    InitNetworkManager();
    InitIDFAManager();
    InitWebResourcesManager();
    InitLocalPushNotificationManager();

    LogStep("InitialiseCoreUmbrella", "the facade's core area");
    // The facade gets raw pointers and ownership stays here, so they are good only as long as this
    // component's members live. The pointers are read at this moment: a core module created after
    // this call would be passed as null.
    Umbrella::InitialiseCoreUmbrella(
        m_saveDataManager.get(), m_eventsQueue.get(), m_useStatsManager.get(), m_deviceSettingsManager.Get(),
        m_localPushNotificationManager.get(), m_coreUI.get(), m_networkSettingsManager.get(),
        m_webResourcesManager.get(), m_inputController.Get(), m_idfaManager.get());

    LogStep("SetExistingTrackingEnabled", "ad-tracking consent");
    m_idfaManager->SetExistingTrackingEnabled();
}

void Bootstrap::InitEventsQueue() {
    LogStep("InitEventsQueue", "start-up popup queue");
    m_eventsQueue = std::make_unique<EventsQueue>();
}

// Save data must be loaded before the use statistics, which are initialised with a pointer to it.
// Both must exist before InitCore hands them to the facade.
void Bootstrap::InitSaveData() {
    LogStep("InitSaveData", "save data and use statistics");
    m_saveDataManager = std::make_unique<SaveDataManager>();
    if (!m_saveDataManager->Initialise(m_saveDataInterface.Get())) {
        // The first claim of each key is kept, so start-up goes on with a working store.
        for (const std::string& error : m_saveDataManager->GetConfigurationErrors())
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "save data configuration: " + error);
    }
    m_useStatsManager = std::make_unique<UseStatsManager>();
    m_useStatsManager->Initialise(m_saveDataManager.get());
    // Use statistics sit in the core: the session id, stage events and settings reach it from here.
    UseStatsManager& useStats = *m_useStatsManager;
    // The id is read each time the source is called, not captured now, because the analytics
    // manager is built only later in AwakeOnce and the id may change during a run.
    useStats.SetSessionIDSource([] { return ZVAnalytics::Analytics::AnalyticsManager::SESSION_ID; });
    // The listeners refer to the manager by reference. That holds because the object sits on the
    // heap behind m_useStatsManager and is not replaced afterwards. A completed and a failed stage
    // both end the running stage in the same way.
    useStats.Listen(ZVGameCore::GameCoreEvents::GameStageStarted,
                    [&useStats] { useStats.HandleGameStageStarted(); });
    useStats.Listen(ZVGameCore::GameCoreEvents::GameStageCompleted,
                    [&useStats] { useStats.HandleGameStageEnded(); });
    useStats.Listen(ZVGameCore::GameCoreEvents::GameStageFailed,
                    [&useStats] { useStats.HandleGameStageEnded(); });
    // Looks the settings manager up when the event arrives, since it is still null at this point
    // of start-up. The test counts as enabled only if settings exist, they contain xPromoSettings
    // and the flag there is set; a gap anywhere in that chain gives false.
    useStats.Listen(ZVGameSettings::GameSettingsEvents::GameSettingsUpdated, [this, &useStats] {
        const auto settings = m_gameSettingsManager ? m_gameSettingsManager->GetGameSettings() : nullptr;
        useStats.HandleGameSettingsUpdated(settings && settings->xPromoSettings &&
                                           settings->xPromoSettings->enableLowEndDeviceSupportTest);
    });
}

// Called twice during start-up, from InitCore and again from AwakeOnce. Each call makes an object,
// points the handle at the newest component and adds one subscription.
void Bootstrap::InitAppDelegateLoudspeaker() {
    LogStep("InitAppDelegateLoudspeaker", "OS app-event bridge");
    eng::Object& object = eng::Object::Create(AppDelegateLoudspeaker::OBJECT_NAME);
    object.SetPersistent(true);
    AppDelegateLoudspeaker& loudspeaker = object.AddComponent<AppDelegateLoudspeaker>();
    m_appDelegateLoudspeaker = loudspeaker;
    loudspeaker.SetReadyForMessages();
    AppDelegateLoudspeaker::ReceivedMemoryWarning.Subscribe(this, &Bootstrap::HandleRecievedMemoryWarning);
    // Counts the subscriptions so that OnDestroy can remove exactly as many: after a full start-up
    // the count is 2, and the loop there unsubscribes twice.
    ++m_memoryWarningSubscriptions;
}

void Bootstrap::InitDeviceSettingsManager() {
    LogStep("InitDeviceSettingsManager", "device settings");
    m_deviceSettingsManager =
        CreatePersistentSibling(DeviceSettingsManager::OBJECT_NAME).AddComponent<DeviceSettingsManager>();
}

void Bootstrap::InitCoreUI() {
    LogStep("InitCoreUI", "popup canvas holder");
    m_coreUI = std::make_unique<CoreUI>(m_coreUIInterface.Get());
}

// Runs only when InitCore has found an input interface. The controller is given the interface
// before its object is made persistent and before the handle is stored.
void Bootstrap::InitInput() {
    LogStep("InitInput", "input controller");
    eng::Object& object = eng::Object::Create(ZVInputController::OBJECT_NAME);
    ZVInputController& controller = object.AddComponent<ZVInputController>();
    controller.Initialise(m_inputInterface.Get());
    object.SetPersistent(true);
    m_inputController = controller;
}

void Bootstrap::InitNetworkManager() {
    LogStep("InitNetworkManager", "network settings");
    m_networkSettingsManager = std::make_unique<NetworkSettingsManager>();
    m_networkSettingsManager->Initialise(m_coreUIInterface.Get());
}

// Takes plain pointers to the device settings and the events queue, so this step must stay after
// both InitDeviceSettingsManager and InitEventsQueue.
void Bootstrap::InitIDFAManager() {
    LogStep("InitIDFAManager", "ad-tracking consent");
    m_idfaManager = std::make_unique<ZVIDFAManager>();
    m_idfaManager->Initialise(m_coreUIInterface.Get(), m_deviceSettingsManager.Get(), m_eventsQueue.get());
}

void Bootstrap::InitWebResourcesManager() {
    LogStep("InitWebResourcesManager", "web resources");
    m_webResourcesManager = std::make_unique<WebResourcesManager>();
    m_webResourcesManager->LoadListFromDisk();
}

// Only constructs the manager, so that the core facade can hold its pointer. Its Initialise comes
// much later, in InitLocalPushNotification, after the text manager has been set up.
void Bootstrap::InitLocalPushNotificationManager() {
    LogStep("InitLocalPushNotificationManager", "local notifications");
    m_localPushNotificationManager = std::make_unique<LocalPushNotificationManager>(m_eventsQueue.get());
}

// The canvas object is optional: it stays null without a UI interface or without a canvas, and the
// load manager is initialised with that null.
void Bootstrap::InitGameCore() {
    LogStep("InitGameCore", "loading gate, progress and wallet");
    ZVGameCore::GameCoreInterface* gameCore = m_gameCoreInterface.Get();
    eng::Object* canvasObject = nullptr;
    if (CoreUIInterface* coreUI = m_coreUIInterface.Get()) {
        if (eng::Canvas* canvas = coreUI->GetCanvas()) canvasObject = &canvas->Owner();
    }
    m_loadManager = std::make_unique<ZVGameCore::ZVLoadManager>();
    m_loadManager->Initialise(gameCore, canvasObject);
    m_progressManager = std::make_unique<ZVGameCore::ProgressManager>();
    // The interface is required; without it the wallet kind reads as the default rather than crashing.
    if (!gameCore)
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "no game-core interface is set: using the local wallet");
    // Only PELTO_BANK selects the PeltoBank; NONE and every other value lead to LocalBank. With no
    // interface, for example, the type reads NONE and a LocalBank is built, so m_baseBank is set
    // on both paths.
    const ZVGameCore::BankType bankType = gameCore ? gameCore->GetBankType() : ZVGameCore::BankType::NONE;
    if (bankType == ZVGameCore::BankType::PELTO_BANK)
        m_baseBank = std::make_unique<ZVGameCore::PeltoBank>();
    else
        m_baseBank = std::make_unique<ZVGameCore::LocalBank>();
    // The bank is published here but initialised only in SetCrossLinks, so code that reaches it
    // through the facade in between meets a bank whose InitialiseBank has not run.
    Umbrella::InitialiseGameCoreUmbrella(m_loadManager.get(), m_progressManager.get(), m_baseBank.get());
}

// The client test system is built first because the player handler takes it together with the
// server and the device settings.
void Bootstrap::InitServer() {
    LogStep("InitServer", "backend client");
    m_clientABTestSystem = std::make_unique<ZVServer::ClientAB::ClientABTestSystem>();
    m_clientABTestSystem->Initialise(m_serverInterface.Get());
    m_server = std::make_unique<ZVServer::Server::Server>();
    // The settings document's tag must be known before the backend cache files are read back.
    ZVGameSettings::GameSettings::GameSettings::RegisterType();
    m_server->Initialise(m_serverInterface.Get());
    m_server->TryInitialiseForceABSystem();
    // In this mode no player handler is made: m_playerHandler stays null and the facade gets
    // nullptr in its place, so users of the server area must allow for a missing handler.
    if (m_server->IsForceABTestMode()) {
        Umbrella::InitialiseServerUmbrella(m_server.get(), m_clientABTestSystem.get(), nullptr);
        return;
    }
    m_playerHandler = std::make_unique<ZVServer::Player::PlayerHandler>();
    m_playerHandler->Initialise(m_server.get(), m_deviceSettingsManager.Get(), m_clientABTestSystem.get());
    Umbrella::InitialiseServerUmbrella(m_server.get(), m_clientABTestSystem.get(), m_playerHandler.get());
}

// The loading start time is supplied as a function before Initialise, so it can be read during
// that call and gives the value current at the time of asking.
void Bootstrap::InitGameSettings() {
    LogStep("InitGameSettings", "remote settings");
    m_gameSettingsManager = std::make_unique<ZVGameSettings::GameSettingsManager>();
    m_gameSettingsManager->SetLoadingStartTimeSource(
        [] { return ZVGameCore::ZVLoadGameSettings::LoadingStartTime; });
    m_gameSettingsManager->Initialise(m_gameSettingsInterface.Get());
    Umbrella::InitialiseGameSettingsUmbrella(m_gameSettingsManager.get());
}

void Bootstrap::InitAnalytics() {
    LogStep("InitAnalytics", "analytics");
    m_analyticsManager = std::make_unique<ZVAnalytics::Analytics::AnalyticsManager>();
    m_analyticsManager->Initialize(Value{}, Value{});
    Umbrella::InitialiseAnalyticsUmbrella(m_analyticsManager.get());
}

void Bootstrap::InitGDPR() {
    LogStep("InitGDPR", "privacy consent");
    m_gdprManager = std::make_unique<ZVGDPR::GDPRManager>();
    m_gdprManager->Initialise(m_gdprInterface.Get(), m_deviceSettingsManager.Get());
    Umbrella::InitialiseGDPRUmbrella(m_gdprManager.get());
}

void Bootstrap::InitAttribution() {
    LogStep("InitAttribution", "install attribution");
    m_attributionManager = std::make_unique<ZVAttribution::AttributionManager>();
    m_attributionManager->Initialise(Value{});
    Umbrella::InitialiseAttributionUmbrella(m_attributionManager.get());
}

void Bootstrap::InitLocalisation() {
    LogStep("InitLocalisation", "localisation");
    m_textManager = std::make_unique<ZVLocalisation::Localisation::TextManager>();
    m_textManager->Initialise();
    Umbrella::InitialiseLocalisationUmbrella(m_textManager.get());
}

// Second half of the setup begun in InitCore. It uses the manager without a null check, so
// InitCore must have run first.
void Bootstrap::InitLocalPushNotification() {
    LogStep("InitLocalPushNotification", "notification channel and permission request");
    m_localPushNotificationManager->Initialise();
}

// The splash screen is looked up on this component's own object and is optional. Without one the
// completion event is sent from here with false, so listeners waiting for it are not left hanging
// in a game that has no splash.
void Bootstrap::InitSplash() {
    m_splashInterface = GetComponent<SplashScreenInterface>();
    if (SplashScreenInterface* splash = m_splashInterface.Get()) {
        LogStep("InitSplash", "splash screen");
        splash->Initialise();
    } else {
        LogStep("InitSplash", "no splash screen: completed at once");
        CoreEvents::SendOnSplashScreenCompleted(false);
    }
}

// The cross-promotion manager needs the server pointer and must itself exist before the ads are
// initialised with it, which fixes the order inside this method.
void Bootstrap::InitAds() {
    LogStep("InitAds", "advertising and cross-promotion ads");
    ZVAds::AdsManager& ads =
        CreatePersistentSibling(ZVAds::AdsManager::OBJECT_NAME).AddComponent<ZVAds::AdsManager>();
    m_adsManager = ads;
    m_xPromoManager = std::make_unique<ZVXPromo::XPromoManager>(m_server.get());
    ZVAds::AdsInterface* adsInterface = m_adsInterface.Get();
    // One interface object is passed four times because it fills four separate delegate
    // parameters; a null interface is therefore null in all four.
    ads.Initialise(adsInterface, adsInterface, adsInterface, adsInterface, m_xPromoManager.get());
    Umbrella::InitialiseAdsUmbrella(&ads);
}

void Bootstrap::InitCrossPromotion() {
    LogStep("InitCrossPromotion", "cross-promotion");
    m_crossPromotionManager = std::make_unique<ZVCrossPromotion::CrossPromotionManager>();
    m_crossPromotionManager->Initialise();
    m_crossPromotionDisplay = std::make_unique<ZVCrossPromotion::CrossPromotionDisplay>();
    m_crossPromotionDisplay->Initialise(m_crossPromotionInterface.Get(), m_crossPromotionManager.get());
    Umbrella::InitialiseCrossPromotionUmbrella(m_crossPromotionManager.get(), m_crossPromotionDisplay.get());
}

// The market is put into the facade before it is initialised, so code that runs inside Initialise
// can already reach it there.
void Bootstrap::InitMarket() {
    LogStep("InitMarket", "market");
    m_marketManager = std::make_unique<ZVMarket::MarketManager>();
    Umbrella::InitialiseMarketUmbrella(m_marketManager.get());
    m_marketManager->Initialise(m_marketInterface.Get());
}

// There is no initialise call here: the manager is ready for the facade once its delegate field
// has been set.
void Bootstrap::InitRating() {
    LogStep("InitRating", "rating prompt");
    m_ratingsManager = std::make_unique<ZVRating::RatingsManager>();
    m_ratingsManager->m_delegate = m_ratingInterface;
    Umbrella::InitialiseRatingUmbrella(m_ratingsManager.get());
}

void Bootstrap::InitAudio() {
    LogStep("InitAudio", "audio");
    m_audioManager = std::make_unique<ZVAudio::AudioManager>();
    m_audioManager->Initialise(m_audioInterface.Get());
    Umbrella::InitialiseAudioUmbrella(m_audioManager.get());
}

void Bootstrap::InitHaptics() {
    LogStep("InitHaptics", "haptics");
    ZVHaptics::Haptics::HapticsManager& haptics =
        CreatePersistentSibling(ZVHaptics::Haptics::HapticsManager::OBJECT_NAME)
            .AddComponent<ZVHaptics::Haptics::HapticsManager>();
    m_hapticsManager = haptics;
    haptics.Initialise();
    Umbrella::InitialiseHapticsUmbrella(&haptics);
}

void Bootstrap::InitCirclet() {
    LogStep("InitCirclet", "social SDK");
    m_circletManager = std::make_unique<CircletManager>();
}

void Bootstrap::InitSentrix() {
    LogStep("InitSentrix", "crash reporting");
    m_sentrixManager = std::make_unique<SentrixManager>();
}

// Joins up what could not be finished while the modules were being built one by one. The ads
// component is reached by handle and checked; the bank is used directly because InitGameCore sets
// it on both of its branches.
void Bootstrap::SetCrossLinks() {
    LogStep("SetCrossLinks", "ads told the core is ready; wallet initialised");
    if (ZVAds::AdsManager* ads = m_adsManager.Get()) ads->CoreInitialisationCompleted();
    m_baseBank->InitialiseBank(m_gameCoreInterface.Get());
}

// Switches the listed objects on in list order, so that order decides which starts first. The
// logged number counts the entries, including dead ones: with three entries and one object gone
// the log says 3, but two are activated.
void Bootstrap::InitSceneExecutionOrder() {
    LogStep("InitSceneExecutionOrder", std::to_string(m_sceneExecutionOrder.size()) + " scene objects");
    for (const eng::Handle<eng::Object>& entry : m_sceneExecutionOrder) {
        // An entry whose object is gone has nothing left to start.
        if (eng::Object* object = entry.Get()) object->SetActive(true);
    }
}

// ---- first frame ----

void Bootstrap::AskAndroidPermissions() {
    // Asks at most once. The early returns for a missing device component or an existing
    // permission leave the flag unset, so the check is made again at the next start.
    eng::KeyValueStore& store = eng::Preferences::Store();
    if (store.GetInt(PERMISSIONS_ASKED_KEY, 0) != 0) return;
    DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    if (!device) return;
    DeviceSettings& settings = device->Settings();
    if (settings.HasStoragePermission()) return;
    LogStep("first frame", "storage permission (once per install)");
    // The flag is set before the request, so the user's answer plays no part: after a refusal the
    // value is 1 and the first test above returns at once.
    store.SetInt(PERMISSIONS_ASKED_KEY, 1);
    if (!settings.IsPermissionGranted(STORAGE_PERMISSION)) settings.RequestPermission(STORAGE_PERMISSION);
}

// ---- fan-outs ----

void Bootstrap::HandleRecievedMemoryWarning() {
    // Does nothing beyond the log line when no engine is current, because the scene manager is
    // reached only after that check.
    LogStep("memory warning", "releasing unreferenced assets");
    if (eng::Engine::Current()) eng::SceneManager::Get().ReleaseUnusedAssets();
}

// Walks the modules in a deliberate order, for pausing and resuming alike. The high-priority event
// goes out near the start and the low-priority one last, so a listener picks its side of the
// module steps by the event it takes.
void Bootstrap::ApplicationPause(bool paused) {
    if (m_localPushNotificationManager) {
        LogPauseStep(paused, "LocalPushNotification.DoOnApplicationPause");
        m_localPushNotificationManager->DoOnApplicationPause(paused);
    }
    if (m_xPromoManager) {
        LogPauseStep(paused, "XPromoManager.DoOnApplicationFocus");
        m_xPromoManager->DoOnApplicationFocus(paused);
    }
    if (m_analyticsManager) {
        LogPauseStep(paused, "AnalyticsManager.AppSuspendHasBegun");
        m_analyticsManager->AppSuspendHasBegun(paused);
    }
    LogPauseStep(paused, "CoreEvents.SendHighPriorityOnApplicationPauseEvent");
    CoreEvents::SendHighPriorityOnApplicationPauseEvent(paused);
    if (m_useStatsManager) {
        LogPauseStep(paused, "UseStatsManager.DoOnApplicationPause");
        m_useStatsManager->DoOnApplicationPause(paused);
    }
    if (m_progressManager) {
        LogPauseStep(paused, "ProgressManager.DoOnApplicationPause");
        m_progressManager->DoOnApplicationPause(paused);
    }
    if (m_attributionManager) {
        LogPauseStep(paused, "AttributionManager.DoOnApplicationPause");
        m_attributionManager->DoOnApplicationPause(paused);
    }
    if (m_analyticsManager) {
        LogPauseStep(paused, "AnalyticsManager.DoOnApplicationPause");
        m_analyticsManager->DoOnApplicationPause(paused);
    }
    // Placed after use statistics, progress, attribution and analytics, so values that those steps
    // put into the save data are there when this step runs. Moving it up could leave such values
    // out.
    if (m_saveDataManager) {
        LogPauseStep(paused, "SaveDataManager.DoOnApplicationPause");
        m_saveDataManager->DoOnApplicationPause(paused);
    }
    if (ZVAds::AdsManager* ads = m_adsManager.Get()) {
        LogPauseStep(paused, "AdsManager.DoOnApplicationPause");
        ads->DoOnApplicationPause(paused);
    }
    if (m_gameSettingsManager) {
        LogPauseStep(paused, "GameSettingsManager.DoOnApplicationPause");
        m_gameSettingsManager->DoOnApplicationPause(paused);
    }
    if (m_gdprManager) {
        LogPauseStep(paused, "GDPRManager.DoOnApplicationPause");
        m_gdprManager->DoOnApplicationPause(paused);
    }
    if (m_server) {
        LogPauseStep(paused, "Server.DoOnApplicationPause");
        m_server->DoOnApplicationPause(paused);
    }
    if (m_circletManager) {
        LogPauseStep(paused, "CircletManager.DoOnApplicationPause");
        m_circletManager->DoOnApplicationPause(paused);
    }
    if (m_sentrixManager) {
        LogPauseStep(paused, "SentrixManager.DoOnApplicationPause");
        m_sentrixManager->DoOnApplicationPause(paused);
    }
    // Only on resume, and after the analytics step: the session id comes from AnalyticsManager, so
    // an id renewed there is already visible to this check.
    if (!paused && m_useStatsManager) {
        LogPauseStep(paused, "UseStatsManager.CheckSessionIDChanged");
        m_useStatsManager->CheckSessionIDChanged();
    }
    LogPauseStep(paused, "CoreEvents.SendLowPriorityOnApplicationPauseEvent");
    CoreEvents::SendLowPriorityOnApplicationPauseEvent(paused);
}

// Analytics is told of a suspend first, just as on a pause. Values that high-priority listeners
// put into the save data on quitting arrive before the save step, while low-priority listeners run
// when the modules have finished.
void Bootstrap::ApplicationQuit() {
    if (m_analyticsManager) {
        LogQuitStep("AnalyticsManager.AppSuspendHasBegun");
        m_analyticsManager->AppSuspendHasBegun(true);
    }
    if (m_ntpServerTimeManager) {
        LogQuitStep("NTPServerTimeManager.DoOnApplicationQuit");
        m_ntpServerTimeManager->DoOnApplicationQuit();
    }
    LogQuitStep("CoreEvents.SendHighPriorityOnApplicationQuitEvent");
    CoreEvents::SendHighPriorityOnApplicationQuitEvent();
    if (m_saveDataManager) {
        LogQuitStep("SaveDataManager.DoOnApplicationQuit");
        m_saveDataManager->DoOnApplicationQuit();
    }
    if (m_analyticsManager) {
        LogQuitStep("AnalyticsManager.DoOnApplicationQuit");
        m_analyticsManager->DoOnApplicationQuit();
    }
    if (m_server) {
        LogQuitStep("Server.DoOnApplicationQuit");
        m_server->DoOnApplicationQuit();
    }
    // Dispose ends the bank's work but does not free it; the object stays in m_baseBank until this
    // component is destroyed.
    if (m_baseBank) {
        LogQuitStep("BaseBank.Dispose");
        m_baseBank->Dispose();
    }
    LogQuitStep("CoreEvents.SendLowPriorityOnApplicationQuitEvent");
    CoreEvents::SendLowPriorityOnApplicationQuitEvent();
}

} // namespace ZVCore
