// The cross-promotion ad events, raised by the ads manager. Each send also raises the ads area's event of
// the same name, which the ad systems hear. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"
#include "kit/ZVXPromo/XPromoAd.hpp"

#include <cstdint>
#include <string>

namespace ZVXPromo {

// Holds static members only: events for listeners to subscribe to and the methods that raise them.
// The events are public, but raising one directly would leave out its counterpart in
// XPromoAdEvents, so senders go through the Send methods.
class XPromoEvents {
public:
    // No object is needed, as the other members are all static.
    XPromoEvents() = delete;

    static eng::Event<const XPromoAdInfo&> OnInterstitialAdStartedEvent;
    static eng::Event<const XPromoAdInfo&> OnInterstitialAdFinishedEvent;
    static eng::Event<const XPromoAdInfo&> OnInterstitialAdClickedEvent;
    // Failure events carry no XPromoAdInfo, since a show can be refused before an impression
    // record exists.
    static eng::Event<const std::string&> OnInterstitialAdShowFailedEvent;
    static eng::Event<const XPromoAdInfo&> OnRewardAdStartedEvent;
    // A completed reward ad raises this one; there is no separate finished event for rewards.
    static eng::Event<const XPromoAdInfo&> OnRewardAdRewardedEvent;
    static eng::Event<std::int32_t, const std::string&> OnRewardAdShowFailedEvent;
    static eng::Event<const XPromoAdInfo&> OnRewardAdSkippedEvent;
    static eng::Event<const XPromoAdInfo&> OnRewardAdClickedEvent;

    static void SendOnInterstitialAdStartedEvent(const XPromoAdInfo& info);
    static void SendOnInterstitialAdFinishedEvent(const XPromoAdInfo& info);
    static void SendOnInterstitialAdClickedEvent(const XPromoAdInfo& info);
    static void SendOnInterstitialAdShowFailedEvent(const std::string& error);
    static void SendOnRewardAdStartedEvent(const XPromoAdInfo& info);
    static void SendOnRewardAdRewardedEvent(const XPromoAdInfo& info);
    static void SendOnRewardAdShowFailedEvent(std::int32_t errorCode, const std::string& error);
    static void SendOnRewardAdSkippedEvent(const XPromoAdInfo& info);
    static void SendOnRewardAdClickedEvent(const XPromoAdInfo& info);
};

} // namespace ZVXPromo
