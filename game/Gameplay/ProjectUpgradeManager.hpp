// What the game derives from its upgrades, as far as the battle needs it: the army size and the weapon
// tier. Needs the kit's engine-object singleton.
#pragma once

#include "kit/ZVCore/Base/MonoSingleton.hpp"

// Least form: filled in with army, weapons and upgrades.
class ProjectUpgradeManager final : public ZVCore::MonoSingleton<ProjectUpgradeManager> {
public:
    static constexpr int DEFAULT_ARMY_NUMBER = 5;

    // Army size ("Upgrade.ArmySize"); never negative.
    [[nodiscard]] int GetArmyNumber() const noexcept { return m_armyNumber; }
    void SetArmyNumber(int armyNumber) noexcept { m_armyNumber = armyNumber < 0 ? 0 : armyNumber; }
    // Weapon tier ("Upgrade.Weapon" level over the units upgraded per purchase).
    [[nodiscard]] int GetWeaponLevel() const noexcept { return m_weaponLevel; }
    void SetWeaponLevel(int level) noexcept { m_weaponLevel = level < 0 ? 0 : level; }
    // At least 1, so callers may divide by it.
    [[nodiscard]] int GetUnitsUpgradedByWeapon() const noexcept { return m_unitsUpgradedByWeapon; }
    void SetUnitsUpgradedByWeapon(int units) noexcept { m_unitsUpgradedByWeapon = units < 1 ? 1 : units; }
    // The weapon-upgraded banner; nothing to show without screens.
    void PlayWeaponUpgradedUI() {}

protected:
    void Init() override {}

private:
    int m_armyNumber = DEFAULT_ARMY_NUMBER;
    int m_weaponLevel = 0;
    int m_unitsUpgradedByWeapon = 1;
};
