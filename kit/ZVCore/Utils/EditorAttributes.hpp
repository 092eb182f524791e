// Editor annotations kept for the kit's data types: a sorting-layer name field and an auto-hook
// marker. Neither has run-time behaviour.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ZVCore {

struct SortingLayerAttribute {
    explicit SortingLayerAttribute(std::string_view name) : m_layerName(name) {}

    std::string m_layerName;

    // The sorting layers of the kit's overlays, in order.
    static constexpr std::array<std::string_view, 15> s_layers = {
        "RateUsPopUp",
        "PopUpForceConnection",
        "ForceUpgradePopup",
        "BannerAdBlocker",
        "CrossPromotionBanner",
        "SpecialOffer",
        "PopUpClearInterstitial",
        "PopupAdBreak",
        "RewardAdBlocker",
        "PopUpInfo",
        "PopUpGDPR",
        "FakeSplashScreen",
        "CrossPromoInterstitial",
        "LoadingScreen",
        "IDFAPopUp",
    };
};

struct AutohookAttribute {};

} // namespace ZVCore
