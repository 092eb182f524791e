// One upgrade's curves: what each level costs, what it gives and where it stops. Built from the remote
// settings (or set up by hand). Costs saturate at the largest 64-bit number and are never negative;
// values are always finite. Needs the settings classes (zv_gamesettings).
#pragma once

#include "kit/ZVGameSettings/Gameplay/UpgradeSettings.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace ZVGameplay {

struct UpgradeCost {
    bool exponential = false;
    bool quadratic = false;
    std::int64_t initialValue = 0;
    float increaseValue = 0.0f;
    int numberOfUpgradesUnaffordableBeforeFreeOffer = -1;
    std::string videoRewardAdLocation;
    bool adPersistsWhenIgnored = false;
    int gamesPlayedThisBootBeforeAdsOffered = 0;
    int attemptsWhilstAvailableBeforeUpgradeHint = -1;
    int freeUpgradeAfterUpgradingChance = 100;
    // Never filled from settings.
    std::vector<float> manualEntry;
};

struct UpgradeValue {
    bool exponential = false;
    bool quadratic = false;
    float initialValue = 0.0f;
    float increaseValue = 0.0f;
    std::vector<float> manualEntry;
};

struct UpgradeLevelCap {
    bool isCapped = false;
    bool cappedInternal = false;
    int maxLevel = 0;
};

class UpgradeData {
public:
    using UpgradeSettings = ZVGameSettings::GameSettings::GameSettings::UpgradeSettings;

    // The records of a settings entry; missing cost or value curves give zero curves (logged).
    [[nodiscard]] static UpgradeData FromSettings(const UpgradeSettings& settings);

    // Level below 0 counts as 0.
    [[nodiscard]] std::int64_t GetCost(int level) const;
    // With `capped`, an internal cap holds the level at maxLevel.
    [[nodiscard]] float GetValue(int level, bool capped) const;
    // An external cap reached: no more upgrading.
    [[nodiscard]] bool IsAtLevelCap(int level) const;

    void SetUpgradeCostObject(UpgradeCost cost) { m_cost = std::move(cost); }
    void SetUpgradeValueObject(UpgradeValue value) { m_value = std::move(value); }
    void SetUpgradeLevelCapObject(UpgradeLevelCap cap) { m_levelCap = cap; }
    void SetCostFormatString(std::string format) { m_costFormat = std::move(format); }
    void SetBenefitFormatString(std::string format) { m_benefitFormat = std::move(format); }
    void SetName(std::string name) { m_name = std::move(name); }
    void SetFreeUpgradeAfterUpgrading(bool free) { m_freeUpgradeAfterUpgrading = free; }
    void SetOrder(int order) { m_order = order; }

    [[nodiscard]] const UpgradeCost& Cost() const noexcept { return m_cost; }
    [[nodiscard]] const std::string& GetCostFormat() const noexcept { return m_costFormat; }
    [[nodiscard]] const std::string& GetBenefitFormat() const noexcept { return m_benefitFormat; }
    [[nodiscard]] const std::string& GetName() const noexcept { return m_name; }
    [[nodiscard]] int GetNumberOfUpgradesUnaffordableBeforeFreeOffer() const noexcept {
        return m_cost.numberOfUpgradesUnaffordableBeforeFreeOffer;
    }
    [[nodiscard]] const std::string& GetRewardAdLocation() const noexcept {
        return m_cost.videoRewardAdLocation;
    }
    [[nodiscard]] bool GetAdPersists() const noexcept { return m_cost.adPersistsWhenIgnored; }
    [[nodiscard]] int GetGamesPlayedThisBootForVideoReward() const noexcept {
        return m_cost.gamesPlayedThisBootBeforeAdsOffered;
    }
    [[nodiscard]] int GetAttemptsWhilstAvailableBeforeUpgradeHint() const noexcept {
        return m_cost.attemptsWhilstAvailableBeforeUpgradeHint;
    }
    [[nodiscard]] int GetFreeUpgradeAfterUpgradingChance() const noexcept {
        return m_cost.freeUpgradeAfterUpgradingChance;
    }
    [[nodiscard]] bool GetFreeUpgradeAfterUpgrading() const noexcept { return m_freeUpgradeAfterUpgrading; }
    [[nodiscard]] int GetOrder() const noexcept { return m_order; }

private:
    std::string m_costFormat = "${0}";
    std::string m_benefitFormat = "{0}s";
    std::string m_name = "override me";
    UpgradeCost m_cost;
    UpgradeValue m_value;
    UpgradeLevelCap m_levelCap;
    bool m_freeUpgradeAfterUpgrading = false;
    int m_order = -1;
};

} // namespace ZVGameplay
