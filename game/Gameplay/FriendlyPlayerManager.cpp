#include "game/Gameplay/FriendlyPlayerManager.hpp"

#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/WeaponManager.hpp"

int FriendlyPlayerManager::GetArmySize() const {
    ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    return upgrades ? upgrades->GetArmyNumber() : 0;
}

std::vector<std::shared_ptr<WeaponScriptable>> FriendlyPlayerManager::GetFriendlyWeaponSets() const {
    WeaponManager* weapons = WeaponManager::Instance();
    std::shared_ptr<WeaponScriptable> current = weapons ? weapons->GetCurrentWeaponUpgrade() : nullptr;
    return std::vector<std::shared_ptr<WeaponScriptable>>(static_cast<std::size_t>(GetArmySize()), current);
}
