/*
 * Decides whether an interstitial may be shown at a location, and names the cause when it may not.
 * AdsCoolDownManager owns two systems and forwards each question to the one chosen by the
 * settings. The fixed system compares the time since earlier ads with configured cool-downs. The
 * metric-adaptive one compares a score from PlayerAdScoreCalculator with a threshold of the
 * location. Both learn of ads through AdEvents: the fixed one keeps time stamps in memory, the
 * adaptive one adds impression counts and revenue to the ads bucket, from which the score later
 * reads its average.
 */
#include "kit/ZVAds/Pacing/AdsCoolDown.hpp"

#include "engine/time/Time.hpp"
#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVAds/AdSchemas.hpp"
#include "kit/ZVAds/AdsLog.hpp"
#include "kit/ZVAds/AdsSettings.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GDPRAccess.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ZVAds {

using ZVCore::BucketAds;
using ZVCore::TimeEvent;
using ZVCore::TimeEventType;
using ZVCore::Umbrella;
using ZVGameSettings::GameSettings::InterstitialLocation;

namespace {

// Epoch milliseconds. The m_timeSince... members hold such stamps, not durations, so elapsed time
// is Now() minus the member.
std::int64_t Now() {
    return ZVCore::TimeUtils::GetEpochTimeMills();
}

const ZVCore::UseStatsManager* UseStats() {
    Umbrella::CoreAccess* core = Umbrella::Core();
    return core ? core->GetUseStats() : nullptr;
}

CoolDownAnswer Reject(const char* cause, bool adBreakPopup = false) {
    return CoolDownAnswer{false, adBreakPopup, cause};
}

// The first entry whose location equals the given one (exact); null without one.
std::shared_ptr<InterstitialLocation> FindLocation(const std::string& location) {
    const auto adSettings = CurrentAdSettings();
    if (!adSettings || !adSettings->interstitialLocationSettings) return nullptr;
    for (const auto& entry : *adSettings->interstitialLocationSettings)
        if (entry && entry->location && *entry->location == location) return entry;
    return nullptr;
}

} // namespace

// ---- fixed ----

FixedAdsCoolDownSystem::FixedAdsCoolDownSystem() {
    // The order of these three subscriptions matters: Dispose matches tokens to events by index.
    m_tokens.push_back(AdEvents::RewardAdShown.Subscribe(
        [this](const std::string& location) { UpdateLastRewardAdTime(location); }));
    m_tokens.push_back(AdEvents::InterstitialAdShown.Subscribe(
        [this](const std::string& location) { UpdateLastInterstialAdTime(location); }));
    // A cross-promotion counts as an interstitial and restarts the same cool-downs.
    m_tokens.push_back(AdEvents::CrossPromotionAdShown.Subscribe(
        [this](const std::string& location) { UpdateLastInterstialAdTime(location); }));
}

FixedAdsCoolDownSystem::~FixedAdsCoolDownSystem() {
    Dispose();
}

void FixedAdsCoolDownSystem::Dispose() {
    // Makes a second call harmless: the manager may dispose the system early, and the destructor
    // calls this again.
    if (m_tokens.size() != 3) return;
    AdEvents::RewardAdShown.Unsubscribe(m_tokens[0]);
    AdEvents::InterstitialAdShown.Unsubscribe(m_tokens[1]);
    AdEvents::CrossPromotionAdShown.Unsubscribe(m_tokens[2]);
    m_tokens.clear();
}

std::int64_t FixedAdsCoolDownSystem::GetInterstitialGlobalCoolDown() {
    const auto settings = CurrentGameSettings();
    std::int64_t cool =
        settings && settings->adSettings ? settings->adSettings->interstitialGlobalCoolDown : 0;
    Umbrella::GDPRAccess* gdpr = Umbrella::GDPR();
    // The multiplier applies only to players who answered the GDPR question and refused; those who
    // have not answered keep the plain value. A cool-down of 30000 ms with a multiplier of 1.5
    // becomes 45000 ms.
    if (settings && gdpr && gdpr->HasAnsweredGDPR() && !gdpr->HasGivenConsent()) {
        const double multiplier =
            settings->gdpr ? settings->gdpr->interstitialGlobalCoolDownNoConsentMultiplier : 1.0;
        // The product is checked as a double because converting a value outside the int64 range is
        // undefined; the 9.0e18 limit lies just below that range's maximum.
        const double scaled = static_cast<double>(cool) * multiplier;
        // A broken multiplier keeps the plain cool-down rather than an undefined one.
        if (std::isfinite(scaled) && scaled >= 0.0 && scaled < 9.0e18)
            cool = static_cast<std::int64_t>(scaled);
    }
    return cool;
}

