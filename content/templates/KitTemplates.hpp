// The kit's popup and screen templates, built as code and registered by resource path: the splash, the
// loading screen, the information popup, the no-connection popup, the app-update popup, the ad popups,
// the meta-game popups, the creative player's buttons and the cross-promotion views.
// Needs the kit's core UI.
#pragma once

namespace content {

inline constexpr const char* SPLASH_SCREEN_TEMPLATE = "Prefabs/Popups/SplashScreen";
inline constexpr const char* LOADING_SCREEN_TEMPLATE = "Prefabs/Loading/LoadingScreen";
inline constexpr const char* INFO_POPUP_TEMPLATE = "Prefabs/Popups/PopUpInfo";
inline constexpr const char* FORCE_CONNECTION_POPUP_TEMPLATE = "Prefabs/Popups/PopUpForceConnection";
// Shown by the backend client when the backend asks for an app update.
inline constexpr const char* FORCE_UPGRADE_POPUP_TEMPLATE = "Prefabs/Popups/PopupForceUpgrade";

// The ads area's: the clear-interstitial cover, the rewarded-ad blocker, the ad-break popup and the
// banner backdrop.
inline constexpr const char* CLEAR_INTERSTITIAL_TEMPLATE = "Prefabs/Ads/ClearInterstitialPopUp";
inline constexpr const char* REWARD_AD_BLOCKER_TEMPLATE = "Prefabs/Ads/RewardAdBlocker";
inline constexpr const char* AD_BREAK_POPUP_TEMPLATE = "Prefabs/Ads/AdBreakPopup";
inline constexpr const char* BANNER_BACKGROUND_TEMPLATE = "Prefabs/Ads/BannerBackground";

// The five-star rating popup (the rating interface's template); the other meta-game popups register at
// the kit's own paths: offline earnings, settings, prize box and cosmetic unlock.
inline constexpr const char* RATE_POPUP_TEMPLATE = "Prefabs/Popups/RatePopUp";

// The kit's own consent popup (the consent interface's template).
inline constexpr const char* GDPR_POPUP_TEMPLATE = "Prefabs/Popups/PopUpGDPR";

// The cross-promotion interface's three templates, and the publish button.
inline constexpr const char* CROSS_PROMOTION_AMBIENT_TEMPLATE =
    "Prefabs/CrossPromotion/CrossPromotionAmbient";
inline constexpr const char* CROSS_PROMOTION_INTERSTITIAL_TEMPLATE =
    "Prefabs/CrossPromotion/CrossPromotionInterstitial";
inline constexpr const char* CROSS_PROMOTION_BANNER_TEMPLATE = "Prefabs/CrossPromotion/CrossPromotionBanner";
inline constexpr const char* PUBLISH_BUTTON_TEMPLATE = "Prefabs/CrossPromotion/PublishButton";

// Registers every template above (again: replaces the builders).
void RegisterKitTemplates();

// The builders, one per template.
void RegisterSplashScreenTemplate();
void RegisterLoadingScreenTemplate();
void RegisterInfoPopUpTemplates();
void RegisterAdTemplates();
void RegisterMetaPopupTemplates();
void RegisterGDPRPopUpTemplate();
void RegisterCrossPromotionTemplates();
// The creative player's stage buttons, at the player's own paths.
void RegisterXPromoTemplates();

} // namespace content
