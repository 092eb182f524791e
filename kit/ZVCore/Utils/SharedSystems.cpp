/*
 * Turns category values into text through one constant table, in which a category's integer value
 * is its position. Both lookups read that table and hand out views of it, so nothing is allocated.
 */
#include "kit/ZVCore/Utils/SharedSystems.hpp"

#include <array>

namespace ZVCore {

namespace {

constexpr std::array<std::string_view, SharedSystems::MAX_SYSTEMS> NAMES = {
    "SERVER",
    "HTTP_REQUEST",
    "HTTP_RESPONSE",
    "SERVER_OBJECT",
    "SERVER_CACHE",
    "SERVER_QUEUE",
    "AUTHENTICATION",
    "ANALYTICS",
    "ANALYTICS_STORAGE",
    "AUDIO",
    "SCREENS",
    "POPUPS",
    "ADS",
    "ADS_BANNER",
    "ADS_INTERSTITIAL",
    "ADS_REWARDED",
    "AD_QUALITY",
    "CONSENT",
    "SAVE_DATA",
    "CROSS_PROMOTION",
    "XPROMO",
    "GAME_SETTINGS",
    "HAPTICS",
    "ATTRIBUTION",
    "RATING",
    "GAME_CORE",
    "GAMEPLAY",
    "WEB_RESOURCES",
    "LOADING",
    "LOCALISATION",
    "MARKET",
    "IN_APP_PURCHASES",
    "NETWORK_TIME",
    "REACHABILITY",
    "NOTIFICATIONS",
    "DEVICE",
    "PERMISSIONS",
    "SOCIAL",
    "LOCATION",
    "CRASH_REPORTING",
    "WEB_VIEW",
    "VIDEO",
    "USER_INTERFACE",
    "EVENTS",
    "SCENES",
    "RESOURCES",
    "ANDROID_BRIDGE",
    "STARTUP",
    "OTHER",
};
// An array given too few names would still compile and end in empty ones, so a change in the
// number of categories stops the build here. The order isn't checked: each name must sit at its
// enumerator's value.
static_assert(SharedSystems::MAX_SYSTEMS == 49);

} // namespace

std::string_view SharedSystems::Name(Systems system) noexcept {
    const int index = static_cast<int>(system);
    return index >= 0 && index < MAX_SYSTEMS ? NAMES[static_cast<size_t>(index)] : std::string_view();
}

std::span<const std::string_view> SharedSystems::Names() noexcept {
    return NAMES;
}

} // namespace ZVCore
