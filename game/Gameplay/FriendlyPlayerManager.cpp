/*
 * Keeps the player's army in step with purchased upgrades and decides which extra unit to offer.
 * The army size comes from ProjectUpgradeManager, and each soldier's weapon tier is saved under
 * its index. A purchase event first updates those saved tiers and then tells TeamsManager to add a
 * soldier or change weapons. Unit offers take a separate path, from total stage progress through
 * the settings to a popup.
 */
#include "game/Gameplay/FriendlyPlayerManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/scenes/Templates.hpp"
#include "game/Gameplay/LevelUnitManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Gameplay/WeaponManager.hpp"
#include "game/UI/ArmyPopUps.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/Game/ExtraUnitSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"

#include <cmath>

namespace {

constexpr const char* TOTAL_STAGE_PROGRESS_KEY = "total_stage_progress";

} // namespace

FriendlyPlayerManager::~FriendlyPlayerManager() = default;

void FriendlyPlayerManager::Init() {
    const auto token = ZVGameplay::UpgradeManager::UpgradeUpgraded.Subscribe(
        [this](const std::string& upgradeId) { UpgradePurchased(upgradeId); });
    // Keeps the token so that OnDestroy can remove the handler, which captures this.
    m_unsubscribe = [token] { ZVGameplay::UpgradeManager::UpgradeUpgraded.Unsubscribe(token); };
}

void FriendlyPlayerManager::OnDestroy() {
    // The test covers a destroy without a prior Init, and the reset makes a second call harmless.
    if (m_unsubscribe) m_unsubscribe();
    m_unsubscribe = nullptr;
}

int FriendlyPlayerManager::GetArmySize() const {
    const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    // Zero without an upgrade manager, which makes the loops over the army do nothing.
    return upgrades ? upgrades->GetArmyNumber() : 0;
}

std::vector<std::shared_ptr<WeaponScriptable>> FriendlyPlayerManager::GetFriendlyWeaponSets() const {
    std::vector<std::shared_ptr<WeaponScriptable>> sets;
    const WeaponManager* weapons = WeaponManager::Instance();
    const int size = GetArmySize();
    for (int i = 0; i < size; ++i) {
        const int tier = ZVCore::Zorvel::GetInt(ARMY_WEAPONS_KEY, 0, std::to_string(i));
        // Position i must stay soldier i, so a missing weapon manager gives null entries, not a
        // shorter list.
        sets.push_back(weapons ? weapons->GetWeaponOfLevel(tier) : nullptr);
    }
    return sets;
}

void FriendlyPlayerManager::UpgradePurchased(const std::string& upgradeId) {
    const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    if (!upgrades) return;
    const int tier = upgrades->GetWeaponLevel();
    if (upgradeId == ProjectUpgradeManager::ARMY_SIZE) {
        // The size read here is taken to include the new soldier, whose index is therefore size -
        // 1: an army of 5 writes index 4. The tier is saved before the teams manager adds the
        // soldier.
        ZVCore::Zorvel::SetInt(ARMY_WEAPONS_KEY, tier, std::to_string(GetArmySize() - 1));
        if (TeamsManager* teams = TeamsManager::Instance()) teams->AddSoldier(0, true);
    } else if (upgradeId == ProjectUpgradeManager::WEAPON) {
        const int size = GetArmySize();
        // The number of soldiers this purchase raises, rounded up: size 7 with a divisor of 3
        // gives 3. The float casts matter, since integer division would already have cut it to 2.
        const auto n = static_cast<int>(
            std::ceil(static_cast<float>(size) / static_cast<float>(upgrades->GetUnitsUpgradedByWeapon())));
        for (int repeat = 0; repeat < n; ++repeat) {
            UpdateCurrentWeaponCount();
            for (int i = 0; i < size; ++i) {
                const std::string index = std::to_string(i);
                // Each pass raises the lowest-index soldier below the tier and stops there. With
                // tier 2, saved tiers 2, 1, 1, 1 and n = 2, the result is 2, 2, 2, 1. A pass that
                // finds nobody below the tier changes no weapon, though the counter above still
                // advances.
                if (ZVCore::Zorvel::GetInt(ARMY_WEAPONS_KEY, 0, index) < tier) {
                    ZVCore::Zorvel::SetInt(ARMY_WEAPONS_KEY, tier, index);
                    break;
                }
            }
        }
        // Sent once after all passes, so the teams manager receives the complete set.
        if (TeamsManager* teams = TeamsManager::Instance()) teams->UpdateWeapons(GetFriendlyWeaponSets());
    }
}

