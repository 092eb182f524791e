/*
 * Maps the cross-promotion sections and supplies two getters that make raw times fit for use. The
 * mapped members keep whatever number the document holds, zero and negatives included, so code
 * that needs the fallback or the lower bound has to go through the getters.
 */
#include "kit/ZVGameSettings/GameSettings/CrossPromotionSettings.hpp"

#include <algorithm>

namespace ZVGameSettings::GameSettings {

// The fallback is returned as passed in, without a check: a setting of 0 with a cool-down of 30000
// gives 30000, and a setting of 5000 gives 5000 whatever the cool-down.
std::int64_t XPromoSettings::GetXPromoNoFillCooldown(std::int64_t interstitialGlobalCoolDown) const noexcept {
    return xPromoNoFillCooldown > 0 ? xPromoNoFillCooldown : interstitialGlobalCoolDown;
}

void XPromoSettings::AddMappings() {
    AddMapping("privacyURL", &XPromoSettings::privacyURL);
    AddMapping("testingAdsResetTime", &XPromoSettings::testingAdsResetTime);
    AddMapping("systemMemorySize", &XPromoSettings::systemMemorySize);
    AddMapping("systemVersion", &XPromoSettings::systemVersion);
    AddMapping("appstoreWebsiteUserAgent", &XPromoSettings::appstoreWebsiteUserAgent);
    AddMapping("interstitialNoFillAllowed", &XPromoSettings::interstitialNoFillAllowed);
    AddMapping("rewardNoFillAllowed", &XPromoSettings::rewardNoFillAllowed);
    AddMapping("onlyNoFillMode", &XPromoSettings::onlyNoFillMode);
    AddMapping("simulationMode", &XPromoSettings::simulationMode);
    AddMapping("enableXPromo", &XPromoSettings::enableXPromo);
    AddMapping("enableLowEndDeviceSupportTest", &XPromoSettings::enableLowEndDeviceSupportTest);
    AddMapping("testingAdProbabilityMargin", &XPromoSettings::testingAdProbabilityMargin);
    AddMapping("testingAdExclusiveProbability", &XPromoSettings::testingAdExclusiveProbability);
    AddMapping("useAdExclusiveFlag", &XPromoSettings::useAdExclusiveFlag);
    AddMapping("xPromoNoFillCooldown", &XPromoSettings::xPromoNoFillCooldown);
}

// Division truncates towards zero, so 2999 ms gives 2 and anything under a second gives 0; -5000
// ms gives -5, which the lower bound lifts to 0.
std::int64_t CrossPromotionSettings::GetMaxAdDownloadTimeSeconds() const noexcept {
    return std::max<std::int64_t>(maxAdDownloadTime / 1000, 0);
}

void CrossPromotionSettings::AddMappings() {
    AddMapping("maxAdDownloadTime", &CrossPromotionSettings::maxAdDownloadTime);
    AddMapping("imageBackupDisplayTime", &CrossPromotionSettings::ambientImageBackupDisplayTime);
    AddMapping("videoCacheExpireTime", &CrossPromotionSettings::videoCacheExpireTime);
}

} // namespace ZVGameSettings::GameSettings
