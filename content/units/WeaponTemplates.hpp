// The weapon templates (a one-handed sword, a two-handed axe, a bow, a shield) with their attach points,
// and the weapon records and tier ladder the weapon manager hands out. Needs the game's weapon classes.
#pragma once

#include "game/Gameplay/WeaponScriptable.hpp"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace content {

inline constexpr const char* SWORD_TEMPLATE = "Prefabs/Weapons/Sword";
inline constexpr const char* AXE_TEMPLATE = "Prefabs/Weapons/TwoHandedAxe";
inline constexpr const char* BOW_TEMPLATE = "Prefabs/Weapons/Bow";
inline constexpr const char* SHIELD_TEMPLATE = "Prefabs/Weapons/Shield";

inline constexpr const char* SWORD_ID = "sword";
inline constexpr const char* AXE_ID = "two_handed_axe";
inline constexpr const char* BOW_ID = "bow";
inline constexpr const char* SHIELD_ID = "shield";

void RegisterWeaponTemplates();

// Every weapon record, the weapon manager's list.
[[nodiscard]] std::vector<WeaponScriptable::WeaponData> WeaponRecords();
// The weapon record of a client id (none for an unknown id).
[[nodiscard]] std::optional<WeaponScriptable::WeaponData> WeaponRecord(std::string_view clientId);
// Sets of the common tiers: sword, sword and shield, two-handed axe.
[[nodiscard]] std::shared_ptr<WeaponScriptable> SwordSet();
[[nodiscard]] std::shared_ptr<WeaponScriptable> SwordAndShieldSet();
[[nodiscard]] std::shared_ptr<WeaponScriptable> TwoHandedSet();

} // namespace content
