// The game's coin economy ("economySettings"): stage rewards and the share paid on a lost stage. Needs the
// settings document (GameSettings.hpp).
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <cstdint>

namespace ZVGameSettings::GameSettings {

class GameSettings::EconomySettings : public ZVServer::Requests::ServerObjectBase {
public:
    // A stage pays this + roundCostMultiplier x stages completed so far.
    std::int32_t baseRewardPerRound = 0;
    std::int32_t initialCostPerKill = 0;
    // Percent of the stage's coins paid when it is lost.
    std::int32_t percentageOfPipWhenLost = 0;
    float roundCostMultiplier = 1.0f;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings
