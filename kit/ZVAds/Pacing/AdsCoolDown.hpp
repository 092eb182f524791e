// Whether an interstitial may show at a location now. The manager delegates to one of two pacing
// systems chosen by "adSettings.enableMetricAdaptiveAdSystem": fixed cool-downs (start delay, after a
// rewarded video, global, per location, cross-promotion no-fill) or the player ad score against a
// per-location threshold. Each answers yes or no with a rejection cause and says whether the location
// allows the ad-break popup. Needs the ads events, the settings classes and the facade (use statistics,
// consent, save data, analytics).
#pragma once

#include "engine/events/EventToken.hpp"
#include "kit/ZVAds/AdTypes.hpp"
#include "kit/ZVCore/UseStats/TimeEvent.hpp"
#include "kit/ZVGameSettings/GameSettings/AdSettings.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVAds {

// The rejection causes.
namespace CoolDownCause {
inline constexpr const char* XPROMO_NO_FILL_COOLDOWN = "XPROMO_NO_FILL_COOLDOWN";
inline constexpr const char* START_DELAY = "START_DELAY";
inline constexpr const char* REWARD_AD_COOLDOWN = "REWARD_AD_COOLDOWN";
inline constexpr const char* GLOBAL_COOLDOWN = "GLOBAL_COOLDOWN";
inline constexpr const char* GAME_SETTINGS_MISSING = "GAME_SETTINGS_MISSING";
inline constexpr const char* LOCATION_DISABLED = "LOCATION_DISABLED";
inline constexpr const char* LOCATION_NOT_FOUND = "LOCATION_NOT_FOUND";
inline constexpr const char* LOCATION_COOLDOWN = "LOCATION_COOLDOWN";
inline constexpr const char* PAS_VALUE_IS_SMALLER = "PAS_VALUE_IS_SMALLER";
inline constexpr const char* PLAYER_AD_SCORE_SETTINGS_MISSING = "PLAYER_AD_SCORE_SETTINGS_MISSING";
} // namespace CoolDownCause

struct CoolDownAnswer {
    bool allowed = false;
    bool canShowAdBreakPopup = false;
    // Empty when allowed.
    std::string rejectionCause{};
};

class IAdsCoolDownSystem {
public:
    virtual ~IAdsCoolDownSystem() = default;
    [[nodiscard]] virtual CoolDownAnswer
    CheckIntLocationAndCoolDown(const std::string& location, bool isConsecutiveAd, double impressionRevenue,
                                bool isProviderNoFill, bool skipCooldown) = 0;
    // Unsubscribes from the ad events for good.
    virtual void Dispose() = 0;
};

class FixedAdsCoolDownSystem final : public IAdsCoolDownSystem {
public:
    FixedAdsCoolDownSystem();
    ~FixedAdsCoolDownSystem() override;

    [[nodiscard]] CoolDownAnswer CheckIntLocationAndCoolDown(const std::string& location,
                                                             bool isConsecutiveAd, double impressionRevenue,
                                                             bool isProviderNoFill,
                                                             bool skipCooldown) override;
    void Dispose() override;

    [[nodiscard]] static std::int64_t GetInterstitialGlobalCoolDown();
    [[nodiscard]] static std::int64_t GetXPromoNoFillCooldown();
    // False with the cause; a consecutive ad skips only the global cool-down.
    [[nodiscard]] bool IsIntCoolDownOver(bool isConsecutiveAd, std::string& rejectionCause) const;
    [[nodiscard]] bool CanShowXPromoNoFillInterstitial() const;
    void UpdateLastInterstialAdTime(const std::string& location);
    void UpdateLastRewardAdTime(const std::string& location);

private:
    std::int64_t m_timeSinceLastRewardAd = 0;
    std::int64_t m_timeSinceLastInterstitial = 0;
    std::map<std::string, std::int64_t, std::less<>> m_timeSinceLastInterstitialAtLocation;
    std::vector<eng::EventToken> m_tokens;
};

class MetricAdaptiveAdsCoolDownSystem final : public IAdsCoolDownSystem {
public:
    MetricAdaptiveAdsCoolDownSystem();
    ~MetricAdaptiveAdsCoolDownSystem() override;

