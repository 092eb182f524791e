// Base of every mediation provider: the operations the ad systems call, the formats it was dealt, and
// the providers' shared static events through which a provider reports loads, starts, clicks, failures
// and ends. Needs eng_events, eng_render's colour, eng_core's objects and the kit's Value.
#pragma once

#include "engine/events/Event.hpp"
#include "engine/render/Colour.hpp"
#include "kit/ZVAds/AdTypes.hpp"
#include "kit/ZVCore/Utils/Value.hpp"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
// A declaration is enough because Init takes only a pointer; a provider that uses the parent
// object includes the full header itself.
class Object;
}

namespace ZVAds {

// Calls go down through the virtual methods and reports come back through the static events.
// Methods with a body here are optional for a provider; the pure virtual ones, from
// SetBannersVisible on, have to be written by each concrete class. Most defaults do nothing and
// report nothing, so a provider overrides whatever its formats need.
class AdsProviderBase {
public:
    using ShownCallback = std::function<void()>;

    AdsProviderBase() = default;
    virtual ~AdsProviderBase() = default;
    // A copy would be a second provider with the same name and its own flags; providers are shared
    // through shared_ptr instead.
    AdsProviderBase(const AdsProviderBase&) = delete;
    AdsProviderBase& operator=(const AdsProviderBase&) = delete;

    // Called by the checker and the ads manager, possibly several times: a provider sets itself up once.
    virtual void Init(eng::Object* /*parentObject*/) {}
    // OnEnable and OnDisable follow the ads manager's component. The manager forwards them only to
    // providers it has already collected, so an enable that comes before its Initialise reaches
    // none; set-up belongs in Init.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    [[nodiscard]] virtual int GetWaterfallIndex() const { return -1; }
    // The defaults differ by format: interstitials and rewarded videos count as ready unless a
    // provider says otherwise, native ads as not ready. A provider that can run out of
    // interstitials has to override this.
    [[nodiscard]] virtual bool IsInterstitialReady() const { return true; }
    [[nodiscard]] virtual bool IsNativeReady() const { return false; }
    // The Deal methods mark a format as assigned to this provider. An override has to call the
    // base version or set the flag itself, or the matching IsProviding query stays false. Dealing
    // twice changes nothing, and no method here takes a format away again.
    virtual void DealInterstial() { m_providingInt = true; }
    virtual void DealRewards() { m_providingRV = true; }
    virtual void DealBanners() { m_providingBanner = true; }
    virtual void DealNatives() { m_providingNative = true; }
    // `adShowCalledCallback` (may be empty) runs when the provider puts the ad on screen.
    virtual void ShowInterstitial(std::string_view /*location*/, ShownCallback /*adShowCalledCallback*/) {}
    // Asks about a limit on one location, separately from whether an ad is loaded; by default no
    // location is capped.
    [[nodiscard]] virtual bool IsInterstitialPlacementCapped(std::string_view /*location*/) const {
        return false;
    }
    // True by default, so a provider that keeps this answer but not a working ShowRewardedVideo
    // would be asked for videos it cannot show.
    [[nodiscard]] virtual bool IsRewardedVideoAvailable(std::string_view /*location*/) const { return true; }
    // The default neither runs the callback nor raises an event. An override should report how the
    // attempt went through the rewarded events, since this method returns nothing.
    virtual void ShowRewardedVideo(std::string_view /*location*/, ShownCallback /*adShowCalledCallback*/) {}
    virtual void OnApplicationPause(bool /*isPaused*/) {}
    // Called by the ads manager on each of its updates with the unscaled time since the last
    // frame, so a provider can add the values up for its own timers.
    virtual void Update(float /*seconds*/) {}
    virtual void LoadBanner() {}
    virtual void SetBannerPosition(BannerPosition /*pos*/) {}
    virtual void SetBannerSize(BannerSize /*size*/) {}
    virtual void SetBannerBackgroundColor(const eng::Colour& /*color*/) {}
    virtual void DestroyBanner() {}
    // May come more than once, whenever the consent event is raised. An exception thrown here is
    // caught and logged by the ads manager, but that provider may then be left with its old
    // setting.
    virtual void SetConsent(bool /*consented*/) {}
    virtual void LoadNativeAd() {}
    // The type inside nativeObject is not checked by this interface: the game and the provider
    // have to agree on it, and a std::any_cast to another type fails.
    virtual void ShowNativeAd(std::string_view /*location*/, const std::any& /*nativeObject*/,
                              ShownCallback /*adShowCalledCallback*/) {}
    virtual void DestroyNative() {}
    // False by default, in line with IsNativeReady: a provider has to opt in to native ads by
    // overriding both.
    [[nodiscard]] virtual bool IsNativeAdAvailable(std::string_view /*location*/) const { return false; }
    // None while the provider has no status to report.
    [[nodiscard]] virtual std::optional<ZVCore::Value> GetWaterfallStatusData() const { return std::nullopt; }
    // Separate from LoadBanner and DestroyBanner: it takes only a visibility, so hiding a banner
    // need not mean giving it up.
    virtual void SetBannersVisible(bool visible) = 0;
    // The unique name the settings' provider lists use.
    [[nodiscard]] virtual std::string GetProviderName() const = 0;
    virtual void ClearInterstitial() = 0;
    // The four impression getters return none when the provider has nothing to tell for that
    // format. Inside a returned record Revenue may be empty too, which is not the same as a
    // revenue of zero.
    [[nodiscard]] virtual std::optional<CoreMediatorImpressionData>
    GetCoreInterstitialImpressionData() const = 0;
    [[nodiscard]] virtual std::optional<CoreMediatorImpressionData> GetCoreRewardImpressionData() const = 0;
    [[nodiscard]] virtual std::optional<CoreMediatorImpressionData> GetCoreBannerImpressionData() const = 0;
    [[nodiscard]] virtual std::optional<CoreMediatorImpressionData> GetCoreNativeImpressionData() const = 0;
    // The four setters receive the result of comparing providers for one format. The best rival
    // bid and the joint JSON are both optional, so an implementation has to cope with a sole
    // bidder.
    virtual void SetCompetitorDataInterstitial(const CoreCompetitorImpressionData& data) = 0;
    virtual void SetCompetitorDataRewarded(const CoreCompetitorImpressionData& data) = 0;
    virtual void SetCompetitorDataBanner(const CoreCompetitorImpressionData& data) = 0;
    virtual void SetCompetitorDataNative(const CoreCompetitorImpressionData& data) = 0;

