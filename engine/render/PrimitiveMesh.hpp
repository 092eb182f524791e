// The built-in meshes every scene object draws with, generated once as indexed triangles (counter-clockwise
// front faces, outward normals). Sizes in local units, centred on the origin:
//   Box 1x1x1; Sphere diameter 1; Capsule diameter 1, height 2 along Y (caps included);
//   Cylinder diameter 1, height 2 along Y; Plane 1x1 in XZ facing +Y.
// The Low kinds have the same sizes with a third of the segments and fewer rings, for crowded scenes.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace eng {

enum class PrimitiveMesh : std::uint8_t { Capsule, Box, Sphere, Cylinder, Plane, CapsuleLow, SphereLow };

inline constexpr int PRIMITIVE_MESH_COUNT = 7;

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices; // three per triangle
};

[[nodiscard]] MeshData BuildPrimitiveMesh(PrimitiveMesh kind);

// The kind drawn in its place when detail is cut (a box and a plane are as plain as they get).
[[nodiscard]] constexpr PrimitiveMesh LowDetailOf(PrimitiveMesh kind) noexcept {
    switch (kind) {
    case PrimitiveMesh::Capsule:
        return PrimitiveMesh::CapsuleLow;
    case PrimitiveMesh::Sphere:
        return PrimitiveMesh::SphereLow;
    default:
        return kind;
    }
}

} // namespace eng