    [[nodiscard]] CoolDownAnswer CheckIntLocationAndCoolDown(const std::string& location,
                                                             bool isConsecutiveAd, double impressionRevenue,
                                                             bool isProviderNoFill,
                                                             bool skipCooldown) override;
    void Dispose() override;

    [[nodiscard]] static std::shared_ptr<ZVGameSettings::GameSettings::InterstitialLocation>
    GetInterstitialLocation(const std::string& location);
    // None when the location has no threshold to compare with (an empty or missing list).
    [[nodiscard]] std::optional<bool> IsPlayerAdScoreAboveThreshold(
        double playerAdScore, const std::optional<std::vector<float>>& impressionsThreshold,
        const std::optional<std::vector<float>>& noFillImpressionsThreshold, float noFillThresholdScaleFactor,
        bool isProviderNoFill, const std::string& adLocation) const;
    static void SetIntImpressionsDataToBucket(const CoreMediatorImpressionData& impressionData);
    [[nodiscard]] int NumIntLocationsReached() const noexcept { return m_numIntLocationsReached; }

private:
    int m_numIntLocationsReached = 0;
    bool m_subscribed = false;
};

class PlayerAdScoreCalculator {
public:
    PlayerAdScoreCalculator() = delete;
    using PlayerAdScore = ZVGameSettings::GameSettings::PlayerAdScore;
    using Coefficient = ZVGameSettings::GameSettings::Coefficient;

    // 0 without coefficients or while the weights do not add up to more than 0.
    [[nodiscard]] static double CalculatePlayerAdScore(const PlayerAdScore& settings,
                                                       double impressionRevenue);
    // Whether the weights add up to a usable (positive, finite) sum.
    [[nodiscard]] static bool HasUsableWeights(const PlayerAdScore& settings);
    [[nodiscard]] static double CalculateMetricAdScore(const Coefficient& coefficient, double weightsSum,
                                                       double impressionRevenue,
                                                       std::int64_t maxAdTimeCompensation);
    [[nodiscard]] static double CalculateMetricRatio(const Coefficient& coefficient,
                                                     std::int64_t maxAdTimeCompensation,
                                                     double impressionRevenue);
    [[nodiscard]] static double CalculateAdPlayRatio(std::int64_t windowLength,
                                                     std::int64_t maxAdTimeCompensation);
    [[nodiscard]] static double CalculateRewardAdPlayRatio(std::int64_t windowLength);
    [[nodiscard]] static double CalculateLoadedAdRelativeValueRatio(double impressionRevenue,
                                                                    double relativeWeight);
    [[nodiscard]] static std::int64_t
    GetEventTotalDuration(const std::vector<ZVCore::TimeEvent>& eventsTimeline,
                          ZVCore::TimeEventType evenType, std::int64_t windowStartTime,
                          std::int64_t windowEndTime);
};

class AdsCoolDownManager {
public:
    AdsCoolDownManager();
    ~AdsCoolDownManager();
    AdsCoolDownManager(const AdsCoolDownManager&) = delete;
    AdsCoolDownManager& operator=(const AdsCoolDownManager&) = delete;

    [[nodiscard]] CoolDownAnswer CanShowInterstitialAtLocation(const std::string& location,
                                                               bool isConsecutiveAd, double impressionRevenue,
                                                               bool isProviderNoFill, bool skipCoolDown);
    [[nodiscard]] bool UsesMetricAdaptiveSystem() const noexcept {
        return m_coolDownSystem == m_metricAdaptiveAdsCoolDownSystem.get();
    }

private:
    void SelectLiveCooldownSystem();
    [[nodiscard]] static bool WantsMetricAdaptive();

    std::unique_ptr<FixedAdsCoolDownSystem> m_fixedAdsCoolDownSystem;
    std::unique_ptr<MetricAdaptiveAdsCoolDownSystem> m_metricAdaptiveAdsCoolDownSystem;
    IAdsCoolDownSystem* m_coolDownSystem = nullptr;
    bool m_waitingForSettings = false;
};

} // namespace ZVAds
