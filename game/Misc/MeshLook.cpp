/*
 * Keeps at least one material slot, since reads with an out-of-range index fall back to slot 0.
 */
#include "game/Misc/MeshLook.hpp"

const eng::Material& MeshLook::MaterialAt(int index) const noexcept {
    return index >= 0 && index < MaterialCount() ? m_materials[static_cast<std::size_t>(index)]
                                                 : m_materials.front();
}

void MeshLook::SetMaterialAt(int index, const eng::Material& material) noexcept {
    if (index >= 0 && index < MaterialCount()) m_materials[static_cast<std::size_t>(index)] = material;
}

void MeshLook::SetMaterials(std::vector<eng::Material> materials) {
    // An empty list becomes one default material, because front() on an empty vector is undefined.
    if (materials.empty()) materials.emplace_back();
    m_materials = std::move(materials);
}
