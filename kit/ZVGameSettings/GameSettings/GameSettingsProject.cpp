// The game's hook: its top-level sections, registered after the kit's. The section classes are the
// game's (kit/ZVGameSettings/Gameplay/ and kit/ZVGameSettings/Game/).
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include "kit/ZVGameSettings/Game/EconomySettings.hpp"
#include "kit/ZVGameSettings/Game/FormationSettings.hpp"
#include "kit/ZVGameSettings/Game/PlayerLevel.hpp"
#include "kit/ZVGameSettings/Game/ProjectPushNotificationSettings.hpp"
#include "kit/ZVGameSettings/Game/Upgrades.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameSettings/Gameplay/VideoRewardButtonSettings.hpp"

namespace ZVGameSettings::GameSettings {

// GameSettings::AddMappings calls this last, and the keys land in the same table as the kit's.
// CheckKeys therefore covers them too: a fitting "upgrades" table alone makes a document well
// formed, while "playerLevels" given as a table is reported, because that field takes a list. The
// two video reward buttons share one class but are separate objects, each null until its own key
// arrives.
void GameSettings::ProjectAddMappings() {
    AddMapping("gameplaySettings", &GameSettings::gameplaySettings);
    AddMapping("gameOverVideoRewardButton", &GameSettings::gameOverVideoRewardButton);
    AddMapping("offlineEarningsVideoRewardButton", &GameSettings::offlineEarningsVideoRewardButton);
    AddMapping("economySettings", &GameSettings::economySettings);
    AddMapping("upgrades", &GameSettings::upgrades);
    AddMapping("playerLevels", &GameSettings::playerLevels);
    AddMapping("formationSettings", &GameSettings::formationSettings);
    AddMapping("projectPushNotificationSettings", &GameSettings::projectPushNotificationSettings);
}

} // namespace ZVGameSettings::GameSettings
