/*
 * Binds the formation unlock list to its document keys and orders it by unlock level, leaving key
 * comparison and sorting to the shared SettingsGuards helpers.
 */
#include "kit/ZVGameSettings/Game/FormationSettings.hpp"

#include "kit/ZVGameSettings/Gameplay/SettingsGuards.hpp"

namespace ZVGameSettings::GameSettings {

void GameSettings::FormationSettings::Formation::AddMappings() {
    AddMapping("formationClientID", &Formation::formationClientID);
    AddMapping("levelToUnlock", &Formation::levelToUnlock);
}

std::int32_t GameSettings::FormationSettings::Formation::CompareTo(const Formation& other) const noexcept {
    return SettingsGuards::CompareKeys(levelToUnlock, other.levelToUnlock);
}

void GameSettings::FormationSettings::AddMappings() {
    // The key is "worldFormations" while the member is called formations, so a rename of the
    // member must leave this string as it is.
    AddMapping("worldFormations", &FormationSettings::formations);
}

void GameSettings::FormationSettings::SortFormations() {
    if (formations) SettingsGuards::SortAscending(*formations);
}

} // namespace ZVGameSettings::GameSettings