    // True once the format was dealt; it says nothing about whether an ad is loaded, which the
    // ready and available queries answer.
    [[nodiscard]] bool IsProvidingInterstitials() const noexcept { return m_providingInt; }
    [[nodiscard]] bool IsProvidingRewardVideo() const noexcept { return m_providingRV; }
    [[nodiscard]] bool IsProvidingBanner() const noexcept { return m_providingBanner; }
    [[nodiscard]] bool IsProvidingNative() const noexcept { return m_providingNative; }

    // Equal names; a missing provider has no name, and two missing ones match.
    [[nodiscard]] static bool DoProvidersNamesMatch(const AdsProviderBase* first,
                                                    const AdsProviderBase* second);
    // One instance of every concrete provider class of the program.
    [[nodiscard]] static std::vector<std::shared_ptr<AdsProviderBase>> GetAllProjectProviders();

    // ---- the providers' events ----
    static eng::Event<> OnInterstitialAdReadyEvent;
    // These belong to the class, not to a provider object: one subscription covers all providers,
    // and it does not end when a provider is destroyed, so each listener has to unsubscribe
    // itself.
    static eng::Event<> OnInterstitialAdLoadEvent;
    static eng::Event<const std::string&> OnInterstitialAdLoadFailedEvent;
    static eng::Event<> OnInterstitialAdShowSucceededEvent;
    static eng::Event<const std::string&> OnInterstitialAdShowFailedEvent;
    static eng::Event<const std::string&> OnInterstitialAdClickedEvent;
    // The record arrives by reference; a listener that needs it after its handler returns should
    // keep a copy.
    static eng::Event<const CoreAdImpressionData&> OnInterstitialAdStartedEvent;
    static eng::Event<const std::string&> OnInterstitialAdFinishedEvent;
    static eng::Event<> OnBannerAdLoadedEvent;
    static eng::Event<const std::string&> OnBannerAdLoadFailedEvent;
    static eng::Event<> OnBannerAdClickedEvent;
    static eng::Event<> OnBannerAdScreenPresentedEvent;
    static eng::Event<> OnBannerAdScreenDismissedEvent;
    static eng::Event<> OnBannerAdLeftApplicationEvent;
    static eng::Event<> OnRewardedAdLoadEvent;
    static eng::Event<> OnRewardedVideoAdLoadedEvent;
    static eng::Event<const CoreAdImpressionData&> OnRewardedVideoAdStartedEvent;
    // A started video can end with this event, with the skipped one or with a failure; only this
    // one stands for an earned reward.
    static eng::Event<> OnRewardedVideoAdRewardedEvent;
    static eng::Event<int, const std::string&> OnRewardedVideoAdShowFailedEvent;
    static eng::Event<const std::string&> OnRewardedVideoAdClickedEvent;
    static eng::Event<> OnRewardedVideoAdSkippedEvent;
    static eng::Event<> OnNativeAdLoadedEvent;
    static eng::Event<const std::string&> OnNativeAdLoadFailedEvent;
    static eng::Event<> OnNativeAdShowSucceededEvent;
    static eng::Event<> OnNativeAdClickedEvent;
    static eng::Event<> OnNativeAdStartedEvent;
    static eng::Event<const std::string&> OnNativeAdFinishedEvent;

    // Raising functions for providers, one per event; the event types above fix their arguments,
    // so a changed signature has to be changed in both places.
    static void OnInterstitialAdReady();
    static void OnInterstitialAdLoad();
    static void OnInterstitialAdLoadFailed(const std::string& error);
    static void OnInterstitialAdShowSucceeded();
    static void OnInterstitialAdShowFailed(const std::string& error);
    static void OnInterstitialAdClicked(const std::string& location);
    static void OnInterstitialAdStarted(const CoreAdImpressionData& data);
    static void OnInterstitialAdFinished(const std::string& adUnit);
    static void OnBannerAdLoaded();
    static void OnBannerAdLoadFailed(const std::string& error);
    static void OnBannerAdClicked();
    static void OnBannerAdScreenPresented();
    static void OnBannerAdScreenDismissed();
    static void OnRewardedAdLoad();
    static void OnRewardedVideoAdLoaded();
    static void OnRewardedVideoAdStarted(const CoreAdImpressionData& data);
    static void OnRewardedVideoAdRewarded();
    static void OnRewardedVideoAdShowFailed(int code, const std::string& error);
    static void OnRewardedVideoAdClicked(const std::string& location);
    static void OnRewardedVideoAdSkipped();

protected:
    // Start false and are set by the Deal methods. They are protected so that a provider
    // overriding a Deal method can still set its flag; other code reads them through the
    // IsProviding queries.
    bool m_providingInt = false;
    bool m_providingBanner = false;
    bool m_providingRV = false;
    bool m_providingNative = false;
};

} // namespace ZVAds
