/*
 * Compares two weapon sets hand by hand, by client id alone.
 */
#include "game/Gameplay/WeaponScriptable.hpp"

namespace {

bool SameWeapon(const std::optional<WeaponScriptable::WeaponData>& a,
                const std::optional<WeaponScriptable::WeaponData>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Here both hands are filled or both empty; two empty hands match.
    return !a || a->clientID == b->clientID;
}

} // namespace

bool WeaponScriptable::SameWeapons(const WeaponScriptable& other) const {
    return SameWeapon(leftHandWeapon, other.leftHandWeapon) &&
           SameWeapon(rightHandWeapon, other.rightHandWeapon);
}
