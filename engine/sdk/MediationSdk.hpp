// The ad mediation SDK simulator with its ad-quality companion: initialisation with an app key, consent,
// network tracking, manual rewarded loading, pause, interstitials, rewarded videos and banners, their
// events, and the impression-data event with the impression's JSON. Tests script every outcome in
// virtual time: init success, failure or silence; per-format fill (with revenue) or no fill and its
// latency; per-show scripts (opened, click, reward and close in either order with a gap, show failure
// with a code, a close that never comes, duplicated callbacks, impression JSON of any text). Callbacks
// reach the main thread through the SDK pump. Main thread only. Needs eng_events and the SDK pump.
#pragma once

#include "engine/events/Event.hpp"
#include "engine/sdk/SdkCallLog.hpp"
#include "engine/sdk/SdkPump.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::sdk {

enum class MediationAdUnit { RewardedVideo, Interstitial, Banner };

// The unit texts the SDK reports in impressions.
[[nodiscard]] std::string_view MediationAdUnitText(MediationAdUnit unit);

// The SDK's ad-info record.
struct MediationAdInfo {
    std::string auctionId{};
    std::string adUnit{};
    std::string country{};
    std::string ab{};
    std::string segmentName{};
    std::string adNetwork{};
    std::string instanceName{};
    std::string instanceId{};
    std::optional<double> revenue{};
    std::string precision{};
    std::optional<double> lifetimeRevenue{};
    std::string encryptedCPM{};

    // The record as the SDK writes it into impression JSON (absent numbers are left out).
    [[nodiscard]] std::string ToJson() const;
    // The SDK's own parser: none when the text is not a JSON object; missing members stay empty.
    [[nodiscard]] static std::optional<MediationAdInfo> FromJson(std::string_view json);
};

struct MediationError {
    int code = 0;
    std::string description{};
    // "code: description".
    [[nodiscard]] std::string Text() const;
};

// What the impression-data event carries.
struct MediationImpression {
    std::string adUnit{};
    std::string allData{}; // the impression's full JSON text
};

// How one load ends.
struct MediationLoadScript {
    bool fill = true;
    std::optional<double> revenue = 0.01;
    std::string adNetwork = "simnet";
    MediationError error{509, "No fill"};
    double latencySeconds = 0.1;
};

// What one show of a loaded full-screen ad does. Times count from the open.
struct MediationShowScript {
    // Fails to show instead of opening.
    bool showFails = false;
    MediationError showError{520, "Show failed: no internet"};
    bool click = false;
    // Rewarded only: whether the reward comes, and its time relative to the close (negative: before).
    bool rewarded = true;
    double rewardGapSeconds = -0.1;
    // NEVER: the ad stays open until CloseFullscreen.
    double closeAfterSeconds = 1.0;
    // Every close, reward and impression callback comes twice.
    bool duplicateCallbacks = false;
    // The impression: sent unless `sendImpression` is false; `impressionJson` replaces the record's JSON
    // (any text), `impressionAdUnit` the unit text, `nullImpression` sends the event without a record.
    bool sendImpression = true;
    std::optional<std::string> impressionJson{};
    std::optional<std::string> impressionAdUnit{};
    bool nullImpression = false;
};

enum class MediationInitOutcome { Completes, Fails, Never };

struct MediationAdQualityConfig {
    std::string logLevel{};
    bool testMode = false;
    std::string userId{};
};

class MediationSdk {
public:
    static constexpr double DEFAULT_INIT_SECONDS = 0.1;
    static constexpr int ERROR_NO_ADS_TO_SHOW = 509;
    static constexpr int ERROR_NOT_INITIALISED = 508;

    // ---- the SDK's operations ----
    // An absent or empty app key fails the initialisation.
    static void Init(const std::optional<std::string>& appKey, const std::vector<MediationAdUnit>& units);
    static void SetConsent(bool consent);
    static void ShouldTrackNetworkState(bool track);
    static void SetManualLoadRewardedVideo(bool manual);
    static void OnApplicationPause(bool paused);

    static void LoadInterstitial();
    [[nodiscard]] static bool IsInterstitialReady();
    static void ShowInterstitial(std::string_view placement);

