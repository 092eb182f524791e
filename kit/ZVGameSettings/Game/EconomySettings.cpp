/*
 * Binds the economy fields to their document keys; a key string changed here no longer matches
 * settings documents that use the old one.
 */
#include "kit/ZVGameSettings/Game/EconomySettings.hpp"

namespace ZVGameSettings::GameSettings {

void GameSettings::EconomySettings::AddMappings() {
    AddMapping("baseRewardPerRound", &EconomySettings::baseRewardPerRound);
    AddMapping("initialCostPerKill", &EconomySettings::initialCostPerKill);
    AddMapping("percentageOfPipWhenLost", &EconomySettings::percentageOfPipWhenLost);
    AddMapping("roundCostMultiplier", &EconomySettings::roundCostMultiplier);
}

} // namespace ZVGameSettings::GameSettings
