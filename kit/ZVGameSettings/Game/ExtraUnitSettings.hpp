// The game's extra-unit offers ("gameplaySettings" > "extraUnitsSettings"): at which levels a special
// unit (rider, archer) is offered and which one. Needs the settings document (GameSettings.hpp).
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {

class GameSettings::ExtraUnitSettings : public ZVServer::Requests::ServerObjectBase {
public:
    // Levels (won stages in total) at which a unit is offered.
    std::optional<std::vector<std::int32_t>> levelsToOfferUpgrade;
    std::int32_t maxNumberOfArchersForPlayer = 0;
    std::int32_t maxNumberOfCavalryForPlayer = 0;
    // At the i-th offer level the unit is entry i modulo the length: an index into the unit list counted
    // from its second unit.
    std::optional<std::vector<std::int32_t>> orderOfUpgrades;
    std::optional<std::string> adLocation;
    std::optional<std::string> adLocationCavalry;
    std::optional<std::string> adLocationArcher;

    void AddMappings() override;

    // The unit-list index offered at `level` (entry + 1), for a unit list of `unitCount` entries. None
    // when the level is not an offer level, the order is missing or empty, or the entry names no unit
    // of the list.
    [[nodiscard]] std::optional<std::size_t> GetOfferedUnitIndex(std::int32_t level,
                                                                 std::size_t unitCount) const noexcept;
};

} // namespace ZVGameSettings::GameSettings
