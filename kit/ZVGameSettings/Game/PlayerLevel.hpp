// One rung of the game's weapon ladder (array "playerLevels"): the weapons, health and power of the army
// at a weapon tier. Needs the settings document (GameSettings.hpp).
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {

class GameSettings::PlayerLevel : public ZVServer::Requests::ServerObjectBase {
public:
    using Ladder = std::vector<std::shared_ptr<PlayerLevel>>;

    std::optional<std::string> weaponOneID;
    std::optional<std::string> weaponTwoID;
    std::int64_t health = 0;
    std::int64_t power = 0;
    // Position in the ladder.
    std::int32_t order = 0;
    bool twoHanded = false;

    void AddMappings() override;
    // Negative, zero or positive as this order is below, equal to or above the other's.
    [[nodiscard]] std::int32_t CompareTo(const PlayerLevel& other) const noexcept;

    // Sorts the ladder in place by "order", ascending.
    static void SortLadder(Ladder& ladder);
    // The rung for a weapon tier: tiers past the top use the last rung, negative tiers the first. Null
    // for a missing or empty ladder (not a valid setting: readers fall back to their own defaults).
    [[nodiscard]] static std::shared_ptr<PlayerLevel> ForTier(const std::optional<Ladder>& ladder,
                                                              std::int64_t tier) noexcept;
};

} // namespace ZVGameSettings::GameSettings
