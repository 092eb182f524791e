// The game's low-end device threshold ("gameplaySettings" > "controlPerformanceMemoryThreshold"): system
// memory in MB below which the game runs its low-end mode. Needs the settings document (GameSettings.hpp).
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <cstdint>

namespace ZVGameSettings::GameSettings {

class GameSettings::ThresHold : public ZVServer::Requests::ServerObjectBase {
public:
    // MB on the other mobile platform.
    std::int32_t ios = 0;
    // MB; the platform this game runs on reads this one.
    std::int32_t android = 3700;

    void AddMappings() override;

    [[nodiscard]] bool IsBelowThreshold(std::int64_t systemMemoryMb) const noexcept {
        return systemMemoryMb < android;
    }
};

} // namespace ZVGameSettings::GameSettings