    static void LoadRewardedVideo();
    [[nodiscard]] static bool IsRewardedVideoAvailable();
    static void ShowRewardedVideo(std::string_view placement);

    // Position text "bottom" or "top"; the size is the standard banner.
    static void LoadBanner(std::string_view position);
    static void DisplayBanner();
    static void HideBanner();
    static void DestroyBanner();

    // The ad-quality companion.
    static void AdQualityInitialise(const std::optional<std::string>& appKey,
                                    const MediationAdQualityConfig& config);
    static void AdQualitySetUserConsent(bool consent);

    // ---- the SDK's events (raised on the main thread by the pump) ----
    static Event<> OnInitializationCompleted;
    static Event<const MediationAdInfo&> InterstitialReady;
    static Event<const MediationError&> InterstitialLoadFailed;
    static Event<const MediationAdInfo&> InterstitialOpened;
    static Event<const MediationAdInfo&> InterstitialClicked;
    static Event<const MediationAdInfo&> InterstitialShowSucceeded;
    static Event<const MediationError&, const MediationAdInfo&> InterstitialShowFailed;
    static Event<const MediationAdInfo&> InterstitialClosed;

    static Event<const MediationAdInfo&> RewardedReady;
    static Event<const MediationError&> RewardedLoadFailed;
    static Event<const MediationAdInfo&> RewardedOpened;
    static Event<const MediationError&, const MediationAdInfo&> RewardedShowFailed;
    static Event<const std::string&, const MediationAdInfo&> RewardedClicked;
    static Event<const std::string&, const MediationAdInfo&> RewardedRewarded;
    static Event<const MediationAdInfo&> RewardedClosed;

    static Event<const MediationAdInfo&> BannerLoaded;
    static Event<const MediationError&> BannerLoadFailed;
    static Event<const MediationAdInfo&> BannerClicked;
    static Event<const MediationAdInfo&> BannerScreenPresented;
    static Event<const MediationAdInfo&> BannerScreenDismissed;
    static Event<const MediationAdInfo&> BannerLeftApplication;

    // Null: an impression event without a record.
    static Event<const MediationImpression*> ImpressionDataReady;

    // ---- scripting (tests, and the window's default config) ----
    static void ScriptInit(MediationInitOutcome outcome, double delaySeconds = DEFAULT_INIT_SECONDS);
    // Queued per unit; once a queue is empty the default applies.
    static void ScriptLoad(MediationAdUnit unit, MediationLoadScript script);
    static void SetDefaultLoad(MediationAdUnit unit, MediationLoadScript script);
    static void ScriptShow(MediationAdUnit unit, MediationShowScript script);
    static void SetDefaultShow(MediationAdUnit unit, MediationShowScript script);

    // A full-screen ad that is open (shown and not yet closed).
    [[nodiscard]] static bool IsFullscreenOpen();
    [[nodiscard]] static std::optional<MediationAdUnit> OpenFullscreenUnit();
    // The player closes the open full-screen ad (a rewarded one pays first when its script rewards).
    static void CloseFullscreen();
    // Fires a click on the open full-screen ad.
    static void ClickFullscreen();

    [[nodiscard]] static bool IsInitialised();
    [[nodiscard]] static bool IsBannerVisible();
    [[nodiscard]] static bool IsBannerLoaded();
    // Loads asked for and not yet answered.
    [[nodiscard]] static int OutstandingLoads(MediationAdUnit unit);

    // Every operation, in call order ("Init", "LoadInterstitial", "ShowRewardedVideo" (placement), ...).
    [[nodiscard]] static std::vector<SdkCall> Calls();
    [[nodiscard]] static std::vector<SdkCall> CallsOf(const std::string& operation);

    // The window's mode: full-screen ads stay open until the player closes them on a visible placeholder
    // (a "test ad" screen with a close button), and every load fills. Off: shows follow their scripts.
    static void SetInteractive(bool interactive);
    [[nodiscard]] static bool IsInteractive();

    // Drops the state, scripts, pending callbacks and subscribers (ResetAllStatics does this).
    static void Reset();
};

} // namespace eng::sdk
