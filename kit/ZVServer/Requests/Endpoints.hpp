// Every backend service path the client calls, relative to the environment's base URL, with the object
// and action segments the builders add. Standard library only.
#pragma once

#include <string_view>

namespace ZVServer::Requests::Endpoints {

inline constexpr std::string_view METHOD_GET = "GET";
inline constexpr std::string_view METHOD_POST = "POST";
inline constexpr std::string_view METHOD_PUT = "PUT";

inline constexpr std::string_view GAMES_SETTINGS = "games-settings";
inline constexpr std::string_view GDPR = "gdpr";
inline constexpr std::string_view GDPR_ACTION_CONSENT = "consent";
inline constexpr std::string_view USERS = "users";
inline constexpr std::string_view USERS_ACTION_CIRCLET_AUTHENTICATE = "circlet-authenticate";
inline constexpr std::string_view ANALYTICS_EVENTS = "analytics_events";
inline constexpr std::string_view ADLUME_IMPRESSIONS = "adlume-impressions";
inline constexpr std::string_view BANK = "bank";
inline constexpr std::string_view INVENTORY = "inventory";
inline constexpr std::string_view INVENTORY_ITEMS = "inventory-items";
inline constexpr std::string_view INVENTORY_CONSUME = "inventory/consume";
inline constexpr std::string_view PRODUCTS = "products";
inline constexpr std::string_view PRODUCTS_ACTION_PURCHASE = "purchase";
inline constexpr std::string_view CURRENCIES = "currencies";
inline constexpr std::string_view PARTIAL_ONLINE_DATA = "partial-online-data";
inline constexpr std::string_view CROSS_PROMOTION = "cross-promotion";
inline constexpr std::string_view XPROMO_QUERY = "xpromo/query";
inline constexpr std::string_view XPROMO_PREDICT = "xpromo/predict";
inline constexpr std::string_view LEVELS = "dravolk/levels";

// The cached object that answers a settings request.
inline constexpr std::string_view SETTINGS_CACHE_OBJECT = "settings";

} // namespace ZVServer::Requests::Endpoints
