#include "game/Gameplay/FormationManager.hpp"

#include "game/Gameplay/FormationShapes.hpp"

std::vector<std::string> FormationManager::FormationClientIDs() const {
    std::vector<std::string> ids;
    for (std::string_view id : FormationIds::ALL)
        ids.emplace_back(id);
    return ids;
}

std::string FormationManager::GetFormationFromIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(FormationIds::ALL.size())) return {};
    return std::string(FormationIds::ALL[static_cast<std::size_t>(index)]);
}