// A value of 0 means "not configured" and falls back to the global cool-down.
std::int64_t FixedAdsCoolDownSystem::GetXPromoNoFillCooldown() {
    const auto settings = CurrentGameSettings();
    if (settings && settings->xPromoSettings && settings->xPromoSettings->xPromoNoFillCooldown != 0)
        return settings->xPromoSettings->xPromoNoFillCooldown;
    return GetInterstitialGlobalCoolDown();
}

bool FixedAdsCoolDownSystem::IsIntCoolDownOver(bool isConsecutiveAd, std::string& rejectionCause) const {
    const auto adSettings = CurrentAdSettings();
    if (!adSettings) {
        rejectionCause = CoolDownCause::GAME_SETTINGS_MISSING;
        return false;
    }
    const auto sinceLaunch = static_cast<std::int64_t>(eng::Time::RealtimeSinceStartup() * 1000.0);
    const ZVCore::UseStatsManager* stats = UseStats();
    // Without usage statistics the run is treated as the first boot, which applies the stricter
    // start rule.
    const std::int32_t boots = stats ? stats->GetNumberOfBoots() : 1;
    // The first boot has to pass both delays, later boots only the general one. With delays of
    // 30000 and 60000 ms, an ad 45 s after launch is refused on boot 1 and passes on boot 2.
    const bool startDelayOver = sinceLaunch > adSettings->interstitialStartDelay &&
                                (boots > 1 || sinceLaunch > adSettings->firstTimeInterstitialStartDelay);
    const std::int64_t now = Now();
    const bool rewardOver = now - m_timeSinceLastRewardAd > adSettings->rewardAdInterstitialCooldown;
    const bool globalOver = now - m_timeSinceLastInterstitial > GetInterstitialGlobalCoolDown();
    // When several conditions fail, the first in this order is reported.
    if (!startDelayOver)
        rejectionCause = CoolDownCause::START_DELAY;
    else if (!rewardOver)
        rejectionCause = CoolDownCause::REWARD_AD_COOLDOWN;
    else if (!globalOver)
        rejectionCause = CoolDownCause::GLOBAL_COOLDOWN;
    else
        rejectionCause.clear();
    // A consecutive ad may ignore the global cool-down but not the start delay or the reward
    // cool-down. The cause can then still name the global cool-down although the result is true,
    // so it is meaningful only after false.
    return startDelayOver && rewardOver && (globalOver || isConsecutiveAd);
}

bool FixedAdsCoolDownSystem::CanShowXPromoNoFillInterstitial() const {
    return Now() - m_timeSinceLastInterstitial > GetXPromoNoFillCooldown();
}

CoolDownAnswer FixedAdsCoolDownSystem::CheckIntLocationAndCoolDown(const std::string& location,
                                                                   bool isConsecutiveAd,
                                                                   double /*impressionRevenue*/,
                                                                   bool isProviderNoFill, bool skipCooldown) {
    // This check comes before skipCooldown is looked at, so skipping cool-downs does not lift the
    // no-fill limit.
    if (isProviderNoFill && Now() - m_timeSinceLastInterstitial <= GetXPromoNoFillCooldown())
        return Reject(CoolDownCause::XPROMO_NO_FILL_COOLDOWN);
    const auto adSettings = CurrentAdSettings();
    if (adSettings && adSettings->interstitialLocationSettings &&
        !adSettings->interstitialLocationSettings->empty()) {
        // The general cool-downs are tested before the location is looked up, so an unknown
        // location is reported as not found only once they are over or skipped.
        if (!skipCooldown) {
            std::string cause;
            if (!IsIntCoolDownOver(isConsecutiveAd, cause)) return CoolDownAnswer{false, false, cause};
        }
        if (const auto entry = FindLocation(location)) {
            if (!entry->canShow) return Reject(CoolDownCause::LOCATION_DISABLED);
            const bool popup = entry->enableAdBreakPopup;
            const auto stamp = m_timeSinceLastInterstitialAtLocation.find(location);
            // A location without a stamp has had no recorded interstitial and passes at once.
            if (skipCooldown || stamp == m_timeSinceLastInterstitialAtLocation.end())
                return CoolDownAnswer{true, popup, {}};
            // The comparison is strict: with a cool-down of 60000 ms and a stamp of 100000, time
            // 160000 is refused and 160001 passes.
            if (Now() - stamp->second > entry->cooldown) return CoolDownAnswer{true, popup, {}};
            return Reject(CoolDownCause::LOCATION_COOLDOWN, popup);
        }
    }
    return Reject(CoolDownCause::LOCATION_NOT_FOUND);
}

