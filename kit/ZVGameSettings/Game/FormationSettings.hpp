// The game's formation unlocks ("formationSettings"): each formation's client id and the level at which
// it unlocks. Needs the settings document (GameSettings.hpp).
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {

class GameSettings::FormationSettings : public ZVServer::Requests::ServerObjectBase {
public:
    class Formation : public ZVServer::Requests::ServerObjectBase {
    public:
        std::optional<std::string> formationClientID;
        std::int32_t levelToUnlock = 0;

        void AddMappings() override;
        // Negative, zero or positive as this unlock level is below, equal to or above the other's.
        [[nodiscard]] std::int32_t CompareTo(const Formation& other) const noexcept;
    };

    // "worldFormations".
    std::optional<std::vector<std::shared_ptr<Formation>>> formations;

    void AddMappings() override;

    // Sorts "worldFormations" in place by unlock level, ascending. Nothing without a list.
    void SortFormations();
};

} // namespace ZVGameSettings::GameSettings
