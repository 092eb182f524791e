// Scene component that configures advertising: the five templates set in the editor. It fills all four
// delegate roles of the ads manager. Needs eng_core and the ad systems' delegate interfaces.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scenes/Template.hpp"
#include "kit/ZVAds/AdSystemBanners.hpp"
#include "kit/ZVAds/AdSystemInterstitials.hpp"
#include "kit/ZVAds/AdSystemRewardVideos.hpp"

namespace ZVAds {

class AdsInterface : public eng::Component,
                     public AdSystemRewardVideos::IDelegate,
                     public AdSystemInterstitials::IDelegate,
                     public AdSystemBanners::IDelegate,
                     public AdSystemNative::IDelegate {
public:
    eng::Template m_prefabRewardAdBlocker;
    eng::Template m_prefabInterstitialClear;
    eng::Template m_prefabBannerBackground;
    eng::Template m_prefabAdBreakPopup;
    eng::Template m_nativeViewObject;

    [[nodiscard]] eng::Template GetRewardAdBlocker() override { return m_prefabRewardAdBlocker; }
    [[nodiscard]] eng::Template GetInterstitialClearPrefab() override { return m_prefabInterstitialClear; }
    [[nodiscard]] eng::Template GetAdBreakPopup() override { return m_prefabAdBreakPopup; }
    [[nodiscard]] eng::Template GetBannerBackgroundPrefab() override { return m_prefabBannerBackground; }
    [[nodiscard]] eng::Template GetNativeView() override { return m_nativeViewObject; }
};

} // namespace ZVAds
