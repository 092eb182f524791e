// The table of unit object templates by prefab id ("soldier", "cavalry", "archer"), and the spawn records
// of a stage's enemy units built from the level data. Needs engine templates, the level manager's unit
// templates and the weapon manager.
#pragma once

#include "engine/scenes/Template.hpp"
#include "game/Gameplay/UnitSpawnData.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace GameRequests {
class Unit;
class UnitTemplate;
} // namespace GameRequests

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
    [[nodiscard]] int UnitCount() const noexcept { return static_cast<int>(m_unitContainers.size()); }
    // The level data's unit template of that id (the first one when none matches; null without any).
    [[nodiscard]] std::shared_ptr<GameRequests::UnitTemplate> GetTemplateUnit(std::string_view id) const;
    // One record per unit, in order: its template's type and object template, its weapons, name, health
    // and strength.
    [[nodiscard]] std::vector<UnitSpawnData>
    UnitsToSpawnData(const std::vector<std::shared_ptr<GameRequests::Unit>>& units) const;

protected:
    void Init() override;

private:
    std::vector<UnitContainer> m_unitContainers;
    std::map<std::string, eng::Template, std::less<>> m_unitContainerDict;
};
