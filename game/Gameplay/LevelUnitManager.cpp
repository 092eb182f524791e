#include "game/Gameplay/LevelUnitManager.hpp"

void LevelUnitManager::SetUnitContainers(std::vector<UnitContainer> containers) {
    m_unitContainers = std::move(containers);
    Init();
}

void LevelUnitManager::Init() {
    m_unitContainerDict.clear();
    for (const UnitContainer& container : m_unitContainers)
        m_unitContainerDict.emplace(container.PrefabID, container.UnitPrefab);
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
