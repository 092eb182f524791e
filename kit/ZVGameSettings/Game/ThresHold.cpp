/*
 * Binds the two per-platform memory thresholds to their document keys.
 */
#include "kit/ZVGameSettings/Game/ThresHold.hpp"

namespace ZVGameSettings::GameSettings {

void GameSettings::ThresHold::AddMappings() {
    AddMapping("ios", &ThresHold::ios);
    AddMapping("android", &ThresHold::android);
}

} // namespace ZVGameSettings::GameSettings
