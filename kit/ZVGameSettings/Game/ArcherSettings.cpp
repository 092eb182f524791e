/*
 * Binds the archer tuning fields to document keys spelled the same as the fields.
 */
#include "kit/ZVGameSettings/Game/ArcherSettings.hpp"

namespace ZVGameSettings::GameSettings {

void GameSettings::ArcherSettings::AddMappings() {
    AddMapping("archerHitPercentage", &ArcherSettings::archerHitPercentage);
    AddMapping("archerFireTime", &ArcherSettings::archerFireTime);
}

} // namespace ZVGameSettings::GameSettings
