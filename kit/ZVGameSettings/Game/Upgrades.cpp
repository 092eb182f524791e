/*
 * Binds the three upgrade tracks to their keys, on top of those of the base document.
 */
#include "kit/ZVGameSettings/Game/Upgrades.hpp"

namespace ZVGameSettings::GameSettings {

void GameSettings::Upgrades::AddMappings() {
    // This override replaces the base method, so without the call the document identity keys would
    // not be bound.
    ServerObjectDocument::AddMappings();
    AddMapping("armyUpgradeSettings", &Upgrades::armyUpgradeSettings);
    AddMapping("offlineUpgradeSettings", &Upgrades::offlineUpgradeSettings);
    AddMapping("weaponUpgradeSettings", &Upgrades::weaponUpgradeSettings);
}

} // namespace ZVGameSettings::GameSettings
