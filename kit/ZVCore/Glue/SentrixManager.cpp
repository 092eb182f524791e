/*
 * Subscribes to the SDK feeds at construction, but sends nothing until a player id has led through
 * the dependency check to InitialiseCrashReports on the main thread. That step sets the static
 * flag which the logging methods and the key refresh test first. From then on ad and level events
 * refresh the custom keys and leave log lines, while a routine keeps the time key current.
 * Callbacks that may outlive the manager hold a weak pointer to it, and the destructor undoes the
 * subscriptions through a list of stored functions.
 */
#include "kit/ZVCore/Glue/SentrixManager.hpp"

#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/CrashReporting.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Device/VendorID.hpp"
#include "kit/ZVCore/Threading/ActionsDispatcher.hpp"
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/BaseSchema.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include <cstdio>

namespace ZVCore {

bool SentrixManager::s_isInitialised = false;

const eng::ResetHookId SentrixManager::s_resetHook =
    eng::StaticRegistry::Register("ZVCore::SentrixManager", [] { SentrixManager::s_isInitialised = false; });

// The flag is tested here as well, because the reset hook can clear it while the subscription
// still exists.
void SentrixRevenueImpression::OnMediatorRevenuePaid(const RevenueImpression& impression) {
    if (!SentrixManager::IsInitialised()) return;
    char value[64];
    // An impression without revenue is still sent, with the value "0". Ten significant digits keep
    // small amounts exact enough: 0.00123 goes out as "0.00123".
    std::snprintf(value, sizeof(value), "%.10g", impression.revenue.value_or(0.0));
    eng::sdk::CrashReporting::LogEvent({"ad_impression",
                                        {{"ad_platform", impression.mediatorName},
                                         {"ad_source", impression.adNetworkName},
                                         {"ad_unit_name", impression.adUnitIdentifier},
                                         {"ad_format", impression.adFormatStandard},
                                         {"value", value},
                                         {"currency", "USD"}}});
}

// m_self holds a pointer to the manager, not the manager itself. Weak copies of it only tell
// whether the manager still exists; they don't extend its life.
SentrixManager::SentrixManager() : m_self(std::make_shared<SentrixManager*>(this)) {
    eng::Time::SetTargetFrameRate(eng::Device::Profile().refreshRate);
    const auto listen = [this](eng::Event<>& event, std::function<void()> handler) {
        const eng::EventToken token = event.Subscribe(this, "sentrix", std::move(handler));
        // Keeping the event by reference works because the feeds are static members. A
        // shorter-lived event passed to this helper would leave a dangling reference for the
        // destructor.
        m_unsubscribe.push_back([&event, token] { event.Unsubscribe(token); });
    };
    const eng::EventToken player = SdkFeeds::GotPlayer.Subscribe(
        this, "sentrix", [this](const std::string& playerId) { OnInitialiseSentrix(playerId); });
    m_unsubscribe.push_back([player] { SdkFeeds::GotPlayer.Unsubscribe(player); });
    listen(SdkFeeds::InterstitialStarted,
           [this] { AdBreadcrumb("Interstitial", "Interstitial Ad started."); });
    listen(SdkFeeds::RewardedStarted, [this] { AdBreadcrumb("Reward", "Rewarded video ad started."); });
    const eng::EventToken finished =
        SdkFeeds::InterstitialFinished.Subscribe(this, "sentrix", [this](const std::string& unit) {
            // The ad type goes back to "None" when an ad ends, so later reports don't name an ad
            // that is no longer showing.
            AdBreadcrumb("None", "Interstitial ad finished for Ad unit " + unit);
        });
    m_unsubscribe.push_back([finished] { SdkFeeds::InterstitialFinished.Unsubscribe(finished); });
    listen(SdkFeeds::RewardedRewarded, [this] { AdBreadcrumb("None", "Rewarded video ad finished"); });
    listen(SdkFeeds::XPromoInterstitialStarted,
           [this] { AdBreadcrumb("XPromo Interstitial", "XPromo Interstitial Ad started."); });
    listen(SdkFeeds::XPromoInterstitialFinished,
           [this] { AdBreadcrumb("None", "XPromo Interstitial ad finished"); });
    listen(SdkFeeds::XPromoRewardStarted,
           [this] { AdBreadcrumb("XPromo Reward", "XPromo Rewarded video ad started."); });
    listen(SdkFeeds::XPromoRewardRewarded,
           [this] { AdBreadcrumb("None", "XPromo Rewarded video ad finished"); });
    listen(SdkFeeds::LevelCompleted, [this] { HandleLevelCompleted(); });
}

// m_self goes first, so a pending dependency answer or a waiting routine finds the weak pointer
// expired. Then the events are released, because their handlers capture this.
SentrixManager::~SentrixManager() {
    m_self.reset();
    for (const std::function<void()>& unsubscribe : m_unsubscribe)
        unsubscribe();
    if (CoroutineHelper* helper = CoroutineHelper::Instance()) helper->Stop(m_routine);
}

// Asks for the dependency check and, if it succeeds, carries the player id over to the main
// thread. The request is marked before the answer is known, so a failed check is not repeated for
// a later player.
void SentrixManager::OnInitialiseSentrix(const std::string& playerId) {
    // The first player only; a second one changes nothing.
    if (m_checkAsked) return;
    m_checkAsked = true;
    const Self self = m_self;
    eng::sdk::CrashReporting::CheckAndFixDependencies([self, playerId](bool available) {
        if (!available) return;
        ActionsDispatcher* dispatcher = ActionsDispatcher::Instance();
        if (!dispatcher) return;
        dispatcher->RunOnMainThread([self, playerId] {
            // The pointer is locked here and not on the worker thread: the manager lives on the
            // main thread, so it can't be destroyed between this test and the call below.
            const auto alive = self.lock();
            if (!alive) return;
            eng::sdk::CrashReporting::CreateDefaultApp();
            (**alive).InitialiseCrashReports(playerId);
        });
    });
}

void SentrixManager::InitialiseCrashReports(const std::string& playerId) {
    if (s_isInitialised) return;
    eng::sdk::CrashReporting::SetCrashCollectionEnabled(true);
    eng::sdk::CrashReporting::SetUserId(playerId);
    // Must be set before SetKeysAndValues, which returns at once while the flag is false; the
    // first full set of keys would otherwise be lost.
    s_isInitialised = true;
    SetKeysAndValues();
    if (CoroutineHelper* helper = CoroutineHelper::Instance())
        m_routine = helper->Run(TimeSinceStartRoutine(m_self, m_timeSinceStartUpdateInterval));
    // Revenue is subscribed to only now, so impressions paid before initialisation are neither
    // queued nor sent later. The token joins the same list the destructor walks.
    const eng::EventToken revenue =
        SdkFeeds::RevenuePaid.Subscribe(this, "sentrix revenue", [this](const RevenueImpression& impression) {
            m_sentrixRevenueImpression.OnMediatorRevenuePaid(impression);
        });
    m_unsubscribe.push_back([revenue] { SdkFeeds::RevenuePaid.Unsubscribe(revenue); });
}

// Static, with its arguments by value, so the suspended coroutine keeps its own copies and doesn't
// touch a destroyed manager through this.
eng::Routine SentrixManager::TimeSinceStartRoutine(Self self, float interval) {
    while (true) {
        eng::WaitRealSeconds wait(interval);
        co_await wait;
        // Tested after every wait, since the manager may have gone or the flag may have been reset
        // in the meantime.
        if (self.expired() || !s_isInitialised) co_return;
        char text[32];
        std::snprintf(text, sizeof(text), "%g", eng::Time::RealtimeSinceStartup());
        eng::sdk::CrashReporting::SetCustomKey(std::string(TIME_SINCE_STARTUP), text);
    }
}

// Writes the whole set of keys again from current state, so callers change their member first and
// then call this. Before initialisation it does nothing, but the members keep their values for the
// first refresh.
void SentrixManager::SetKeysAndValues() {
    if (!s_isInitialised) return;
    using eng::sdk::CrashReporting;
    char seconds[32];
    // %g keeps six significant digits: 12345.678 seconds becomes "12345.7".
    std::snprintf(seconds, sizeof(seconds), "%g", eng::Time::RealtimeSinceStartup());
    CrashReporting::SetCustomKey(std::string(TIME_SINCE_STARTUP), seconds);
    CrashReporting::SetCustomKey(std::string(CURRENT_AD_TYPE), m_currentAdType);
    CrashReporting::SetCustomKey(std::string(APP_IN_BACKGROUND), m_isApplicationPaused ? "True" : "False");
    CrashReporting::SetCustomKey(std::string(DEVICE_ID), VendorID::get());
    CrashReporting::SetCustomKey(std::string(APP_SESSION_ID),
                                 ZVAnalytics::Analytics::AnalyticsSessionIds::engineSessionId);
    CrashReporting::SetCustomKey(std::string(GAME_SESSION_ID),
                                 ZVAnalytics::Analytics::AnalyticsSessionIds::gameSessionId);
    // Level and stage are sent as 0 when there is no game core or progress manager.
    int level = 0;
    int stage = 0;
    if (Umbrella::GameCoreAccess* gameCore = Umbrella::GameCore())
        if (auto* progress = gameCore->ProgressManager()) {
            level = progress->GetCurrentLevel();
            stage = progress->GetCurrentStage();
        }
    CrashReporting::SetCustomKey(std::string(LEVEL), std::to_string(level));
    CrashReporting::SetCustomKey(std::string(STAGE), std::to_string(stage));
    // With no ads access, an empty status or a failed encoding, this key is not written and the
    // SDK keeps what it was given before.
    if (Umbrella::AdsAccess* ads = Umbrella::Ads())
        if (const std::optional<Hashtable> status = ads->GetProvidersWaterfallStatus();
            status && !status->Empty())
            if (const std::optional<std::string> json = JsonSerializer::JsonEncode(Value(*status)))
                CrashReporting::SetCustomKey(std::string(WATERFALL_STATUS), *json);
}

void SentrixManager::DoOnApplicationPause(bool paused) {
    m_isApplicationPaused = paused;
    SetKeysAndValues();
}

// Refreshes the keys before logging the line, so the SDK already has the new ad type when the line
// arrives. The type is stored even before initialisation, when the line itself is dropped.
void SentrixManager::AdBreadcrumb(std::string adType, std::string line) {
    m_currentAdType = std::move(adType);
    SetKeysAndValues();
    LogMessage(line);
}

void SentrixManager::HandleLevelCompleted() {
    int level = 0;
    if (Umbrella::GameCoreAccess* gameCore = Umbrella::GameCore())
        if (auto* progress = gameCore->ProgressManager()) level = progress->GetCurrentLevel();
    // The progress manager's current level is taken as the one after the level just finished: a
    // current level of 8 logs "User completed level 7".
    LogMessage("User completed level " + std::to_string(level - 1));
    SetKeysAndValues();
}

void SentrixManager::LogMessage(std::string_view text) {
    if (s_isInitialised && !text.empty()) eng::sdk::CrashReporting::Log(std::string(text));
}

void SentrixManager::LogException(const std::exception& exception) {
    if (s_isInitialised) eng::sdk::CrashReporting::RecordException(exception.what());
}

void SentrixManager::LogEvent(std::string_view name) {
    if (s_isInitialised) eng::sdk::CrashReporting::LogEvent({std::string(name), {}});
}

} // namespace ZVCore
