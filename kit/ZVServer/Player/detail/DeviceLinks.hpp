// How the player handler reaches the device settings and the app-event bridge: the advertising-id
// request, the ad-tracking answer event and the push-token event. A link whose operation the platform
// form does not offer stays idle (nothing is asked, nothing arrives). Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

#include <string_view>
#include <utility>

namespace ZVServer::Player::detail {

// Asks `settings` for the advertising id with `callback(id, trackingEnabled)`; false when it cannot ask.
template <class Settings, class Callback> bool RunAdvertisingIdPlugin(Settings& settings, Callback callback) {
    if constexpr (requires { settings.RunAdvertisingIdPlugin(callback); }) {
        settings.RunAdvertisingIdPlugin(std::move(callback));
        return true;
    } else {
        return false;
    }
}

// Subscribes `handler(trackingEnabled)` to the device settings' ad-tracking answer.
template <class Settings, class Handler>
eng::EventToken SubscribeIDFAReceived(const void* owner, std::string_view operation, Handler handler) {
    if constexpr (requires { Settings::IDFAReceived.Subscribe(owner, operation, handler); })
        return Settings::IDFAReceived.Subscribe(owner, operation, std::move(handler));
    else
        return {};
}

template <class Settings> void UnsubscribeIDFAReceived(const eng::EventToken& token) {
    if constexpr (requires { Settings::IDFAReceived.Unsubscribe(token); })
        Settings::IDFAReceived.Unsubscribe(token);
}

// Subscribes `handler(token)` to the bridge's push-notification registration.
template <class Bridge, class Handler>
eng::EventToken SubscribePushToken(const void* owner, std::string_view operation, Handler handler) {
    if constexpr (requires { Bridge::RegisteredForRemoteNotifications.Subscribe(owner, operation, handler); })
        return Bridge::RegisteredForRemoteNotifications.Subscribe(owner, operation, std::move(handler));
    else
        return {};
}

template <class Bridge> void UnsubscribePushToken(const eng::EventToken& token) {
    if constexpr (requires { Bridge::RegisteredForRemoteNotifications.Unsubscribe(token); })
        Bridge::RegisteredForRemoteNotifications.Unsubscribe(token);
}

} // namespace ZVServer::Player::detail