void FixedAdsCoolDownSystem::UpdateLastInterstialAdTime(const std::string& location) {
    // An empty location changes neither the global stamp nor a location's stamp.
    if (location.empty()) return;
    const std::int64_t now = Now();
    m_timeSinceLastInterstitial = now;
    m_timeSinceLastInterstitialAtLocation[location] = now;
}

// The reward cool-down is shared by all locations, so the location is not used.
void FixedAdsCoolDownSystem::UpdateLastRewardAdTime(const std::string& /*location*/) {
    m_timeSinceLastRewardAd = Now();
}

// ---- metric-adaptive ----

MetricAdaptiveAdsCoolDownSystem::MetricAdaptiveAdsCoolDownSystem() {
    // The handler is subscribed without an object or a token, so Dispose removes it by naming the
    // same function; m_subscribed keeps that to one removal.
    AdEvents::OnMediatorRevenuePaidEvent.Subscribe(
        &MetricAdaptiveAdsCoolDownSystem::SetIntImpressionsDataToBucket);
    m_subscribed = true;
}

MetricAdaptiveAdsCoolDownSystem::~MetricAdaptiveAdsCoolDownSystem() {
    Dispose();
}

void MetricAdaptiveAdsCoolDownSystem::Dispose() {
    if (!m_subscribed) return;
    AdEvents::OnMediatorRevenuePaidEvent.Unsubscribe(
        &MetricAdaptiveAdsCoolDownSystem::SetIntImpressionsDataToBucket);
    m_subscribed = false;
}

std::shared_ptr<InterstitialLocation>
MetricAdaptiveAdsCoolDownSystem::GetInterstitialLocation(const std::string& location) {
    return FindLocation(location);
}

CoolDownAnswer MetricAdaptiveAdsCoolDownSystem::CheckIntLocationAndCoolDown(const std::string& location,
                                                                            bool /*isConsecutiveAd*/,
                                                                            double impressionRevenue,
                                                                            bool isProviderNoFill,
                                                                            bool skipCooldown) {
    const auto entry = GetInterstitialLocation(location);
    if (!entry) return Reject(CoolDownCause::LOCATION_NOT_FOUND);
    if (!entry->canShow) return Reject(CoolDownCause::LOCATION_DISABLED);
    const bool popup = entry->enableAdBreakPopup;
    // A skipped cool-down returns before the counter, so it does not move the run on to its next
    // threshold.
    if (skipCooldown) return CoolDownAnswer{true, popup, {}};
    // Counts checks, not shown ads: a check rejected further down still advances the position used
    // by IsPlayerAdScoreAboveThreshold.
    ++m_numIntLocationsReached;
    const auto adSettings = CurrentAdSettings();
    if (!adSettings || !adSettings->playerAdScore)
        return Reject(CoolDownCause::PLAYER_AD_SCORE_SETTINGS_MISSING, popup);
    const auto& scoreSettings = *adSettings->playerAdScore;
    // Tested separately because CalculatePlayerAdScore returns 0 for unusable weights, and a
    // threshold of 0 would let that score pass.
    if (!PlayerAdScoreCalculator::HasUsableWeights(scoreSettings)) {
        AdsWarning("playerAdScore weights do not add up to more than 0; no interstitial at \"" + location +
                   "\"");
        return Reject(CoolDownCause::PAS_VALUE_IS_SMALLER, popup);
    }
    const double score = PlayerAdScoreCalculator::CalculatePlayerAdScore(scoreSettings, impressionRevenue);
    const std::optional<bool> allowed =
        IsPlayerAdScoreAboveThreshold(score, entry->impressionsThreshold, entry->noFillImpressionsThreshold,
                                      scoreSettings.noFillThresholdScaleFactor, isProviderNoFill, location);
    if (!allowed) {
        AdsWarning("interstitial location \"" + location +
                   "\" has no impressions threshold; no interstitial");
        return Reject(CoolDownCause::PLAYER_AD_SCORE_SETTINGS_MISSING, popup);
    }
    if (!*allowed) return Reject(CoolDownCause::PAS_VALUE_IS_SMALLER, popup);
    return CoolDownAnswer{true, popup, {}};
}