void FriendlyPlayerManager::UpdateCurrentWeaponCount() {
    int count = ZVCore::Zorvel::GetInt(CURRENT_WEAPON_COUNT_KEY, 0);
    // The counter wraps one step before reaching the army size: with 3 soldiers it goes 0, 1, 2,
    // 0, and the saved weapon type rises by one at the wrap.
    if (GetArmySize() == count + 1) {
        ZVCore::Zorvel::SetInt(WEAPON_TYPE_KEY, ZVCore::Zorvel::GetInt(WEAPON_TYPE_KEY, 1) + 1);
        count = 0;
    } else {
        ++count;
    }
    ZVCore::Zorvel::SetInt(CURRENT_WEAPON_COUNT_KEY, count);
}

bool FriendlyPlayerManager::DoesArmyHaveUpToDateWeapons() const {
    return GetArmySize() == ZVCore::Zorvel::GetInt(CURRENT_WEAPON_COUNT_KEY, 0);
}

std::string FriendlyPlayerManager::GetClientIDOfUnitAtLevel(int level) const {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    const auto extra =
        settings && settings->gameplaySettings ? settings->gameplaySettings->extraUnitsSettings : nullptr;
    const LevelUnitManager* units = LevelUnitManager::Instance();
    if (!extra || !units) return {};
    // The unit count tells the settings how many units there are to choose from. No index means no
    // offer at this level, which callers see as an empty id.
    const auto index = extra->GetOfferedUnitIndex(level, static_cast<std::size_t>(units->UnitCount()));
    return index ? units->GetClientIDFromIndex(static_cast<int>(*index)) : std::string();
}

void FriendlyPlayerManager::CheckNextUnlock() {
    // Cleared before any early return, so an earlier offer does not linger when this check finds
    // none.
    m_lastOffer.clear();
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    const auto extra =
        settings && settings->gameplaySettings ? settings->gameplaySettings->extraUnitsSettings : nullptr;
    if (!extra) return;
    const std::string unit = GetClientIDOfUnitAtLevel(ZVCore::Zorvel::GetInt(TOTAL_STAGE_PROGRESS_KEY, 0));
    if (unit.empty()) return;
    const int rewarded = ZVCore::Zorvel::GetInt(TeamsManager::NUM_REWARDED_UNITS_KEY, 0, unit);
    // The caps apply per unit id and only to cavalry and archers. With a cap of 3, counts 0 to 2
    // still allow an offer and 3 ends it.
    if (unit == TeamsManager::CAVALRY_CLIENT_ID && rewarded >= extra->maxNumberOfCavalryForPlayer) return;
    if (unit == TeamsManager::ARCHER_CLIENT_ID && rewarded >= extra->maxNumberOfArchersForPlayer) return;
    // Recorded before the popup is tried, so the offer can be read even when the popup is missing;
    // nothing is granted here in that case.
    m_lastOffer = unit;
    PopUpRewardUnit* popup = eng::Templates::Exists(NEW_UNIT_POPUP)
                                 ? ZVCore::PopUpBase::ShowPopup<PopUpRewardUnit>(NEW_UNIT_POPUP, nullptr)
                                 : nullptr;
    if (!popup) {
        eng::Log(eng::LogLevel::Warning, "FriendlyPlayerManager", "unit offer without a popup: " + unit);
        return;
    }
    popup->Config(unit);
}
