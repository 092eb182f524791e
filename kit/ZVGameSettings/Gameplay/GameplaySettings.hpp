// The section the game and the gameplay kit share ("gameplaySettings"): the game's battle and screen
// tuning first, then the kit's prize box, cosmetics and progress reward. The kit registers its keys and
// then calls the game's hook. Needs the settings document and the section classes it holds.
#pragma once

#include "kit/ZVGameSettings/Game/ArcherSettings.hpp"
#include "kit/ZVGameSettings/Game/ExtraUnitSettings.hpp"
#include "kit/ZVGameSettings/Game/ThresHold.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/CosmeticSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/PrizeBoxSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/ProgressRewardSettings.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace ZVGameSettings::GameSettings {

class GameSettings::GameplaySettings : public ZVServer::Requests::ServerObjectBase {
public:
    // A new threshold (android 3700) and the game's sound on; everything else zero, false or null.
    GameplaySettings();

    // The game's fields.
    bool battleCounterVisible = false;
    // Claim button delays, ms; used in whole seconds.
    std::int64_t timeBeforeClaimAppearsLose = 0;
    std::int64_t timeBeforeClaimAppearsWinBattle = 0;
    std::int64_t timeBeforeClaimAppearsWinLevel = 0;
    bool forceTripleOnLevelWin = false;
    // One weapon upgrade re-arms ceil(army size / this) soldiers. Read through GetUnitsUpgradedByWeapon.
    std::int32_t unitsUpgradedByWeapon = 0;
    // Past the last level the last this-many levels loop. Read through GetRepeatLastXLevels.
    std::int32_t repeatLastXLevels = 0;
    bool dynamicBattleCameraEnabled = false;
    // Percent of a rider's attack power dealt per hit.
    std::int64_t cavalryDamagePercentIncrease = 0;
    bool goreVFXEnabled = false;
    std::shared_ptr<ExtraUnitSettings> extraUnitsSettings;
    std::shared_ptr<ArcherSettings> archerSettings;
    std::shared_ptr<ThresHold> controlPerformanceMemoryThreshold;
    bool audioEnabled = true;

    // The gameplay kit's fields.
    std::shared_ptr<PrizeBoxSettings> prizeBoxSettings;
    std::shared_ptr<CosmeticSettings> cosmeticSettings;
    std::shared_ptr<ProgressRewardSettings> progressRewardSettings;

    void AddMappings() override;

    // At least 1: 0 would divide by zero.
    [[nodiscard]] std::int32_t GetUnitsUpgradedByWeapon() const noexcept;
    // At least 1 (values below 2 loop only the last level).
    [[nodiscard]] std::int32_t GetRepeatLastXLevels() const noexcept;
    // The level played at `levelIndex` in a list of `levelCount` levels, past the end looping the last
    // GetRepeatLastXLevels() levels. None for an empty list.
    [[nodiscard]] std::optional<std::size_t> GetLevelIndex(std::int64_t levelIndex,
                                                           std::size_t levelCount) const noexcept;
    [[nodiscard]] std::int64_t GetTimeBeforeClaimAppearsLoseSeconds() const noexcept;
    [[nodiscard]] std::int64_t GetTimeBeforeClaimAppearsWinBattleSeconds() const noexcept;
    [[nodiscard]] std::int64_t GetTimeBeforeClaimAppearsWinLevelSeconds() const noexcept;
    // System memory below the threshold's "android" (3700 MB when the section holds none).
    [[nodiscard]] bool IsLowEndMemory(std::int64_t systemMemoryMb) const noexcept;

private:
    // The game's keys, registered after the kit's.
    void GameplayAddMappings();
};

} // namespace ZVGameSettings::GameSettings
