// The cross-promotion sections of the settings document: the cross-promotion ads ("xPromoSettings") and
// the creatives' download and display times ("crossPromotionGlobalSettings"). Needs the backend record
// model (zv_server).
#pragma once

#include "kit/ZVServer/Requests/ServerObjectBase.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace ZVGameSettings::GameSettings {

using ZVServer::Requests::ServerObjectBase;

class XPromoSettings : public ServerObjectBase {
public:
    // Nothing opens while it is empty or blank.
    std::string privacyURL;
    std::int32_t testingAdsResetTime = 0;
    // MB of memory a device needs for cross-promotion ads.
    std::int32_t systemMemorySize = 0;
    std::optional<std::string> systemVersion;
    std::optional<std::string> appstoreWebsiteUserAgent;
    bool interstitialNoFillAllowed = false;
    bool rewardNoFillAllowed = false;
    bool onlyNoFillMode = false;
    bool simulationMode = false;
    bool enableXPromo = false;
    bool enableLowEndDeviceSupportTest = false;
    float testingAdProbabilityMargin = 0.0f;
    float testingAdExclusiveProbability = 0.0f;
    bool useAdExclusiveFlag = false;
    // ms; see GetXPromoNoFillCooldown.
    std::int64_t xPromoNoFillCooldown = 0;

    // The setting, or the interstitial global cool-down while it is 0 or less.
    [[nodiscard]] std::int64_t
    GetXPromoNoFillCooldown(std::int64_t interstitialGlobalCoolDown) const noexcept;

    void AddMappings() override;
};

class CrossPromotionSettings : public ServerObjectBase {
public:
    // ms; used in whole seconds.
    std::int64_t maxAdDownloadTime = 0;
    // "imageBackupDisplayTime", ms.
    std::int64_t ambientImageBackupDisplayTime = 0;
    std::int64_t videoCacheExpireTime = 0;

    // Whole seconds, never negative.
    [[nodiscard]] std::int64_t GetMaxAdDownloadTimeSeconds() const noexcept;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings
