/*
 * Sets up the shared gameplay section and binds the kit's nested sections to their backend keys,
 * then lets the game add its own.
 */
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"

namespace ZVGameSettings::GameSettings {

// The threshold exists from the start, before any key is parsed.
GameSettings::GameplaySettings::GameplaySettings()
    : controlPerformanceMemoryThreshold(std::make_shared<ThresHold>()) {}

void GameSettings::GameplaySettings::AddMappings() {
    AddMapping("prizeBoxSettings", &GameplaySettings::prizeBoxSettings);
    AddMapping("cosmeticSettings", &GameplaySettings::cosmeticSettings);
    AddMapping("progressRewardSettings", &GameplaySettings::progressRewardSettings);
    GameplayAddMappings();
}

} // namespace ZVGameSettings::GameSettings
