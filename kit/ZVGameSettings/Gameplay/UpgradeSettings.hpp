// One upgrade track of the game's "upgrades" section: display texts, cost and benefit curves, level cap
// and, for offline earnings, the time-away window. Needs the settings document (GameSettings.hpp).
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ZVGameSettings::GameSettings {

class GameSettings::UpgradeSettings : public ZVServer::Requests::ServerObjectBase {
public:
    class Cost : public ZVServer::Requests::ServerObjectBase {
    public:
        // initialValue x increaseValue^L.
        bool exponential = false;
        // (not exponential) initialValue + increaseValue x L^2.
        bool quadratic = false;
        // Cost at level 0; linear: initialValue + round(increaseValue) x L.
        std::int64_t initialValue = 0;
        float increaseValue = 0.0f;
        std::int32_t numberOfUpgradesUnaffordableBeforeFreeOffer = -1;
        std::optional<std::string> videoRewardAdLocation;
        std::int32_t gamesPlayedThisBootBeforeAdsOffered = 0;
        bool adPersistsWhenIgnored = false;
        std::int32_t attemptsWhilstAvailableBeforeUpgradeHint = -1;
        // Percent.
        std::int32_t freeUpgradeAfterUpgradingChance = 100;

        void AddMappings() override;
    };

    class Value : public ZVServer::Requests::ServerObjectBase {
    public:
        float initialValue = 0.0f;
        float increaseValue = 0.0f;
        bool exponential = false;
        bool quadratic = false;

        void AddMappings() override;
    };

    class LevelCapSettings : public ZVServer::Requests::ServerObjectBase {
    public:
        bool isCapped = false;
        // The benefit stops at maxLevel while buying goes on; otherwise the upgrade is at its cap there.
        bool cappedInternal = false;
        std::int32_t maxLevel = 0;

        void AddMappings() override;
    };

    std::optional<std::string> costFormat;
    std::optional<std::string> benefitFormat;
    std::optional<std::string> upgradeName;
    std::shared_ptr<Cost> cost;
    std::shared_ptr<Value> value;
    // Absent: no cap.
    std::shared_ptr<LevelCapSettings> levelCapSettings;
    // Offline earnings window, ms; used in whole seconds.
    std::int64_t minTimeAway = 0;
    std::int64_t maxTimeAway = 0;
    bool freeUpgradeAfterUpgrading = false;
    std::int32_t order = -1;

    void AddMappings() override;

    [[nodiscard]] std::int64_t GetMinTimeAwaySeconds() const noexcept;
    [[nodiscard]] std::int64_t GetMaxTimeAwaySeconds() const noexcept;
};

} // namespace ZVGameSettings::GameSettings
