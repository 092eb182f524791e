// The kit's popup and screen templates, built as code and registered by resource path: the splash, the
// loading screen, the information popup, the no-connection popup and the app-update popup. Needs the kit's
// core UI.
#pragma once

namespace content {

inline constexpr const char* SPLASH_SCREEN_TEMPLATE = "Prefabs/Popups/SplashScreen";
inline constexpr const char* LOADING_SCREEN_TEMPLATE = "Prefabs/Loading/LoadingScreen";
inline constexpr const char* INFO_POPUP_TEMPLATE = "Prefabs/Popups/PopUpInfo";
inline constexpr const char* FORCE_CONNECTION_POPUP_TEMPLATE = "Prefabs/Popups/PopUpForceConnection";
// Shown by the backend client when the backend asks for an app update.
inline constexpr const char* FORCE_UPGRADE_POPUP_TEMPLATE = "Prefabs/Popups/PopupForceUpgrade";

// Registers every template above (again: replaces the builders).
void RegisterKitTemplates();

// The builders, one per template.
void RegisterSplashScreenTemplate();
void RegisterLoadingScreenTemplate();
void RegisterInfoPopUpTemplates();

} // namespace content
