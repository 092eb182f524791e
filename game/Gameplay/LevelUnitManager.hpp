// The table of unit object templates by prefab id ("soldier", "cavalry", "archer"). Needs engine
// templates.
#pragma once

#include "engine/scenes/Template.hpp"
#include "game/Gameplay/UnitSpawnData.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Least form: filled in with level building.
class LevelUnitManager final : public ZVCore::MonoSingleton<LevelUnitManager> {
public:
    using UnitSpawnData = ::UnitSpawnData;

    static constexpr const char* DEFAULT_UNIT_PREFAB_ID = "soldier";

    struct UnitContainer {
        std::string PrefabID;
        eng::Template UnitPrefab;
    };

    // The table, in order (the unit offers index it); a repeated id keeps its first entry.
    void SetUnitContainers(std::vector<UnitContainer> containers);
    // The template for the id, or the "soldier" one when the id is not in the table (unset when neither is).
    [[nodiscard]] eng::Template GetUnitPrefab(std::string_view prefabId) const;
    // Empty for an index outside the table.
    [[nodiscard]] std::string GetClientIDFromIndex(int index) const;

protected:
    void Init() override;

private:
    std::vector<UnitContainer> m_unitContainers;
    std::map<std::string, eng::Template, std::less<>> m_unitContainerDict;
};
