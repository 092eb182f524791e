// The ad events the ads area raises. The five the core hears (started, shown, failed, full-screen
// started and finished) live in the core's hub (kit/ZVCore/Input/AdEvents.hpp) because the core cannot
// link upward; this hub forwards its Send calls for those and owns the others. Every raise is guarded:
// a listener that throws is logged and the others still run, so an ad request always ends. Needs
// eng_events.
#pragma once

#include "engine/events/Event.hpp"
#include "kit/ZVAds/AdTypes.hpp"

#include <cstdint>
#include <string>

namespace ZVAds {

class AdEvents {
public:
    AdEvents() = delete;

    // A rewarded video ended rewarded or skipped (the fixed cool-down listens).
    static eng::Event<const std::string&> RewardAdShown;
    // Nothing raises it.
    static eng::Event<const std::string&> RewardAdSkipped;
    // An interstitial finished; raised before AdShown so the cool-downs stamp first.
    static eng::Event<const std::string&> InterstitialAdShown;
    static eng::Event<const std::string&> CrossPromotionAdShown;
    static eng::Event<const CoreMediatorImpressionData&> OnMediatorRevenuePaidEvent;
    // The ad-break popup paid its reward.
    static eng::Event<std::int64_t> AdBreakFinishedEvent;

    static void SendRewardAdShownEvent(const std::string& location);
    static void SendRewardAdSkipped(const std::string& location);
    static void SendInterstitialAdShownEvent(const std::string& location);
    static void SendCrossPromotionAdShownEvent(const std::string& location);
    static void SendMediatorRevenuePaidEvent(const CoreMediatorImpressionData& data);
    static void SendAdBreakFinished(std::int64_t amount);

    // The core's events.
    static void SendAdShownEvent(const std::string& location);
    static void SendAdStartedShowEvent();
    static void SendAdFailedShowEvent();
    static void SendFullscreenAdStartedEvent(const std::string& providerName);
    static void SendFullscreenAdFinishedEvent(AdType adType);
};

// Nothing raises or hears it; paid revenue travels on AdEvents.OnMediatorRevenuePaidEvent.
class AdImpressionEvents {
public:
    AdImpressionEvents() = delete;
    static eng::Event<const CoreMediatorImpressionData&> OnAdRevenuePaidEvent;
    static void SendRevenuePaidEvent(const CoreMediatorImpressionData& data);
};

} // namespace ZVAds
