// The game's three upgrade tracks ("upgrades"): a backend document of its own, so it carries the document
// identity keys before its sections. Needs the settings document and the upgrade track class.
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/UpgradeSettings.hpp"
#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"

#include <memory>

namespace ZVGameSettings::GameSettings {

class GameSettings::Upgrades : public ZVServer::Requests::ServerObjectDocument {
public:
    // Registered as "Upgrade.ArmySize", "Upgrade.OfflineEarnings" and "Upgrade.Weapon".
    std::shared_ptr<UpgradeSettings> armyUpgradeSettings;
    std::shared_ptr<UpgradeSettings> offlineUpgradeSettings;
    std::shared_ptr<UpgradeSettings> weaponUpgradeSettings;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings
