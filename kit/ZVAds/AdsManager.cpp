#include "kit/ZVAds/AdsManager.hpp"

namespace ZVAds {

void AdsManager::Initialise(AdsInterface* /*rewardedVideoDelegate*/, AdsInterface* /*interstitialDelegate*/,
                            AdsInterface* /*bannerDelegate*/, AdsInterface* /*nativeAdDelegate*/,
                            ZVXPromo::XPromoManager* /*xPromoManager*/) {}

void AdsManager::TryToShowInterstitial(std::string_view /*location*/, std::function<void()> finished,
                                       bool /*skipCoolDown*/) {
    if (finished) finished();
}

void AdsManager::ShowRewardAdAd(std::string_view /*location*/, std::function<void(VideoResult)> result) {
    if (result) result(VideoResult::Failed);
}

} // namespace ZVAds
