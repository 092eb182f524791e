/*
 * Connects three upgrades and the economy settings to the values the battle uses. RegisterUpgrades
 * hands the settings to the shared UpgradeManager; the getters then read levels and values back
 * from it, or read the settings afresh on each call. Missing settings give neutral defaults
 * instead of errors, so callers need no null checks of their own.
 */
#include "game/Gameplay/ProjectUpgradeManager.hpp"

#include "engine/core/Object.hpp"
#include "game/Gameplay/FriendlyPlayerManager.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/Game/EconomySettings.hpp"
#include "kit/ZVGameSettings/Game/Upgrades.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"

#include <algorithm>
#include <cmath>

namespace {

using ZVGameplay::UpgradeManager;

constexpr const char* WEAPON_TYPE_KEY = "weapon_type";

// Null when the settings document or its economy part is missing; the callers turn that into 0.
std::shared_ptr<ZVGameSettings::GameSettings::GameSettings::EconomySettings> Economy() {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    return settings ? settings->economySettings : nullptr;
}

} // namespace

// All or nothing: if one of the three upgrade settings is missing, it returns false before
// touching the UpgradeManager.
bool ProjectUpgradeManager::RegisterUpgrades(bool update) {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    const auto upgrades = settings ? settings->upgrades : nullptr;
    if (!upgrades || !upgrades->weaponUpgradeSettings || !upgrades->offlineUpgradeSettings ||
        !upgrades->armyUpgradeSettings)
        return false;
    // The weapon upgrade stands for all three, since they are registered together. An update asked
    // for before any registration falls through and registers them.
    if (update && UpgradeManager::IsRegistered(WEAPON)) {
        UpgradeManager::UpdateUpgrade(WEAPON, upgrades->weaponUpgradeSettings);
        UpgradeManager::UpdateUpgrade(OFFLINE_EARNINGS, upgrades->offlineUpgradeSettings);
        UpgradeManager::UpdateUpgrade(ARMY_SIZE, upgrades->armyUpgradeSettings);
        return true;
    }
    UpgradeManager::Register(WEAPON, upgrades->weaponUpgradeSettings, false);
    UpgradeManager::RegisterOfflineEarnings(OFFLINE_EARNINGS, upgrades->offlineUpgradeSettings,
                                            settings->offlineEarningsVideoRewardButton, false);
    UpgradeManager::Register(ARMY_SIZE, upgrades->armyUpgradeSettings, false);
    return true;
}

// The cast drops the fraction, so a value of 7.9 gives 7 soldiers.
int ProjectUpgradeManager::GetArmyNumber() const {
    // An army of none could never lose a soldier, so its round would never end.
    return std::max(static_cast<int>(UpgradeManager::GetValue(ARMY_SIZE)), 1);
}

// Rounds up, so a tier begins with its first purchase. With 3 units per purchase, level 6 gives 2,
// level 7 gives 2.33 and so 3, and level 0 stays 0. The float casts matter: integer division would
// drop the fraction before ceil sees it.
int ProjectUpgradeManager::GetWeaponLevel() const {
    const float ratio =
        static_cast<float>(UpgradeManager::GetLevel(WEAPON)) / static_cast<float>(GetUnitsUpgradedByWeapon());
    return static_cast<int>(std::ceil(ratio));
}

int ProjectUpgradeManager::GetWeaponIndex() const {
    return UpgradeManager::GetLevel(WEAPON);
}

int ProjectUpgradeManager::GetUnitsUpgradedByWeapon() const {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    const int units =
        settings && settings->gameplaySettings ? settings->gameplaySettings->unitsUpgradedByWeapon : 1;
    return std::max(units, 1);
}

float ProjectUpgradeManager::GetRoundCostMulti() const {
    const auto economy = Economy();
    return economy ? economy->roundCostMultiplier : 0.0f;
}

int ProjectUpgradeManager::GetDefaultRewardPerRound() const {
    const auto economy = Economy();
    return economy ? economy->baseRewardPerRound : 0;
}

int ProjectUpgradeManager::GetPercentageForLoss() const {
    const auto economy = Economy();
    return economy ? economy->percentageOfPipWhenLost : 0;
}

int ProjectUpgradeManager::GetInitialCostPerKill() const {
    const auto economy = Economy();
    return economy ? economy->initialCostPerKill : 0;
}

int ProjectUpgradeManager::GetFormationValue() const {
    const TeamsManager* teams = TeamsManager::ExistingInstance();
    return teams ? static_cast<int>(teams->GetActiveFriendlyFormation()) : 0;
}

// The saved type starts at 1 and rises only once the whole army carries current weapons. From 1 it
// is saved as 2, the swap event goes out, and the purchase event then reports 2; otherwise the
// purchase event reports the unchanged type.
void ProjectUpgradeManager::CheckUpgradedWeapon() {
    int weaponType = ZVCore::Zorvel::GetInt(WEAPON_TYPE_KEY, 1);
    const FriendlyPlayerManager* friendly = FriendlyPlayerManager::Instance();
    if (friendly && friendly->DoesArmyHaveUpToDateWeapons()) {
        ZVCore::Zorvel::SetInt(WEAPON_TYPE_KEY, ++weaponType);
        GameplayEvents::SendWeaponSwapped();
    }
    GameplayEvents::SendWeaponPurchased(weaponType);
}

// Does nothing without a banner template. The new object's handle replaces the previous one, which
// is not destroyed here.
void ProjectUpgradeManager::PlayWeaponUpgradedUI() {
    if (!m_weaponUpgradedUI) return;
    m_weaopnUpgradeCanvasObject =
        m_weaponUpgradedUI.Instantiate(GameManager::GetGameplayCanvasObject(), false);
}
