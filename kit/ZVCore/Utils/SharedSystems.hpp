// The kit's log categories, one per module or service; DebuggerSettings keys its switches by them.
#pragma once

#include <span>
#include <string_view>

namespace ZVCore {

class SharedSystems {
public:
    SharedSystems() = delete;

    enum class Systems : int {
        SERVER,
        HTTP_REQUEST,
        HTTP_RESPONSE,
        SERVER_OBJECT,
        SERVER_CACHE,
        SERVER_QUEUE,
        AUTHENTICATION,
        ANALYTICS,
        ANALYTICS_STORAGE,
        AUDIO,
        SCREENS,
        POPUPS,
        ADS,
        ADS_BANNER,
        ADS_INTERSTITIAL,
        ADS_REWARDED,
        AD_QUALITY,
        CONSENT,
        SAVE_DATA,
        CROSS_PROMOTION,
        XPROMO,
        GAME_SETTINGS,
        HAPTICS,
        ATTRIBUTION,
        RATING,
        GAME_CORE,
        GAMEPLAY,
        WEB_RESOURCES,
        LOADING,
        LOCALISATION,
        MARKET,
        IN_APP_PURCHASES,
        NETWORK_TIME,
        REACHABILITY,
        NOTIFICATIONS,
        DEVICE,
        PERMISSIONS,
        SOCIAL,
        LOCATION,
        CRASH_REPORTING,
        WEB_VIEW,
        VIDEO,
        USER_INTERFACE,
        EVENTS,
        SCENES,
        RESOURCES,
        ANDROID_BRIDGE,
        STARTUP,
        OTHER,
        MAX_SYSTEMS
    };

    static constexpr int MAX_SYSTEMS = static_cast<int>(Systems::MAX_SYSTEMS);

    // The enumeration name ("SAVE_DATA"); empty for values outside the categories.
    [[nodiscard]] static std::string_view Name(Systems system) noexcept;
    // Every category's name, in enumeration order.
    [[nodiscard]] static std::span<const std::string_view> Names() noexcept;
};

} // namespace ZVCore