// Returns no value when the location has no applicable threshold, which the caller reports
// differently from a score that is too low.
std::optional<bool> MetricAdaptiveAdsCoolDownSystem::IsPlayerAdScoreAboveThreshold(
    double playerAdScore, const std::optional<std::vector<float>>& impressionsThreshold,
    const std::optional<std::vector<float>>& noFillImpressionsThreshold, float noFillThresholdScaleFactor,
    bool isProviderNoFill, const std::string& adLocation) const {
    // The n-th check of the run uses the n-th threshold, later ones the last.
    const auto pick = [this](const std::vector<float>& list) {
        // The lower bound of 1 keeps the index from wrapping below zero, and the list must not be
        // empty, which is checked before each use. With thresholds 0.2, 0.5 and 0.8, check 1 uses
        // 0.2 and check 5 uses 0.8.
        const std::size_t n = static_cast<std::size_t>(std::max(m_numIntLocationsReached, 1));
        return static_cast<double>(list[std::min(n, list.size()) - 1]);
    };
    const bool hasFill = impressionsThreshold && !impressionsThreshold->empty();
    const bool hasNoFill = noFillImpressionsThreshold && !noFillImpressionsThreshold->empty();
    double threshold = 0.0;
    if (!isProviderNoFill) {
        if (!hasFill) return std::nullopt;
        threshold = pick(*impressionsThreshold);
    } else if (hasNoFill) {
        threshold = pick(*noFillImpressionsThreshold);
    } else {
        if (!hasFill) return std::nullopt;
        // Without a no-fill list the normal threshold is scaled: 0.5 with a factor of 0.8 gives
        // 0.4.
        threshold = pick(*impressionsThreshold) * static_cast<double>(noFillThresholdScaleFactor);
    }
    if (!std::isfinite(threshold) || !std::isfinite(playerAdScore)) return false;
    // Posted whether the score passes or not, but not when the score or threshold is unusable.
    PostAdInterstitialOpportunity(adLocation, playerAdScore, threshold);
    return playerAdScore >= threshold;
}

void MetricAdaptiveAdsCoolDownSystem::SetIntImpressionsDataToBucket(
    const CoreMediatorImpressionData& impressionData) {
    if (impressionData.Format != AdFormat::INTERSTITIAL) return;
    Umbrella::CoreAccess* core = Umbrella::Core();
    if (!core) return;
    double revenue = impressionData.Revenue.value_or(0.0);
    // A NaN added to the stored total would make every later sum NaN. The impression still counts
    // with a revenue of 0, which lowers the average.
    if (!std::isfinite(revenue) || revenue < 0.0) {
        AdsWarning("an interstitial impression reported an unusable revenue; counted as 0");
        revenue = 0.0;
    }
    core->SetInt(BucketAds::TOTAL_INT_IMPRESSIONS_WATCHED,
                 core->GetInt(BucketAds::TOTAL_INT_IMPRESSIONS_WATCHED, 0) + 1);
    core->SetFloat(BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE,
                   core->GetFloat(BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, 0.0f) +
                       static_cast<float>(revenue));
}

// ---- player ad score ----

bool PlayerAdScoreCalculator::HasUsableWeights(const PlayerAdScore& settings) {
    // Having no coefficients is accepted as a valid setup; the score is then 0, so only a
    // threshold of 0 or less passes.
    if (!settings.coefficients || settings.coefficients->empty()) return true;
    double sum = 0.0;
    for (const auto& coefficient : *settings.coefficients)
        if (coefficient) sum += coefficient->weight;
    return std::isfinite(sum) && sum > 0.0;
}

double PlayerAdScoreCalculator::CalculatePlayerAdScore(const PlayerAdScore& settings,
                                                       double impressionRevenue) {
    if (!settings.coefficients || settings.coefficients->empty()) return 0.0;
    double weightsSum = 0.0;
    for (const auto& coefficient : *settings.coefficients)
        if (coefficient) weightsSum += coefficient->weight;
    if (!std::isfinite(weightsSum) || weightsSum <= 0.0) return 0.0;
    double score = 0.0;
    for (const auto& coefficient : *settings.coefficients)
        if (coefficient)
            score += CalculateMetricAdScore(*coefficient, weightsSum, impressionRevenue,
                                            settings.maxAdTimeCompensationMs);
    return score;
}

