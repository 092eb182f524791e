// The facade's ads area (abstract; kit/ZVAds implements it). Every operation also needs the ads
// manager's object to exist. Needs eng_render's colour type and the core's Value.
#pragma once

#include "engine/render/Colour.hpp"
#include "kit/ZVCore/Umbrella/AdShowingFlag.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Utils/Value.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace ZVCore {

// Result of a rewarded video; the ads manager's VideoResult.
enum class AdVideoResult : std::int32_t { Failed = 0, FailedNoInternet = 1, Skipped = 2, Finished = 3 };

class Umbrella::AdsAccess {
public:
    virtual ~AdsAccess() = default;

    // False without the manager.
    [[nodiscard]] virtual bool CanShowInterstitialAd(std::string_view location) = 0;
    virtual void ShowInterstitialAd(std::string_view location, std::function<void()> finished) = 0;
    virtual void ShowRewardAd(std::string_view location, std::function<void(AdVideoResult)> result) = 0;
    virtual void SetBannerAdsEnabled(bool enabled) = 0;
    virtual void SetBannerSizeToRegular() = 0;
    virtual void SetBannerSizeToRectangular() = 0;
    virtual void SetBannerBackgroundColor(const eng::Colour& colour) = 0;
    // Provider name to waterfall status for every provider that reports one; none when none does; an
    // empty table without the manager.
    [[nodiscard]] virtual std::optional<Hashtable> GetProvidersWaterfallStatus() = 0;

    // Whether a full-screen ad shows; answers before the ads area is registered.
    [[nodiscard]] static bool IsAdShowing() noexcept { return AdShowingFlag::IsShowing(); }
};

} // namespace ZVCore
