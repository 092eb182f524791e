// What the game derives from its three upgrades ("Upgrade.ArmySize", "Upgrade.Weapon",
// "Upgrade.OfflineEarnings") and its economy settings: the army size, the weapon tier, the round
// rewards; registering the upgrades, and the weapon-upgraded banner. Needs the gameplay kit's upgrade
// manager, the settings document and the gameplay events.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/scenes/Template.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

class ProjectUpgradeManager final : public ZVCore::MonoSingleton<ProjectUpgradeManager> {
public:
    static constexpr const char* ARMY_SIZE = "Upgrade.ArmySize";
    static constexpr const char* WEAPON = "Upgrade.Weapon";
    static constexpr const char* OFFLINE_EARNINGS = "Upgrade.OfflineEarnings";

    // Editor-set.
    eng::Template m_weaponUpgradedUI;

    // Registers (first call) or updates the three upgrades from the current settings, in the order
    // weapon, offline earnings, army size; true when the settings held all three.
    static bool RegisterUpgrades(bool update);

    // The current value of "Upgrade.ArmySize", truncated; at least 1.
    [[nodiscard]] int GetArmyNumber() const;
    // ceil(level of "Upgrade.Weapon" / units upgraded per purchase).
    [[nodiscard]] int GetWeaponLevel() const;
    [[nodiscard]] int GetWeaponIndex() const;
    // At least 1 (a 0 from the settings would divide by zero).
    [[nodiscard]] int GetUnitsUpgradedByWeapon() const;
    [[nodiscard]] float GetRoundCostMulti() const;
    [[nodiscard]] int GetDefaultRewardPerRound() const;
    [[nodiscard]] int GetPercentageForLoss() const;
    [[nodiscard]] int GetInitialCostPerKill() const;
    [[nodiscard]] int GetFormationValue() const;
    void CheckUpgradedWeapon();
    void PlayWeaponUpgradedUI();

protected:
    void Init() override {}

private:
    eng::Handle<eng::Object> m_weaopnUpgradeCanvasObject;
};