double PlayerAdScoreCalculator::CalculateMetricAdScore(const Coefficient& coefficient, double weightsSum,
                                                       double impressionRevenue,
                                                       std::int64_t maxAdTimeCompensation) {
    // Written as a negation so that a NaN sum is refused too.
    if (!(weightsSum > 0.0)) return 0.0;
    const double ratio = CalculateMetricRatio(coefficient, maxAdTimeCompensation, impressionRevenue);
    const double weighted = ratio * (coefficient.weight / weightsSum);
    if (!std::isfinite(weighted)) return 0.0;
    // Each metric is rounded to two decimals on its own, before the addition; a part of 0.004
    // therefore contributes nothing.
    return std::round(weighted * 100.0) / 100.0;
}

double PlayerAdScoreCalculator::CalculateMetricRatio(const Coefficient& coefficient,
                                                     std::int64_t maxAdTimeCompensation,
                                                     double impressionRevenue) {
    std::string metric = coefficient.metric.value_or("");
    // Metric names match in any letter case. The lambda takes unsigned char because toupper is
    // undefined for negative char values.
    std::transform(metric.begin(), metric.end(), metric.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (metric == "APR") return CalculateAdPlayRatio(coefficient.timeIntervalMs, maxAdTimeCompensation);
    if (metric == "RAPR") return CalculateRewardAdPlayRatio(coefficient.timeIntervalMs);
    if (metric == "LARV")
        return CalculateLoadedAdRelativeValueRatio(impressionRevenue, coefficient.relativeWeight);
    // An unknown or missing metric yields 0, yet its weight stays in the sum and so lowers the
    // final score.
    return 0.0;
}

namespace {

struct Window {
    std::int64_t now = 0;
    std::int64_t pause = 0;
    std::int64_t session = 0;
    // Points at a list owned elsewhere, so a Window is meant to be used within the call that read
    // it.
    const std::vector<TimeEvent>* timeline = nullptr;
};

Window ReadWindow(std::int64_t windowLength) {
    // Static, because the returned Window may point at it after this function ends.
    static const std::vector<TimeEvent> NONE;
    Window window;
    window.now = Now();
    const ZVCore::UseStatsManager* stats = UseStats();
    window.timeline = stats ? &stats->GetEventsTimeline() : &NONE;
    window.session = stats ? stats->GetTotalSessionDuration() : 0;
    window.pause = PlayerAdScoreCalculator::GetEventTotalDuration(*window.timeline, TimeEventType::PAUSE,
                                                                  window.now - windowLength, window.now);
    return window;
}

} // namespace

double PlayerAdScoreCalculator::CalculateAdPlayRatio(std::int64_t windowLength,
                                                     std::int64_t maxAdTimeCompensation) {
    const Window w = ReadWindow(windowLength);
    // The start is moved back by the time paused within the window, so that pauses do not use up
    // the period in which interstitials are counted.
    const std::int64_t intTime = GetEventTotalDuration(*w.timeline, TimeEventType::INTERSTITIAL,
                                                       w.now - windowLength - w.pause, w.now);
    // A session shorter than the window is compensated as if ads had filled part of the gap. For a
    // 600000 ms window, a 400000 ms session and a limit of 100000, comp is 100000 and the window
    // 500000; with 50000 ms of interstitials the ratio is 1 - 150000 / 500000 = 0.7.
    const std::int64_t comp =
        w.session < windowLength ? std::min(windowLength - w.session, maxAdTimeCompensation) : 0;
    const std::int64_t window = std::min(windowLength, w.session + maxAdTimeCompensation);
    if (window <= 0) return 0.0;
    // Floored at 0, since ad time plus compensation can exceed the shortened window.
    return std::max(1.0 - static_cast<double>(intTime + comp) / static_cast<double>(window), 0.0);
}

double PlayerAdScoreCalculator::CalculateRewardAdPlayRatio(std::int64_t windowLength) {
    const Window w = ReadWindow(windowLength);
    const std::int64_t rewardTime =
        GetEventTotalDuration(*w.timeline, TimeEventType::REWARD, w.now - windowLength - w.pause, w.now);
    // Short sessions only shrink the window here, with no compensation: 30000 ms of reward ads in
    // a 300000 ms session give 0.9. An empty session gives 0.
    const std::int64_t window = std::min(windowLength, w.session);
    if (window <= 0) return 0.0;
    return std::max(1.0 - static_cast<double>(rewardTime) / static_cast<double>(window), 0.0);
}

double PlayerAdScoreCalculator::CalculateLoadedAdRelativeValueRatio(double impressionRevenue,
                                                                    double relativeWeight) {
    Umbrella::CoreAccess* core = Umbrella::Core();
    const std::int32_t count = core ? core->GetInt(BucketAds::TOTAL_INT_IMPRESSIONS_WATCHED, 0) : 0;
    const float total = core ? core->GetFloat(BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, 0.0f) : 0.0f;
    // Without recorded impressions there is no average, and the loaded ad gets the full ratio.
    if (count <= 0) return 1.0;
    const float average = total / static_cast<float>(count);
    // No revenue history to compare with: the waiting ad is worth at least the average.
    if (!(average > 0.0f) || !std::isfinite(average)) return 1.0;
    // Compares the loaded ad with the average past impression. A total of 0.5 over 10 impressions
    // averages 0.05, so with a relative weight of 1 a revenue of 0.04 gives 0.8, and 0.06 gives
    // 1.2, which is clamped to 1.
    const double ratio = impressionRevenue / static_cast<double>(average) * relativeWeight;
    if (!std::isfinite(ratio)) return 0.0;
    return std::clamp(ratio, 0.0, 1.0);
}

// Sums the parts of matching events that lie inside the window. For a window from 1000 to 5000, an
// event from 500 to 1500 adds 500, and one from 4500 to 6000 adds 500.
std::int64_t PlayerAdScoreCalculator::GetEventTotalDuration(const std::vector<TimeEvent>& eventsTimeline,
                                                            TimeEventType evenType,
                                                            std::int64_t windowStartTime,
                                                            std::int64_t windowEndTime) {
    std::int64_t total = 0;
    for (auto it = eventsTimeline.rbegin(); it != eventsTimeline.rend(); ++it) {
        // The walk runs from the newest entry back and ends at the first one that finished before
        // the window. This needs a timeline ordered by finish time; otherwise earlier matching
        // events would be missed.
        if (it->finishTime < windowStartTime) break;
        if (it->startTime <= windowEndTime && it->type == evenType)
            total += std::min(it->finishTime, windowEndTime) - std::max(it->startTime, windowStartTime);
    }
    return total;
}

// ---- manager ----

AdsCoolDownManager::AdsCoolDownManager()
    : m_fixedAdsCoolDownSystem(std::make_unique<FixedAdsCoolDownSystem>()),
      m_metricAdaptiveAdsCoolDownSystem(std::make_unique<MetricAdaptiveAdsCoolDownSystem>()) {
    // A provisional choice from the settings known now; without ad settings it is the fixed
    // system. Both systems are already listening, so whichever is selected later has not missed
    // ads shown in the meantime.
    m_coolDownSystem = WantsMetricAdaptive()
                           ? static_cast<IAdsCoolDownSystem*>(m_metricAdaptiveAdsCoolDownSystem.get())
                           : m_fixedAdsCoolDownSystem.get();
    ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(
        this, &AdsCoolDownManager::SelectLiveCooldownSystem);
    m_waitingForSettings = true;
}

AdsCoolDownManager::~AdsCoolDownManager() {
    if (m_waitingForSettings)
        ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(
            this, &AdsCoolDownManager::SelectLiveCooldownSystem);
}

bool AdsCoolDownManager::WantsMetricAdaptive() {
    const auto adSettings = CurrentAdSettings();
    return adSettings && adSettings->enableMetricAdaptiveAdSystem;
}

// Runs on the first settings update and then unsubscribes, so the choice is final for this
// manager. The system not chosen is disposed and stops recording ads, which is why switching back
// later would work with outdated stamps or totals.
void AdsCoolDownManager::SelectLiveCooldownSystem() {
    if (WantsMetricAdaptive()) {
        m_coolDownSystem = m_metricAdaptiveAdsCoolDownSystem.get();
        m_fixedAdsCoolDownSystem->Dispose();
    } else {
        m_coolDownSystem = m_fixedAdsCoolDownSystem.get();
        m_metricAdaptiveAdsCoolDownSystem->Dispose();
    }
    ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(
        this, &AdsCoolDownManager::SelectLiveCooldownSystem);
    m_waitingForSettings = false;
}

CoolDownAnswer AdsCoolDownManager::CanShowInterstitialAtLocation(const std::string& location,
                                                                 bool isConsecutiveAd,
                                                                 double impressionRevenue,
                                                                 bool isProviderNoFill, bool skipCoolDown) {
    // The pointer does not own its target; it refers to one of the two systems held by the manager
    // and is set from construction on.
    return m_coolDownSystem->CheckIntLocationAndCoolDown(location, isConsecutiveAd, impressionRevenue,
                                                         isProviderNoFill, skipCoolDown);
}

} // namespace ZVAds
