/*
 * Defines the cross-promotion ad events and the send methods that raise them. Each send raises the
 * event declared in this class first, with the impression or error data, and then its counterpart
 * in XPromoAdEvents. The started, finished, rewarded, skipped and clicked counterparts carry no
 * arguments, so a listener that needs the ad, its campaign or its cost has to subscribe to the
 * events here.
 */
#include "kit/ZVXPromo/XPromoEvents.hpp"

#include "kit/ZVAds/XPromoAdSource.hpp"

namespace ZVXPromo {

using ZVAds::XPromoAdEvents;

// The header only declares these statics, so each needs its one definition here. The string
// repeats the member's name, so a rename touches both.
eng::Event<const XPromoAdInfo&> XPromoEvents::OnInterstitialAdStartedEvent{
    eng::STATIC_HUB, "XPromoEvents.OnInterstitialAdStartedEvent"};
eng::Event<const XPromoAdInfo&> XPromoEvents::OnInterstitialAdFinishedEvent{
    eng::STATIC_HUB, "XPromoEvents.OnInterstitialAdFinishedEvent"};
eng::Event<const XPromoAdInfo&> XPromoEvents::OnInterstitialAdClickedEvent{
    eng::STATIC_HUB, "XPromoEvents.OnInterstitialAdClickedEvent"};
eng::Event<const std::string&> XPromoEvents::OnInterstitialAdShowFailedEvent{
    eng::STATIC_HUB, "XPromoEvents.OnInterstitialAdShowFailedEvent"};
eng::Event<const XPromoAdInfo&> XPromoEvents::OnRewardAdStartedEvent{eng::STATIC_HUB,
                                                                     "XPromoEvents.OnRewardAdStartedEvent"};
eng::Event<const XPromoAdInfo&> XPromoEvents::OnRewardAdRewardedEvent{eng::STATIC_HUB,
                                                                      "XPromoEvents.OnRewardAdRewardedEvent"};
// Carries an error code ahead of the text, unlike the interstitial failure event. XPromoManager
// sends 2 for a no-fill show that is not allowed, 1 when no ad is ready and 0 when the display
// itself failed.
eng::Event<std::int32_t, const std::string&> XPromoEvents::OnRewardAdShowFailedEvent{
    eng::STATIC_HUB, "XPromoEvents.OnRewardAdShowFailedEvent"};
eng::Event<const XPromoAdInfo&> XPromoEvents::OnRewardAdSkippedEvent{eng::STATIC_HUB,
                                                                     "XPromoEvents.OnRewardAdSkippedEvent"};
eng::Event<const XPromoAdInfo&> XPromoEvents::OnRewardAdClickedEvent{eng::STATIC_HUB,
                                                                     "XPromoEvents.OnRewardAdClickedEvent"};

void XPromoEvents::SendOnInterstitialAdStartedEvent(const XPromoAdInfo& info) {
    OnInterstitialAdStartedEvent.Raise(info);
    XPromoAdEvents::InterstitialStarted.Raise();
}
void XPromoEvents::SendOnInterstitialAdFinishedEvent(const XPromoAdInfo& info) {
    OnInterstitialAdFinishedEvent.Raise(info);
    XPromoAdEvents::InterstitialFinished.Raise();
}
void XPromoEvents::SendOnInterstitialAdClickedEvent(const XPromoAdInfo& info) {
    OnInterstitialAdClickedEvent.Raise(info);
    XPromoAdEvents::InterstitialClicked.Raise();
}
void XPromoEvents::SendOnInterstitialAdShowFailedEvent(const std::string& error) {
    OnInterstitialAdShowFailedEvent.Raise(error);
    XPromoAdEvents::InterstitialShowFailed.Raise(error);
}
void XPromoEvents::SendOnRewardAdStartedEvent(const XPromoAdInfo& info) {
    OnRewardAdStartedEvent.Raise(info);
    XPromoAdEvents::RewardStarted.Raise();
}
// For a reward ad this takes the place of a finished event: XPromoManager::AdDisplayFinished sends
// it when the display ends, in simulation mode too.
void XPromoEvents::SendOnRewardAdRewardedEvent(const XPromoAdInfo& info) {
    OnRewardAdRewardedEvent.Raise(info);
    XPromoAdEvents::RewardRewarded.Raise();
}
// The error code stops at the first event; the counterpart receives the text alone.
void XPromoEvents::SendOnRewardAdShowFailedEvent(std::int32_t errorCode, const std::string& error) {
    OnRewardAdShowFailedEvent.Raise(errorCode, error);
    XPromoAdEvents::RewardShowFailed.Raise(error);
}
void XPromoEvents::SendOnRewardAdSkippedEvent(const XPromoAdInfo& info) {
    OnRewardAdSkippedEvent.Raise(info);
    XPromoAdEvents::RewardSkipped.Raise();
}
void XPromoEvents::SendOnRewardAdClickedEvent(const XPromoAdInfo& info) {
    OnRewardAdClickedEvent.Raise(info);
    XPromoAdEvents::RewardClicked.Raise();
}

} // namespace ZVXPromo
