// Component on the persistent object "AdsManager": interstitials, rewarded videos and banners through
// the mediation providers. Needs eng_core and the kit's Value.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/render/Colour.hpp"
#include "kit/ZVAds/AdsProviderBase.hpp"
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ZVXPromo {
class XPromoManager;
}

namespace ZVAds {

class AdsInterface;

// Least form: filled in with advertising.
// No ad systems or providers yet, so no ad ever shows.
class AdsManager : public eng::Component {
public:
    using VideoResult = ZVCore::AdVideoResult;
    enum class BannerSize : std::int32_t { REGULAR = 1, LARGE = 2, RECTANGULAR = 3, SMART = 4 };

    static constexpr const char* OBJECT_NAME = "AdsManager";

    void Initialise(AdsInterface* rewardedVideoDelegate, AdsInterface* interstitialDelegate,
                    AdsInterface* bannerDelegate, AdsInterface* nativeAdDelegate,
                    ZVXPromo::XPromoManager* xPromoManager);
    void CoreInitialisationCompleted() {}
    void DoOnApplicationPause(bool /*paused*/) {}

    [[nodiscard]] bool CanShowInterstitial(std::string_view /*location*/, bool /*skipCoolDown*/) const {
        return false;
    }
    // No interstitial can show: the callback runs at once (exactly once per request).
    void TryToShowInterstitial(std::string_view location, std::function<void()> finished, bool skipCoolDown);
    // No video can show: the callback hears Failed at once.
    void ShowRewardAdAd(std::string_view location, std::function<void(VideoResult)> result);
    void EnableBannerAds(bool enabled) noexcept { m_bannerAdsEnabled = enabled; }
    // Both sizes are the regular banner.
    void SetBannerSizeToRegular() noexcept { m_bannerSize = BannerSize::REGULAR; }
    void SetBannerSizeToRectangular() noexcept { m_bannerSize = BannerSize::REGULAR; }
    void SetBannerBackgroundColor(const eng::Colour& colour) noexcept { m_bannerBackgroundColour = colour; }

    [[nodiscard]] const std::vector<std::unique_ptr<AdsProviderBase>>& GetAdsProviders() const noexcept {
        return m_adsProviders;
    }

protected:
    std::vector<std::unique_ptr<AdsProviderBase>> m_adsProviders;

private:
    BannerSize m_bannerSize = BannerSize::REGULAR;
    eng::Colour m_bannerBackgroundColour{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_bannerAdsEnabled = false;
};

} // namespace ZVAds
