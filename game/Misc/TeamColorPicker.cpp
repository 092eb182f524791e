/*
 * Keeps handles to a set of looks and writes one team's colour into a single material slot of each
 * look that still resolves.
 */
#include "game/Misc/TeamColorPicker.hpp"

#include "game/Misc/MeshLook.hpp"

void TeamColorPicker::SetRenderers(const std::vector<MeshLook*>& renderers) {
    m_renderers.clear();
    for (MeshLook* look : renderers) {
        if (look) m_renderers.emplace_back(look);
    }
}

void TeamColorPicker::ColorObject(int team) {
    const eng::Colour& colour = team == 1 ? m_enemyColor : m_friendlyColor;
    for (const auto& handle : m_renderers) {
        MeshLook* look = handle.Get();
        if (!look) continue;
        // Edits a local copy and writes it back, so the slot's other material properties are kept.
        eng::Material material = look->MaterialAt(m_materialIndex);
        material.colour = colour;
        look->SetMaterialAt(m_materialIndex, material);
    }
}
