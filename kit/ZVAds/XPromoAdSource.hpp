// What the ad systems ask of the cross-promotion ads manager, and the cross-promotion ad events they
// hear. Cross-promotion sits above the ads area, so its manager implements this interface and raises
// these events (its own event hub forwards to them); the defaults answer "cross-promotion off". Needs
// eng_events and the provider base.
#pragma once

#include "engine/events/Event.hpp"
#include "kit/ZVAds/AdsProviderBase.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace ZVAds {

class XPromoAdSource {
public:
    using ShownCallback = std::function<void()>;

    virtual ~XPromoAdSource() = default;

    [[nodiscard]] virtual bool IsXPromoEnabled() const { return false; }
    [[nodiscard]] virtual bool IsDeviceSupported() const { return false; }
    [[nodiscard]] virtual bool IsInterstitialAdAvailable() const { return false; }
    [[nodiscard]] virtual bool IsRewardAdAvailable() const { return false; }
    [[nodiscard]] virtual bool IsInterstitialNoFillAllowed() const { return false; }
    [[nodiscard]] virtual bool IsRewardNoFillAllowed() const { return false; }
    // Whether the cross-promotion ad beats the provider's waiting one.
    [[nodiscard]] virtual bool CanDisplayInterstitialAd(const AdsProviderBase* /*provider*/) const {
        return false;
    }
    [[nodiscard]] virtual bool CanDisplayRewardAd(const AdsProviderBase* /*provider*/) const { return false; }
    // `shown` runs when the ad is on screen.
    virtual void ShowInterstitialAd(const std::string& /*adUniqueId*/, const std::string& /*adLocation*/,
                                    const AdsProviderBase* /*provider*/, bool /*providerNoFill*/,
                                    ShownCallback /*shown*/) {}
    virtual void ShowRewardAd(const std::string& /*adUniqueId*/, const std::string& /*adLocation*/,
                              const AdsProviderBase* /*provider*/, bool /*providerNoFill*/,
                              ShownCallback /*shown*/) {}
    [[nodiscard]] virtual bool SimulationMode() const { return false; }
    [[nodiscard]] virtual std::string GetDisplayingInterstitialAdId() const { return {}; }
    [[nodiscard]] virtual std::string GetDisplayingRewardAdId() const { return {}; }
    // The saved total of cross-promotion impressions.
    [[nodiscard]] virtual int GetImpressionsCount() const { return 0; }
};

// The cross-promotion ads manager's ad events that the ad systems hear.
class XPromoAdEvents {
public:
    XPromoAdEvents() = delete;

    static eng::Event<> InterstitialStarted;
    static eng::Event<> InterstitialFinished;
    static eng::Event<const std::string&> InterstitialShowFailed;
    static eng::Event<> InterstitialClicked;
    static eng::Event<> RewardStarted;
    static eng::Event<const std::string&> RewardShowFailed;
    static eng::Event<> RewardRewarded;
    static eng::Event<> RewardSkipped;
    static eng::Event<> RewardClicked;
};

} // namespace ZVAds
