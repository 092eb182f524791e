/*
 * Turns a weapon tier or an enemy unit into the weapon set, power and health that belong to it.
 * Settings updates replace the sorted ladder; Rung clamps a tier into it and FindRecord resolves
 * the rung's weapon ids against m_list. Enemy units bypass the ladder: their slot ids pass through
 * the level manager's templates to the same records.
 */
#include "game/Gameplay/WeaponManager.hpp"

#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Server/LevelData.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"

#include <algorithm>

WeaponManager::~WeaponManager() = default;

void WeaponManager::Init() {
    Accessor::Init();
    // Read once by hand, since an update raised before the subscription below would be missed.
    GameSettingsReceived();
    auto handler = [this] { GameSettingsReceived(); };
    const auto token = ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(handler);
    // The handler captures this, so it must be unsubscribed before the manager goes away.
    m_unsubscribe = [token] { ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(token); };
}

void WeaponManager::OnDestroy() {
    // Empty when Init never ran; calling an empty std::function throws.
    if (m_unsubscribe) m_unsubscribe();
    m_unsubscribe = nullptr;
}

void WeaponManager::GameSettingsReceived() {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    // Missing or empty settings keep the ladder already held.
    if (settings && settings->playerLevels && !settings->playerLevels->empty())
        SetPlayerLevels(*settings->playerLevels);
}

void WeaponManager::SetPlayerLevels(std::vector<std::shared_ptr<PlayerLevel>> ladder) {
    // Nulls go first, so every rung the other methods read can be dereferenced.
    std::erase(ladder, nullptr);
    PlayerLevel::SortLadder(ladder);
    m_playerLevels = std::move(ladder);
}

const WeaponManager::PlayerLevel* WeaponManager::Rung(int tier) const {
    if (m_playerLevels.empty()) return nullptr;
    const int last = static_cast<int>(m_playerLevels.size()) - 1;
    // With 5 rungs, tier 7 reads rung 4 and tier -1 reads rung 0. The pointer is borrowed and may
    // dangle once the ladder is replaced.
    return m_playerLevels[static_cast<std::size_t>(std::clamp(tier, 0, last))].get();
}

std::optional<WeaponManager::WeaponData> WeaponManager::FindRecord(const std::string& clientID) const {
    for (const WeaponData& record : m_list)
        if (record.clientID == clientID) return record;
    return std::nullopt;
}

std::optional<WeaponManager::WeaponData> WeaponManager::GetWeaponData(int tier, Weapon hand) const {
    const PlayerLevel* rung = Rung(tier);
    if (!rung) return std::nullopt;
    const std::optional<std::string>& id = hand == Weapon::TWO ? rung->weaponTwoID : rung->weaponOneID;
    if (!id) return std::nullopt;
    // A copy: the set carries its own two-handed flag, the shared record is left alone.
    std::optional<WeaponData> record = FindRecord(*id);
    if (record) record->twoHanded = rung->twoHanded;
    return record;
}

// The set itself is never null; a hand without an id or a record stays empty.
std::shared_ptr<WeaponScriptable> WeaponManager::GetWeaponOfLevel(int tier) const {
    return std::make_shared<WeaponScriptable>(GetWeaponData(tier, Weapon::ONE),
                                              GetWeaponData(tier, Weapon::TWO));
}

std::shared_ptr<WeaponScriptable> WeaponManager::GetWeaponOfClientID(const GameRequests::Unit& unit) const {
    if (!unit.slot_1_weapon_id && !unit.slot_2_weapon_id) return nullptr;
    auto set = std::make_shared<WeaponScriptable>();
    // Slot 1 fills the left hand and slot 2 the right, as ONE and TWO do for a tier.
    if (unit.slot_1_weapon_id) set->leftHandWeapon = GetWeaponData(unit, Weapon::ONE);
    if (unit.slot_2_weapon_id) set->rightHandWeapon = GetWeaponData(unit, Weapon::TWO);
    return set;
}

std::optional<WeaponManager::WeaponData> WeaponManager::GetWeaponData(const GameRequests::Unit& unit,
                                                                      Weapon hand) const {
    const std::optional<std::string>& id =
        hand == Weapon::TWO ? unit.slot_2_weapon_id : unit.slot_1_weapon_id;
    const LevelManager* level = LevelManager::ExistingInstance();
    const auto weaponTemplate = level && id ? level->GetWeaponTemplate(*id) : nullptr;
    // Without a level, an id or a template the first record stands in. A template whose prefab_id
    // has no record gives none instead.
    if (!weaponTemplate) {
        if (m_list.empty()) return std::nullopt;
        return m_list.front();
    }
    std::optional<WeaponData> record = FindRecord(weaponTemplate->prefab_id);
    if (record) record->twoHanded = weaponTemplate->slots_required == 2;
    return record;
}

std::shared_ptr<WeaponScriptable> WeaponManager::GetCurrentWeaponUpgrade() const {
    const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    // Without an upgrade manager the lowest tier is used.
    return GetWeaponOfLevel(upgrades ? upgrades->GetWeaponLevel() : 0);
}

float WeaponManager::GetPower(int tier) const {
    const PlayerLevel* rung = Rung(tier);
    return rung ? static_cast<float>(rung->power) : DEFAULT_POWER;
}

float WeaponManager::GetHealth(int tier) const {
    const PlayerLevel* rung = Rung(tier);
    return rung ? static_cast<float>(rung->health) : DEFAULT_HEALTH;
}
