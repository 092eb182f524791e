/*
 * Binds the advertising section and its nested classes to their document keys, and guards the few
 * values that need it when they are read. AdSettings is the root and holds the nested sections by
 * pointer; WaterfallDataSettings leads on through one AdTypes per platform to lists of Waterfall
 * entries. The guarded reads compute their result at each call and leave the fields as loaded, so
 * code that uses such a value should call the method and not read the field.
 */
#include "kit/ZVGameSettings/GameSettings/AdSettings.hpp"

#include <algorithm>

namespace ZVGameSettings::GameSettings {

void InterstitialLocation::AddMappings() {
    AddMapping("location", &InterstitialLocation::location);
    AddMapping("canShow", &InterstitialLocation::canShow);
    AddMapping("cooldown", &InterstitialLocation::cooldown);
    AddMapping("probability", &InterstitialLocation::probability);
    AddMapping("enableAdBreakPopup", &InterstitialLocation::enableAdBreakPopup);
    // Both thresholds are lists of floats, not single numbers.
    AddMapping("impressionsThreshold", &InterstitialLocation::impressionsThreshold);
    AddMapping("noFillImpressionsThreshold", &InterstitialLocation::noFillImpressionsThreshold);
}

void Coefficient::AddMappings() {
    AddMapping("metric", &Coefficient::metric);
    AddMapping("weight", &Coefficient::weight);
    AddMapping("relativeWeight", &Coefficient::relativeWeight);
    AddMapping("timeIntervalMs", &Coefficient::timeIntervalMs);
}

void PlayerAdScore::AddMappings() {
    AddMapping("maxAdTimeCompensationMs", &PlayerAdScore::maxAdTimeCompensationMs);
    AddMapping("noFillThresholdScaleFactor", &PlayerAdScore::noFillThresholdScaleFactor);
    // Each entry is a Coefficient record that maps its own keys, so a new per-metric value belongs
    // in that class and not here.
    AddMapping("coefficients", &PlayerAdScore::coefficients);
}

std::int64_t RewardAdBlockerSettings::GetOvertimeToKill() const noexcept {
    // The setting counts only above the floor: the default of 0 gives 1000 ms, and 2500 stays
    // 2500.
    return std::max(overtimeToKill, MIN_OVERTIME_TO_KILL);
}

void RewardAdBlockerSettings::AddMappings() {
    AddMapping("enabled", &RewardAdBlockerSettings::enabled);
    AddMapping("duration", &RewardAdBlockerSettings::duration);
    AddMapping("overtimeToKill", &RewardAdBlockerSettings::overtimeToKill);
    AddMapping("retryInterval", &RewardAdBlockerSettings::retryInterval);
}

bool SplashInterstitialSettings::ShowsOnBoot(std::int32_t bootCount) const noexcept {
    // Has to come before the modulo below, which would divide by zero with a showEveryXBoots of 0.
    if (startShowingAfterBoots <= 0 || showEveryXBoots <= 0) return false;
    // The step counts from boot zero, not from the start value: with a start of 3 and a step of 5
    // the ad shows on boots 5, 10 and 15, but not on 3. A boot count of 0 is divisible by any
    // step, yet it is turned down because the start is at least 1 here.
    return bootCount >= startShowingAfterBoots && bootCount % showEveryXBoots == 0;
}

void SplashInterstitialSettings::AddMappings() {
    AddMapping("startShowingAfterBoots", &SplashInterstitialSettings::startShowingAfterBoots);
    AddMapping("showEveryXBoots", &SplashInterstitialSettings::showEveryXBoots);
}

void Waterfall::AddMappings() {
    // The one key in this file written with an underscore; it differs from the member name adUnit.
    AddMapping("ad_unit", &Waterfall::adUnit);
    AddMapping("enable", &Waterfall::enable);
}

void AdTypes::AddMappings() {
    AddMapping("interstitial", &AdTypes::interstitial);
    AddMapping("reward", &AdTypes::reward);
    AddMapping("banner", &AdTypes::banner);
}

void WaterfallDataSettings::AddMappings() {
    // Both platforms are bound wherever the game runs, so picking the right one is left to the
    // reader of the settings.
    AddMapping("ios", &WaterfallDataSettings::ios);
    AddMapping("android", &WaterfallDataSettings::android);
    AddMapping("enableMultipleWaterfalls", &WaterfallDataSettings::enableMultipleWaterfalls);
    AddMapping("enableWaterfallsShuffle", &WaterfallDataSettings::enableWaterfallsShuffle);
}

void AdBreakPopupSettings::AddMappings() {
    // The Int and RV members come in pairs of the same type, so a key bound to the wrong one of a
    // pair would still compile.
    AddMapping("minRewardAmountInt", &AdBreakPopupSettings::minRewardAmountInt);
    AddMapping("minRewardAmountRV", &AdBreakPopupSettings::minRewardAmountRV);
    AddMapping("backgroundTransparency", &AdBreakPopupSettings::backgroundTransparency);
    AddMapping("rewardPercentageInt", &AdBreakPopupSettings::rewardPercentageInt);
    AddMapping("rewardPercentageRV", &AdBreakPopupSettings::rewardPercentageRV);
    AddMapping("enableRVOption", &AdBreakPopupSettings::enableRVOption);
    AddMapping("noRewardOffered", &AdBreakPopupSettings::noRewardOffered);
    AddMapping("autoplayIntAfterMs", &AdBreakPopupSettings::autoplayIntAfterMs);
    AddMapping("delayUntilNoThanksMs", &AdBreakPopupSettings::delayUntilNoThanksMs);
    AddMapping("enableCollectButton", &AdBreakPopupSettings::enableCollectButton);
    AddMapping("backgroundColorHexCode", &AdBreakPopupSettings::backgroundColorHexCode);
}

std::int64_t AdSettings::GetMediatorJsonMaxCount() const noexcept {
    // A replacement and not a floor, unlike GetOvertimeToKill: 0 and -1 give 4000, but 1 stays 1
    // and 9000 stays 9000.
    return mediatorJsonMaxCount > 0 ? mediatorJsonMaxCount : DEFAULT_MEDIATOR_JSON_MAX_COUNT;
}

void AdSettings::AddMappings() {
    AddMapping("interstitialLocationSettings", &AdSettings::interstitialLocationSettings);
    // This section and the four bound after it are pointers that start as null, so readers must
    // check each one before using it.
    AddMapping("playerAdScore", &AdSettings::playerAdScore);
    AddMapping("rewardAdBlockerSettings", &AdSettings::rewardAdBlockerSettings);
    AddMapping("waterfallDataSettings", &AdSettings::waterfallDataSettings);
    AddMapping("splashInterstitialSettings", &AdSettings::splashInterstitialSettings);
    AddMapping("adBreakPopupSettings", &AdSettings::adBreakPopupSettings);
    AddMapping("enableDoubleIntSystem", &AdSettings::enableDoubleIntSystem);
    AddMapping("enableMetricAdaptiveAdSystem", &AdSettings::enableMetricAdaptiveAdSystem);
    AddMapping("rectangularBannersEnabled", &AdSettings::rectangularBannersEnabled);
    // The only flag in this class that starts as true; the others start as false.
    AddMapping("regularBannersEnabled", &AdSettings::regularBannersEnabled);
    AddMapping("useMainWaterfallOnly", &AdSettings::useMainWaterfallOnly);
    AddMapping("bannerCountUpTime", &AdSettings::bannerCountUpTime);
    AddMapping("firstTimeInterstitialStartDelay", &AdSettings::firstTimeInterstitialStartDelay);
    AddMapping("interstitialGlobalCoolDown", &AdSettings::interstitialGlobalCoolDown);
    AddMapping("interstitialStartDelay", &AdSettings::interstitialStartDelay);
    AddMapping("rewardAdInterstitialCooldown", &AdSettings::rewardAdInterstitialCooldown);
    AddMapping("interstitialNoFillCooldownTimeMs", &AdSettings::interstitialNoFillCooldownTimeMs);
    AddMapping("mediatorJsonMaxCount", &AdSettings::mediatorJsonMaxCount);
}

} // namespace ZVGameSettings::GameSettings
