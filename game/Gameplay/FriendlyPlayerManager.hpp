// The player's army: the weapon tier of every single soldier (saved), the weapon sets the teams manager
// spawns from, what an army or weapon purchase changes, and the offers of special units. Needs the
// upgrade, weapon and level unit managers, the teams manager and save data.
#pragma once

#include "engine/core/Component.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class WeaponScriptable;

class FriendlyPlayerManager final : public ZVCore::MonoSingleton<FriendlyPlayerManager> {
public:
    static constexpr const char* ARMY_WEAPONS_KEY = "army_weapons";
    static constexpr const char* CURRENT_WEAPON_COUNT_KEY = "current_weapon_count";
    static constexpr const char* WEAPON_TYPE_KEY = "weapon_type";
    static constexpr const char* NEW_UNIT_POPUP = "Prefabs/Popups/PopUpNewUnit";

    ~FriendlyPlayerManager() override;

    [[nodiscard]] int GetArmySize() const;
    // One set per soldier index, each the set of that soldier's saved tier.
    [[nodiscard]] std::vector<std::shared_ptr<WeaponScriptable>> GetFriendlyWeaponSets() const;
    void UpgradePurchased(const std::string& upgradeId);
    void UpdateCurrentWeaponCount();
    [[nodiscard]] bool DoesArmyHaveUpToDateWeapons() const;
    // Offers the special unit of the won-stage count, when there is one and its limit allows.
    void CheckNextUnlock();
    [[nodiscard]] std::string GetClientIDOfUnitAtLevel(int level) const;
    // The unit id the last CheckNextUnlock offered (empty when none).
    [[nodiscard]] const std::string& LastOffer() const noexcept { return m_lastOffer; }

protected:
    void Init() override;
    void OnDestroy() override;

private:
    std::string m_lastOffer;
    std::function<void()> m_unsubscribe;
};

// Scene component kept on the army's object for templates that carry it; special units are offered by
// FriendlyPlayerManager::CheckNextUnlock.
class ExtraUnitsManager final : public eng::Component {};
