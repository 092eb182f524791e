/*
 * Binds the rungs of the weapon ladder to their keys, sorts them by order and picks the rung for a
 * weapon tier. ForTier goes by position in the vector and never looks at order, so a ladder has to
 * be sorted before tiers are read from it.
 */
#include "kit/ZVGameSettings/Game/PlayerLevel.hpp"

#include "kit/ZVGameSettings/Gameplay/SettingsGuards.hpp"

#include <algorithm>

namespace ZVGameSettings::GameSettings {

void GameSettings::PlayerLevel::AddMappings() {
    AddMapping("weaponOneID", &PlayerLevel::weaponOneID);
    AddMapping("weaponTwoID", &PlayerLevel::weaponTwoID);
    AddMapping("health", &PlayerLevel::health);
    AddMapping("power", &PlayerLevel::power);
    AddMapping("order", &PlayerLevel::order);
    AddMapping("twoHanded", &PlayerLevel::twoHanded);
}

std::int32_t GameSettings::PlayerLevel::CompareTo(const PlayerLevel& other) const noexcept {
    return SettingsGuards::CompareKeys(order, other.order);
}

void GameSettings::PlayerLevel::SortLadder(Ladder& ladder) {
    SettingsGuards::SortAscending(ladder);
}

std::shared_ptr<GameSettings::PlayerLevel>
GameSettings::PlayerLevel::ForTier(const std::optional<Ladder>& ladder, std::int64_t tier) noexcept {
    if (!ladder || ladder->empty()) return nullptr;
    // Relies on the empty test above: size() - 1 on an empty ladder would wrap round to a huge
    // unsigned value.
    const auto last = static_cast<std::int64_t>(ladder->size() - 1);
    // With four rungs last is 3, so tier 7 gives index 3 and tier -2 gives index 0. Clamping
    // before the cast keeps a negative tier from turning into a huge index.
    return (*ladder)[static_cast<std::size_t>(std::clamp<std::int64_t>(tier, 0, last))];
}

} // namespace ZVGameSettings::GameSettings
