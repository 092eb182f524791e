// The army's weapon ladder as far as the battle needs it: the weapon set, power and health of each
// weapon tier. Needs the weapon sets (WeaponScriptable) and the upgrade manager.
#pragma once

#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <memory>
#include <vector>

class WeaponScriptable;

// Least form: filled in with army, weapons and upgrades.
class WeaponManager final : public ZVCore::MonoSingleton<WeaponManager> {
public:
    enum class Weapon : int { ONE = 0, TWO = 1 };

    struct Tier {
        std::shared_ptr<WeaponScriptable> weapons; // may be null: no weapons at this tier
        float health = 100.0f;
        float power = 10.0f;
    };

    void SetTiers(std::vector<Tier> tiers) { m_tiers = std::move(tiers); }
    [[nodiscard]] const std::vector<Tier>& Tiers() const noexcept { return m_tiers; }

    // The weapon set of a tier (clamped into the ladder); null for an empty ladder.
    [[nodiscard]] std::shared_ptr<WeaponScriptable> GetWeaponOfLevel(int tier) const;
    [[nodiscard]] std::shared_ptr<WeaponScriptable> GetCurrentWeaponUpgrade() const;
    [[nodiscard]] std::shared_ptr<WeaponScriptable> GetPreviousWeaponUpgrade() const {
        return GetCurrentWeaponUpgrade();
    }
    // Of the tier clamped into the ladder; the defaults of Tier for an empty ladder.
    [[nodiscard]] float GetPower(int tier) const;
    [[nodiscard]] float GetHealth(int tier) const;

protected:
    void Init() override {}

private:
    [[nodiscard]] const Tier* TierAt(int tier) const;

    std::vector<Tier> m_tiers;
};
