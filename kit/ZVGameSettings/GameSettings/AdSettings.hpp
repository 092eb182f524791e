// The advertising section of the settings document ("adSettings") and the classes nested under it:
// interstitial locations, the player ad score, the reward-ad blocker, the boot interstitial, ad-unit
// waterfalls and the ad-break popup. Needs the backend record model (zv_server).
#pragma once

#include "kit/ZVServer/Requests/ServerObjectBase.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {

using ZVServer::Requests::ServerObjectBase;

class InterstitialLocation : public ServerObjectBase {
public:
    std::optional<std::string> location;
    bool canShow = false;
    // ms since the last interstitial at this location.
    std::int64_t cooldown = 0;
    // Chance of a consecutive interstitial here.
    float probability = 0.0f;
    bool enableAdBreakPopup = false;
    std::optional<std::vector<float>> impressionsThreshold;
    std::optional<std::vector<float>> noFillImpressionsThreshold;

    void AddMappings() override;
};

class Coefficient : public ServerObjectBase {
public:
    // Matched upper-cased against the score's metrics.
    std::optional<std::string> metric;
    float weight = 0.0f;
    float relativeWeight = 0.0f;
    std::int64_t timeIntervalMs = 0;

    void AddMappings() override;
};

class PlayerAdScore : public ServerObjectBase {
public:
    std::int64_t maxAdTimeCompensationMs = 0;
    float noFillThresholdScaleFactor = 0.0f;
    std::optional<std::vector<std::shared_ptr<Coefficient>>> coefficients;

    void AddMappings() override;
};

class RewardAdBlockerSettings : public ServerObjectBase {
public:
    static constexpr std::int64_t MIN_OVERTIME_TO_KILL = 1000;

    bool enabled = false;
    // ms the blocker keeps retrying.
    std::int64_t duration = 0;
    // Extra ms before the blocker goes; see GetOvertimeToKill.
    std::int64_t overtimeToKill = 0;
    std::int64_t retryInterval = 0;

    // At least MIN_OVERTIME_TO_KILL ms.
    [[nodiscard]] std::int64_t GetOvertimeToKill() const noexcept;

    void AddMappings() override;
};

class SplashInterstitialSettings : public ServerObjectBase {
public:
    // Both 0 or less: the boot interstitial never shows.
    std::int32_t startShowingAfterBoots = 0;
    std::int32_t showEveryXBoots = 0;

    // From startShowingAfterBoots on, on boot counts divisible by showEveryXBoots; never when either is
    // 0 or less.
    [[nodiscard]] bool ShowsOnBoot(std::int32_t bootCount) const noexcept;

    void AddMappings() override;
};

class Waterfall : public ServerObjectBase {
public:
    // "ad_unit".
    std::optional<std::string> adUnit;
    bool enable = false;

    void AddMappings() override;
};

class AdTypes : public ServerObjectBase {
public:
    std::optional<std::vector<std::shared_ptr<Waterfall>>> interstitial;
    std::optional<std::vector<std::shared_ptr<Waterfall>>> reward;
    std::optional<std::vector<std::shared_ptr<Waterfall>>> banner;

    void AddMappings() override;
};

class WaterfallDataSettings : public ServerObjectBase {
public:
    // The other mobile platform's waterfalls, then this platform's.
    std::shared_ptr<AdTypes> ios;
    std::shared_ptr<AdTypes> android;
    bool enableMultipleWaterfalls = false;
    bool enableWaterfallsShuffle = false;

    void AddMappings() override;
};

class AdBreakPopupSettings : public ServerObjectBase {
public:
    std::int32_t minRewardAmountInt = 0;
    std::int32_t minRewardAmountRV = 0;
    std::int32_t backgroundTransparency = 0;
    float rewardPercentageInt = 0.0f;
    float rewardPercentageRV = 0.0f;
    bool enableRVOption = false;
    bool noRewardOffered = false;
    std::int64_t autoplayIntAfterMs = 0;
    std::int64_t delayUntilNoThanksMs = 0;
    bool enableCollectButton = false;
    std::optional<std::string> backgroundColorHexCode;

    void AddMappings() override;
};

class AdSettings : public ServerObjectBase {
public:
    // The auction-result length limit used while "mediatorJsonMaxCount" is 0 or less.
    static constexpr std::int64_t DEFAULT_MEDIATOR_JSON_MAX_COUNT = 4000;

    std::optional<std::vector<std::shared_ptr<InterstitialLocation>>> interstitialLocationSettings;
    std::shared_ptr<PlayerAdScore> playerAdScore;
    std::shared_ptr<RewardAdBlockerSettings> rewardAdBlockerSettings;
    std::shared_ptr<WaterfallDataSettings> waterfallDataSettings;
    std::shared_ptr<SplashInterstitialSettings> splashInterstitialSettings;
    std::shared_ptr<AdBreakPopupSettings> adBreakPopupSettings;
    bool enableDoubleIntSystem = false;
    bool enableMetricAdaptiveAdSystem = false;
    bool rectangularBannersEnabled = false;
    bool regularBannersEnabled = true;
    bool useMainWaterfallOnly = false;
    std::int64_t bannerCountUpTime = 0;
    // All ms.
    std::int64_t firstTimeInterstitialStartDelay = 0;
    std::int64_t interstitialGlobalCoolDown = 0;
    std::int64_t interstitialStartDelay = 0;
    std::int64_t rewardAdInterstitialCooldown = 0;
    std::int64_t interstitialNoFillCooldownTimeMs = 0;
    // A character count; see GetMediatorJsonMaxCount.
    std::int64_t mediatorJsonMaxCount = 0;

    // DEFAULT_MEDIATOR_JSON_MAX_COUNT while the setting is 0 or less.
    [[nodiscard]] std::int64_t GetMediatorJsonMaxCount() const noexcept;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings
