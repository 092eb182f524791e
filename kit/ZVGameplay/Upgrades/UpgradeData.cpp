/*
 * Turns a level into a cost or a value along a manual table, an exponential, a quadratic or a
 * linear curve, tried in that order. FromSettings copies the remote settings into plain records,
 * and the getters work from those records alone. Float results pass through CostFromFloat or
 * FiniteValue, which keep NaN and infinity from the callers.
 */
#include "kit/ZVGameplay/Upgrades/UpgradeData.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZVGameplay {
namespace {

constexpr std::int64_t COST_MAX = std::numeric_limits<std::int64_t>::max();

// Toward zero, saturating; a cost is never negative and NaN costs nothing.
std::int64_t CostFromFloat(float cost) {
    // The checks come before the cast because converting NaN or an out-of-range float to an
    // integer is undefined. In range, the fraction is dropped: 12.9 costs 12.
    if (std::isnan(cost) || cost <= 0.0f) return 0;
    // 2^63 is exactly representable; anything at or above it saturates.
    if (cost >= 9.223372036854775807e18f) return COST_MAX;
    return static_cast<std::int64_t>(cost);
}

float FiniteValue(float value) {
    if (std::isnan(value)) return 0.0f;
    // Infinity becomes the largest finite float of the same sign.
    return std::clamp(value, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
}

// Levels past the end repeat the last entry: with 3 entries, level 7 reads index 2. The table must
// not be empty and the level not negative; both callers see to that first.
float ManualEntry(const std::vector<float>& table, int level) {
    return table[std::min(static_cast<std::size_t>(level), table.size() - 1)];
}

} // namespace

// Whatever the settings leave out keeps the default of its record, so a missing cost curve is a
// linear one with start and step 0.
UpgradeData UpgradeData::FromSettings(const UpgradeSettings& settings) {
    UpgradeData data;
    if (settings.cost) {
        const auto& cost = *settings.cost;
        data.m_cost.exponential = cost.exponential;
        data.m_cost.quadratic = cost.quadratic;
        data.m_cost.initialValue = cost.initialValue;
        data.m_cost.increaseValue = cost.increaseValue;
        data.m_cost.numberOfUpgradesUnaffordableBeforeFreeOffer =
            cost.numberOfUpgradesUnaffordableBeforeFreeOffer;
        // An empty location means no ad offer: UpgradeButton tests for it before offering.
        data.m_cost.videoRewardAdLocation = cost.videoRewardAdLocation.value_or("");
        data.m_cost.adPersistsWhenIgnored = cost.adPersistsWhenIgnored;
        data.m_cost.gamesPlayedThisBootBeforeAdsOffered = cost.gamesPlayedThisBootBeforeAdsOffered;
        data.m_cost.attemptsWhilstAvailableBeforeUpgradeHint = cost.attemptsWhilstAvailableBeforeUpgradeHint;
        data.m_cost.freeUpgradeAfterUpgradingChance = cost.freeUpgradeAfterUpgradingChance;
    } else {
        eng::Log(eng::LogLevel::Warning, "UpgradeManager",
                 "upgrade '" + settings.upgradeName.value_or("") + "' has no cost curve: it costs nothing");
    }
    if (settings.value) {
        const auto& value = *settings.value;
        data.m_value.exponential = value.exponential;
        data.m_value.quadratic = value.quadratic;
        data.m_value.initialValue = value.initialValue;
        data.m_value.increaseValue = value.increaseValue;
    } else {
        eng::Log(eng::LogLevel::Warning, "UpgradeManager",
                 "upgrade '" + settings.upgradeName.value_or("") + "' has no value curve: it gives nothing");
    }
    if (settings.levelCapSettings) {
        data.m_levelCap.isCapped = settings.levelCapSettings->isCapped;
        data.m_levelCap.cappedInternal = settings.levelCapSettings->cappedInternal;
        data.m_levelCap.maxLevel = settings.levelCapSettings->maxLevel;
    }
    if (settings.upgradeName) data.m_name = *settings.upgradeName;
    if (settings.costFormat) data.m_costFormat = *settings.costFormat;
    if (settings.benefitFormat) data.m_benefitFormat = *settings.benefitFormat;
    data.m_order = settings.order;
    data.m_freeUpgradeAfterUpgrading = settings.freeUpgradeAfterUpgrading;
    return data;
}

std::int64_t UpgradeData::GetCost(int level) const {
    level = std::max(level, 0);
    if (!m_cost.manualEntry.empty()) return CostFromFloat(ManualEntry(m_cost.manualEntry, level));
    const auto initial = static_cast<float>(m_cost.initialValue);
    // At level 0 the power is 1, so the initial value is the first cost. Starting at 50 with a
    // factor of 2, level 3 costs 8 * 50 = 400.
    if (m_cost.exponential)
        return CostFromFloat(std::pow(m_cost.increaseValue, static_cast<float>(level)) * initial);
    if (m_cost.quadratic) {
        // Squared in 64 bits, as an int would overflow from level 46341 on. Starting at 100 with
        // an increase of 5, level 3 costs 9 * 5 + 100 = 145.
        const auto squared = static_cast<std::int64_t>(level) * level;
        return CostFromFloat(static_cast<float>(squared) * m_cost.increaseValue + initial);
    }
    // Linear, in whole numbers: the step is the increase rounded half to even.
    const float step = std::nearbyint(m_cost.increaseValue);
    std::int64_t increase = 0;
    if (std::isnan(step))
        increase = 0;
    else if (step >= 9.223372036854775807e18f)
        increase = COST_MAX;
    else if (step <= -9.223372036854775807e18f)
        increase = std::numeric_limits<std::int64_t>::min();
    else
        increase = static_cast<std::int64_t>(step);
    std::int64_t product = 0;
    std::int64_t total = 0;
    // The level isn't negative, so the sign of the step tells which way the product overflowed: up
    // to the maximum, or down to free.
    if (__builtin_mul_overflow(increase, static_cast<std::int64_t>(level), &product))
        return increase > 0 ? COST_MAX : 0;
    // A sum overflows only when both parts have the same sign, so the product's sign gives the
    // direction.
    if (__builtin_add_overflow(m_cost.initialValue, product, &total)) return product > 0 ? COST_MAX : 0;
    // A falling curve stops at 0: starting at 100 with a step of -30, level 4 would be -20.
    return std::max<std::int64_t>(total, 0);
}

float UpgradeData::GetValue(int level, bool capped) const {
    level = std::max(level, 0);
    // An internal cap limits only the effect. With maxLevel 10, level 14 gives the value of level
    // 10, while GetCost goes on rising with the real level.
    if (capped && m_levelCap.isCapped && m_levelCap.cappedInternal)
        level = std::min(level, std::max(m_levelCap.maxLevel, 0));
    if (!m_value.manualEntry.empty()) return FiniteValue(ManualEntry(m_value.manualEntry, level));
    const auto l = static_cast<float>(level);
    if (m_value.exponential) return FiniteValue(m_value.initialValue * std::pow(m_value.increaseValue, l));
    if (m_value.quadratic) return FiniteValue(m_value.initialValue + l * l * m_value.increaseValue);
    return FiniteValue(m_value.initialValue + m_value.increaseValue * l);
}

// An internal cap never counts here, so such an upgrade can be bought beyond maxLevel.
bool UpgradeData::IsAtLevelCap(int level) const {
    return m_levelCap.isCapped && level >= m_levelCap.maxLevel && !m_levelCap.cappedInternal;
}

} // namespace ZVGameplay
