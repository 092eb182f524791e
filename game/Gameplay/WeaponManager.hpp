// The army's weapons: the weapon records (client id, template, icon, clips), the player-level ladder of
// the settings sorted by order (weapons, health and power per weapon tier), the weapon sets of a tier and
// the enemy weapon sets built from level data. Needs the weapon sets, the settings document, the level
// manager's weapon templates and the upgrade manager.
#pragma once

#include "game/Gameplay/WeaponScriptable.hpp"
#include "kit/ZVGameSettings/Game/PlayerLevel.hpp"
#include "kit/ZVGameplay/State/Accessor.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace GameRequests {
class Unit;
}

// The accessor's list holds the weapon records; its persisted index is not used.
class WeaponManager final : public ZVGameplay::Accessor<WeaponManager, WeaponScriptable::WeaponData> {
public:
    using WeaponData = WeaponScriptable::WeaponData;
    using PlayerLevel = ZVGameSettings::GameSettings::GameSettings::PlayerLevel;

    enum class Weapon : int { ONE = 0, TWO = 1 };

    // Health and power of a tier when the ladder is empty.
    static constexpr float DEFAULT_HEALTH = 100.0f;
    static constexpr float DEFAULT_POWER = 10.0f;

    ~WeaponManager() override;

    // Editor-set: the weapon records.
    void SetWeaponList(std::vector<WeaponData> list) { SetList(std::move(list)); }
    [[nodiscard]] const std::vector<WeaponData>& WeaponList() const noexcept { return m_list; }
    // The ladder, sorted by order here (the settings' one on every settings update).
    void SetPlayerLevels(std::vector<std::shared_ptr<PlayerLevel>> ladder);
    [[nodiscard]] const std::vector<std::shared_ptr<PlayerLevel>>& PlayerLevels() const noexcept {
        return m_playerLevels;
    }

    // The record of a tier's hand (the tier clamped into the ladder), its two-handed flag from the rung;
    // none when no record matches.
    [[nodiscard]] std::optional<WeaponData> GetWeaponData(int tier, Weapon hand) const;
    [[nodiscard]] std::shared_ptr<WeaponScriptable> GetWeaponOfLevel(int tier) const;
    // An enemy unit's set from its slot weapon ids; null when it names neither.
    [[nodiscard]] std::shared_ptr<WeaponScriptable> GetWeaponOfClientID(const GameRequests::Unit& unit) const;
    [[nodiscard]] std::optional<WeaponData> GetWeaponData(const GameRequests::Unit& unit, Weapon hand) const;
    [[nodiscard]] std::shared_ptr<WeaponScriptable> GetCurrentWeaponUpgrade() const;
    [[nodiscard]] std::shared_ptr<WeaponScriptable> GetPreviousWeaponUpgrade() const {
        return GetCurrentWeaponUpgrade();
    }
    [[nodiscard]] float GetPower(int tier) const;
    [[nodiscard]] float GetHealth(int tier) const;

protected:
    void Init() override;
    void OnDestroy() override;

private:
    void GameSettingsReceived();
    [[nodiscard]] const PlayerLevel* Rung(int tier) const;
    [[nodiscard]] std::optional<WeaponData> FindRecord(const std::string& clientID) const;

    std::vector<std::shared_ptr<PlayerLevel>> m_playerLevels;
    std::function<void()> m_unsubscribe;
};
