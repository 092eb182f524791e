// The game's archer tuning ("gameplaySettings" > "archerSettings"). Needs the settings document.
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

namespace ZVGameSettings::GameSettings {

class GameSettings::ArcherSettings : public ZVServer::Requests::ServerObjectBase {
public:
    // Least percentage of arrows that hit, 0 to 100.
    float archerHitPercentage = 0.0f;
    // Seconds between shots once the first arrow is away. 0 lets an archer shoot on every search step;
    // the baked document always sets it.
    float archerFireTime = 0.0f;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings
