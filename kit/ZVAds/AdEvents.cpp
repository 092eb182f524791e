/*
 * Defines the static ad events and the Send functions in front of them. A Send call takes one of
 * two routes: it raises an event defined here, or it passes the call to the core's class of the
 * same name, whose listeners do not subscribe to this one. The ZVCore:: prefix on those calls is
 * essential, since a plain AdEvents would name this class and the function would call itself
 * without end.
 */
#include "kit/ZVAds/AdEvents.hpp"

#include "kit/ZVCore/Input/AdEvents.hpp"

namespace ZVAds {

eng::Event<const std::string&> AdEvents::RewardAdShown{eng::STATIC_HUB, "AdEvents.RewardAdShown"};
eng::Event<const std::string&> AdEvents::RewardAdSkipped{eng::STATIC_HUB, "AdEvents.RewardAdSkipped"};
eng::Event<const std::string&> AdEvents::InterstitialAdShown{eng::STATIC_HUB, "AdEvents.InterstitialAdShown"};
eng::Event<const std::string&> AdEvents::CrossPromotionAdShown{eng::STATIC_HUB,
                                                               "AdEvents.CrossPromotionAdShown"};
eng::Event<const CoreMediatorImpressionData&> AdEvents::OnMediatorRevenuePaidEvent{
    eng::STATIC_HUB, "AdEvents.OnMediatorRevenuePaidEvent"};
eng::Event<std::int64_t> AdEvents::AdBreakFinishedEvent{eng::STATIC_HUB, "AdEvents.AdBreakFinishedEvent"};
eng::Event<const CoreMediatorImpressionData&> AdImpressionEvents::OnAdRevenuePaidEvent{
    eng::STATIC_HUB, "AdImpressionEvents.OnAdRevenuePaidEvent"};

void AdEvents::SendRewardAdShownEvent(const std::string& location) {
    RewardAdShown.Raise(location);
}

void AdEvents::SendRewardAdSkipped(const std::string& location) {
    RewardAdSkipped.Raise(location);
}

void AdEvents::SendInterstitialAdShownEvent(const std::string& location) {
    InterstitialAdShown.Raise(location);
}

void AdEvents::SendCrossPromotionAdShownEvent(const std::string& location) {
    CrossPromotionAdShown.Raise(location);
}

// Raises the event in AdEvents only; AdImpressionEvents has a separate one with the same payload,
// and listeners of one do not hear the other.
void AdEvents::SendMediatorRevenuePaidEvent(const CoreMediatorImpressionData& data) {
    OnMediatorRevenuePaidEvent.Raise(data);
}

void AdEvents::SendAdBreakFinished(std::int64_t amount) {
    AdBreakFinishedEvent.Raise(amount);
}

// Separate from the per-kind events above: sending a reward or interstitial event does not send
// this one, so the caller has to make both calls.
void AdEvents::SendAdShownEvent(const std::string& location) {
    ZVCore::AdEvents::SendAdShownEvent(location);
}

void AdEvents::SendAdStartedShowEvent() {
    ZVCore::AdEvents::SendAdStartedShowEvent();
}

void AdEvents::SendAdFailedShowEvent() {
    ZVCore::AdEvents::SendAdFailedShowEvent();
}

void AdEvents::SendFullscreenAdStartedEvent(const std::string& providerName) {
    ZVCore::AdEvents::SendFullscreenAdStartedEvent(providerName);
}

void AdEvents::SendFullscreenAdFinishedEvent(AdType adType) {
    // The core takes a plain int, so the numeric values of AdType are part of what its listeners
    // receive, and renumbering the enum would change their meaning.
    ZVCore::AdEvents::SendFullscreenAdFinishedEvent(static_cast<int>(adType));
}

void AdImpressionEvents::SendRevenuePaidEvent(const CoreMediatorImpressionData& data) {
    OnAdRevenuePaidEvent.Raise(data);
}

} // namespace ZVAds
