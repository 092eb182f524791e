#include "game/Gameplay/WeaponManager.hpp"

#include "game/Gameplay/ProjectUpgradeManager.hpp"

const WeaponManager::Tier* WeaponManager::TierAt(int tier) const {
    if (m_tiers.empty()) return nullptr;
    if (tier < 0) tier = 0;
    if (tier >= static_cast<int>(m_tiers.size())) tier = static_cast<int>(m_tiers.size()) - 1;
    return &m_tiers[static_cast<std::size_t>(tier)];
}

std::shared_ptr<WeaponScriptable> WeaponManager::GetWeaponOfLevel(int tier) const {
    const Tier* entry = TierAt(tier);
    return entry ? entry->weapons : nullptr;
}

std::shared_ptr<WeaponScriptable> WeaponManager::GetCurrentWeaponUpgrade() const {
    ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    return GetWeaponOfLevel(upgrades ? upgrades->GetWeaponLevel() : 0);
}

float WeaponManager::GetPower(int tier) const {
    const Tier* entry = TierAt(tier);
    return entry ? entry->power : Tier{}.power;
}

float WeaponManager::GetHealth(int tier) const {
    const Tier* entry = TierAt(tier);
    return entry ? entry->health : Tier{}.health;
}
