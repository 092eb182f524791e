// Spawn record of one unit, handed by the level to the teams manager: its unit type ("soldier",
// "cavalry", "archer"), the object template to build, the weapon set, and for enemies name, health and
// strength. Needs engine templates.
#pragma once

#include "engine/scenes/Template.hpp"

#include <memory>
#include <string>

class WeaponScriptable;

struct UnitSpawnData {
    std::string UnitType;
    eng::Template UnitPrefab;
    // Absent when the unit carries no weapon (archers).
    std::shared_ptr<WeaponScriptable> m_enemyWeapon;
    std::string Name;
    float Health = 0.0f;
    float Strength = 0.0f;
};
