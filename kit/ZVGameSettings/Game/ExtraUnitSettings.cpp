/*
 * Binds the extra-unit settings to their document keys and works out which unit, if any, a level
 * offers.
 */
#include "kit/ZVGameSettings/Game/ExtraUnitSettings.hpp"

#include <algorithm>

namespace ZVGameSettings::GameSettings {

void GameSettings::ExtraUnitSettings::AddMappings() {
    AddMapping("levelsToOfferUpgrade", &ExtraUnitSettings::levelsToOfferUpgrade);
    AddMapping("maxNumberOfArchersForPlayer", &ExtraUnitSettings::maxNumberOfArchersForPlayer);
    AddMapping("maxNumberOfCavalryForPlayer", &ExtraUnitSettings::maxNumberOfCavalryForPlayer);
    AddMapping("orderOfUpgrades", &ExtraUnitSettings::orderOfUpgrades);
    AddMapping("adLocation", &ExtraUnitSettings::adLocation);
    AddMapping("adLocationArcher", &ExtraUnitSettings::adLocationArcher);
    AddMapping("adLocationCavalry", &ExtraUnitSettings::adLocationCavalry);
}

// The level's position in levelsToOfferUpgrade picks the entry in orderOfUpgrades, wrapping round
// when there are more levels than entries. With levels {3, 7, 12}, order {0, 1} and 3 units, level
// 12 is offer 2, 2 % 2 = 0 gives entry 0, and the answer is unit 1.
std::optional<std::size_t>
GameSettings::ExtraUnitSettings::GetOfferedUnitIndex(std::int32_t level,
                                                     std::size_t unitCount) const noexcept {
    if (!levelsToOfferUpgrade || !orderOfUpgrades || orderOfUpgrades->empty()) return std::nullopt;
    const auto found = std::find(levelsToOfferUpgrade->begin(), levelsToOfferUpgrade->end(), level);
    if (found == levelsToOfferUpgrade->end()) return std::nullopt;
    const auto offer = static_cast<std::size_t>(found - levelsToOfferUpgrade->begin());
    const std::int32_t entry = (*orderOfUpgrades)[offer % orderOfUpgrades->size()];
    if (entry < 0) return std::nullopt;
    // Entries count from the unit after index 0, so unit 0 is never offered.
    const std::size_t unit = static_cast<std::size_t>(entry) + 1;
    if (unit >= unitCount) return std::nullopt;
    return unit;
}

} // namespace ZVGameSettings::GameSettings
