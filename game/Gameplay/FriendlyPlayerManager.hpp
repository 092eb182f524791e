// The player's army as the teams manager spawns it: one weapon set per soldier. Needs the upgrade and
// weapon managers.
#pragma once

#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <memory>
#include <vector>

class WeaponScriptable;

// Least form: filled in with army, weapons and upgrades.
class FriendlyPlayerManager final : public ZVCore::MonoSingleton<FriendlyPlayerManager> {
public:
    [[nodiscard]] int GetArmySize() const;
    // Army-size entries, each the current weapon tier's set (every soldier is up to date here).
    [[nodiscard]] std::vector<std::shared_ptr<WeaponScriptable>> GetFriendlyWeaponSets() const;

protected:
    void Init() override {}
};
