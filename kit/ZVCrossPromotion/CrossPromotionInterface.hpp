// Scene component that configures the cross-promotion display: the ambient, interstitial and banner
// templates; the location names keep their defaults. Needs eng_core and eng_scenes.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scenes/Template.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionDisplay.hpp"

namespace ZVCrossPromotion {

class CrossPromotionInterface : public eng::Component, public CrossPromotionDisplay::IDelegate {
public:
    // Editor-set.
    eng::Template m_prefabCrossPromotionAmbient;
    eng::Template m_prefabCrossPromotionInterstitial;
    eng::Template m_prefabCrossPromotionBanner;

    eng::Template GetPrefabCrossPromotionAmbient() override { return m_prefabCrossPromotionAmbient; }
    eng::Template GetPrefabCrossPromotionInterstitial() override {
        return m_prefabCrossPromotionInterstitial;
    }
    eng::Template GetPrefabCrossPromotionBanner() override { return m_prefabCrossPromotionBanner; }
    std::optional<std::string> GetCrossPromotionInterstitialLocation() override { return std::nullopt; }
    std::optional<std::string> GetCrossPromotionBootInterstitialLocation() override { return std::nullopt; }
    std::optional<std::string> GetCrossPromotionBannerLocation() override { return std::nullopt; }
};

} // namespace ZVCrossPromotion
