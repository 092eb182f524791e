// How an object is drawn: a primitive mesh (with a plainer one for the low level of detail), its size
// and its material slots. Plain values, so the window host and the snapshot tool read what the game set
// (team colours, the dead material, the level of detail).
// Needs eng_core and the render value types.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/PrimitiveMesh.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <vector>

class MeshLook final : public eng::Component {
public:
    MeshLook() = default;
    MeshLook(eng::PrimitiveMesh mesh, const glm::vec3& size, eng::Material material)
        : m_lodMesh{mesh, mesh}, m_size(size), m_materials{material} {}

    // The mesh drawn: the one of the chosen level of detail.
    [[nodiscard]] eng::PrimitiveMesh Mesh() const noexcept { return m_lodMesh[m_lodLevel]; }
    // One mesh for both levels.
    void SetMesh(eng::PrimitiveMesh mesh) noexcept { m_lodMesh = {mesh, mesh}; }
    // Level 0 draws the full mesh, level 1 the low one.
    void SetLodMeshes(eng::PrimitiveMesh full, eng::PrimitiveMesh low) noexcept { m_lodMesh = {full, low}; }
    [[nodiscard]] eng::PrimitiveMesh LodMesh(int level) const noexcept {
        return m_lodMesh[level > 0 ? 1 : 0];
    }
    void SetLodLevel(int level) noexcept { m_lodLevel = level > 0 ? 1 : 0; }
    [[nodiscard]] int LodLevel() const noexcept { return m_lodLevel; }
    // Scale of the unit mesh in the object's local space.
    [[nodiscard]] const glm::vec3& Size() const noexcept { return m_size; }
    void SetSize(const glm::vec3& size) noexcept { m_size = size; }

    // Slot 0 is the shared material; more slots for multi-material meshes.
    [[nodiscard]] const eng::Material& SharedMaterial() const noexcept { return m_materials.front(); }
    void SetSharedMaterial(const eng::Material& material) noexcept { m_materials.front() = material; }
    [[nodiscard]] int MaterialCount() const noexcept { return static_cast<int>(m_materials.size()); }
    // Out-of-range slots read as slot 0 and are not written.
    [[nodiscard]] const eng::Material& MaterialAt(int index) const noexcept;
    void SetMaterialAt(int index, const eng::Material& material) noexcept;
    void SetMaterials(std::vector<eng::Material> materials);

private:
    std::array<eng::PrimitiveMesh, 2> m_lodMesh{eng::PrimitiveMesh::Box, eng::PrimitiveMesh::Box};
    int m_lodLevel = 0;
    glm::vec3 m_size{1.0f};
    std::vector<eng::Material> m_materials{eng::Material{}};
};
