// The game's half of the shared gameplay section: its keys and the guarded reads of its values.
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"

#include "kit/ZVGameSettings/Gameplay/SettingsGuards.hpp"

#include <algorithm>

namespace ZVGameSettings::GameSettings {

// Covers only the keys the game adds to the shared section. The strings are the document's own
// spelling, so they have to stay put when a member is renamed.
void GameSettings::GameplaySettings::GameplayAddMappings() {
    AddMapping("battleCounterVisible", &GameplaySettings::battleCounterVisible);
    AddMapping("timeBeforeClaimAppearsLose", &GameplaySettings::timeBeforeClaimAppearsLose);
    AddMapping("timeBeforeClaimAppearsWinBattle", &GameplaySettings::timeBeforeClaimAppearsWinBattle);
    AddMapping("timeBeforeClaimAppearsWinLevel", &GameplaySettings::timeBeforeClaimAppearsWinLevel);
    AddMapping("forceTripleOnLevelWin", &GameplaySettings::forceTripleOnLevelWin);
    AddMapping("unitsUpgradedByWeapon", &GameplaySettings::unitsUpgradedByWeapon);
    AddMapping("repeatLastXLevels", &GameplaySettings::repeatLastXLevels);
    AddMapping("dynamicBattleCameraEnabled", &GameplaySettings::dynamicBattleCameraEnabled);
    AddMapping("cavalryDamagePercentIncrease", &GameplaySettings::cavalryDamagePercentIncrease);
    AddMapping("goreVFXEnabled", &GameplaySettings::goreVFXEnabled);
    AddMapping("extraUnitsSettings", &GameplaySettings::extraUnitsSettings);
    AddMapping("archerSettings", &GameplaySettings::archerSettings);
    AddMapping("controlPerformanceMemoryThreshold", &GameplaySettings::controlPerformanceMemoryThreshold);
    AddMapping("audioEnabled", &GameplaySettings::audioEnabled);
}

std::int32_t GameSettings::GameplaySettings::GetUnitsUpgradedByWeapon() const noexcept {
    // A count of 0 or less reads as 1: -3 and 0 both give 1, while 4 stays 4. The field itself
    // keeps the loaded value.
    return std::max<std::int32_t>(unitsUpgradedByWeapon, 1);
}

std::int32_t GameSettings::GameplaySettings::GetRepeatLastXLevels() const noexcept {
    // The floor of 1 keeps the repeated block at least one level long, so a setting of 0 gives 1
    // and 5 stays 5.
    return std::max<std::int32_t>(repeatLastXLevels, 1);
}

std::optional<std::size_t>
GameSettings::GameplaySettings::GetLevelIndex(std::int64_t levelIndex,
                                              std::size_t levelCount) const noexcept {
    // Passes the floored block length instead of the raw field, so the wrap is never handed a zero
    // or negative length. The result is an optional and has to be checked before it is used as an
    // index.
    return SettingsGuards::WrapRepeatLast(levelIndex, levelCount, GetRepeatLastXLevels());
}

std::int64_t GameSettings::GameplaySettings::GetTimeBeforeClaimAppearsLoseSeconds() const noexcept {
    // The field holds milliseconds but callers get integer seconds. All three claim delays go
    // through the same conversion, so they round alike.
    return SettingsGuards::WholeSecondsFromMs(timeBeforeClaimAppearsLose);
}

std::int64_t GameSettings::GameplaySettings::GetTimeBeforeClaimAppearsWinBattleSeconds() const noexcept {
    return SettingsGuards::WholeSecondsFromMs(timeBeforeClaimAppearsWinBattle);
}

std::int64_t GameSettings::GameplaySettings::GetTimeBeforeClaimAppearsWinLevelSeconds() const noexcept {
    return SettingsGuards::WholeSecondsFromMs(timeBeforeClaimAppearsWinLevel);
}

bool GameSettings::GameplaySettings::IsLowEndMemory(std::int64_t systemMemoryMb) const noexcept {
    // The section may be absent, so it is tested before use. The comparison is strict: with a
    // threshold of 3700, 3699 MB is low-end and 3700 MB is not.
    if (controlPerformanceMemoryThreshold)
        return controlPerformanceMemoryThreshold->IsBelowThreshold(systemMemoryMb);
    // A default-constructed ThresHold supplies the built-in android value of 3700 MB, so this
    // fallback follows that default if it is ever changed.
    return ThresHold().IsBelowThreshold(systemMemoryMb);
}

} // namespace ZVGameSettings::GameSettings
