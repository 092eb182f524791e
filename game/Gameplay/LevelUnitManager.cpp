/*
 * Finds unit object templates by prefab id and turns the unit list of a stage into records for
 * spawning. The table is held twice: as a vector that keeps the order for lookups by index, and as
 * a map, rebuilt by Init, for lookups by id. UnitsToSpawnData joins that table with the unit
 * templates of LevelManager and the weapons of WeaponManager.
 */
#include "game/Gameplay/LevelUnitManager.hpp"

#include "engine/core/Log.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/WeaponManager.hpp"
#include "game/Server/LevelData.hpp"

void LevelUnitManager::SetUnitContainers(std::vector<UnitContainer> containers) {
    m_unitContainers = std::move(containers);
    Init();
}

void LevelUnitManager::Init() {
    // Init runs again for every new table, so the old entries have to go first.
    m_unitContainerDict.clear();
    // A repeated id is refused by the map only. The vector keeps it, so UnitCount and the index
    // lookup still count it.
    for (const UnitContainer& container : m_unitContainers)
        if (!m_unitContainerDict.emplace(container.PrefabID, container.UnitPrefab).second)
            eng::Log(eng::LogLevel::Error, "LevelUnitManager", "unit id listed twice: " + container.PrefabID);
}

eng::Template LevelUnitManager::GetUnitPrefab(std::string_view prefabId) const {
    if (auto it = m_unitContainerDict.find(prefabId); it != m_unitContainerDict.end()) return it->second;
    if (auto it = m_unitContainerDict.find(std::string_view(DEFAULT_UNIT_PREFAB_ID));
        it != m_unitContainerDict.end())
        return it->second;
    return {};
}

std::string LevelUnitManager::GetClientIDFromIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(m_unitContainers.size())) return {};
    return m_unitContainers[static_cast<std::size_t>(index)].PrefabID;
}

std::shared_ptr<GameRequests::UnitTemplate> LevelUnitManager::GetTemplateUnit(std::string_view id) const {
    const LevelManager* level = LevelManager::ExistingInstance();
    return level ? level->GetUnitTemplate(id) : nullptr;
}

std::vector<UnitSpawnData>
LevelUnitManager::UnitsToSpawnData(const std::vector<std::shared_ptr<GameRequests::Unit>>& units) const {
    std::vector<UnitSpawnData> list;
    const WeaponManager* weapons = WeaponManager::Instance();
    for (const auto& unit : units) {
        // Null units are dropped, so the result can be shorter than the input.
        if (!unit) continue;
        // An unknown template id yields the first unit template, whose type and name the unit then
        // takes.
        const auto unitTemplate = GetTemplateUnit(unit->unit_template_id);
        UnitSpawnData data;
        data.UnitType = unitTemplate ? unitTemplate->prefab_id : std::string(DEFAULT_UNIT_PREFAB_ID);
        // A unit type without a template here fights as a soldier: a type that spawned no body could
        // never die, and its stage would never end.
        if (!m_unitContainerDict.contains(data.UnitType)) {
            eng::Log(eng::LogLevel::Warning, "LevelUnitManager",
                     "unknown unit type " + data.UnitType + "; a soldier is used");
            data.UnitType = DEFAULT_UNIT_PREFAB_ID;
        }
        // Looked up after the replacement above, so that type and object template agree.
        data.UnitPrefab = GetUnitPrefab(data.UnitType);
        if (weapons) data.m_enemyWeapon = weapons->GetWeaponOfClientID(*unit);
        data.Name = unitTemplate ? unitTemplate->name : std::string();
        data.Health = unit->health;
        data.Strength = unit->strength;
        list.push_back(std::move(data));
    }
    return list;
}
