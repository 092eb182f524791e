/*
 * Builds the primitive meshes and checks their geometry against a table of half extents and
 * volumes. Each MeshCase runs through one parameterised test, which measures the bounding box from
 * the vertices and then walks the triangles to check their winding and add up the volume. A
 * separate test compares index counts between the full kinds and those LowDetailOf returns.
 */
#include "engine/render/PrimitiveMesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace eng {
namespace {

struct MeshCase {
    PrimitiveMesh kind;
    const char* name;
    glm::vec3 halfExtent;
    float volume; // 0 for the open plane
    // A share of the volume, not an absolute amount. Flat facets inside a curved surface enclose
    // less than the true solid, so the coarse kinds get 0.2 or 0.25.
    float volumeTolerance = 0.04f;
};

constexpr float PI = std::numbers::pi_v<float>;

class PrimitiveMeshTest : public testing::TestWithParam<MeshCase> {};

// Culling and lighting both rely on this: every triangle faces the way its normals point, the mesh has the
// documented size, and closed meshes enclose the documented volume (only possible if they are watertight
// and wound outward).
TEST_P(PrimitiveMeshTest, OutwardFacingWithDocumentedSizeAndVolume) {
    const MeshCase& c = GetParam();
    const MeshData mesh = BuildPrimitiveMesh(c.kind);
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);

    glm::vec3 lo{1e9f}, hi{-1e9f};
    for (const MeshVertex& v : mesh.vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(hi[axis], c.halfExtent[axis], 1e-4f) << "axis " << axis;
        EXPECT_NEAR(lo[axis], -c.halfExtent[axis], 1e-4f) << "axis " << axis;
    }

    float volume = 0.0f;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshVertex& d = mesh.vertices[mesh.indices[i + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << i / 3;
        // The cross product points to the side from which a, b, d run counter-clockwise; a
        // positive dot product means that the vertex normals point that way too.
        EXPECT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.0f)
            << "triangle " << i / 3 << " faces inward";
        // Signed volume of the tetrahedron between the origin and the triangle; parts outside the
        // mesh cancel out. For the unit box each face adds 0.5 * 1 / 3 = 1/6, and six faces make
        // 1.
        volume += glm::dot(a.position, glm::cross(b.position, d.position)) / 6.0f;
    }
    if (c.volume > 0.0f) {
        EXPECT_NEAR(volume, c.volume, c.volume * c.volumeTolerance);
    }
}

// The low-detail kinds stand in for the full ones in crowded scenes, so they must be much cheaper.
TEST(PrimitiveMeshDetail, LowKindsCostAFractionOfTheFullOnes) {
    for (const PrimitiveMesh kind : {PrimitiveMesh::Capsule, PrimitiveMesh::Sphere}) {
        const PrimitiveMesh low = LowDetailOf(kind);
        ASSERT_NE(low, kind);
        EXPECT_LE(BuildPrimitiveMesh(low).indices.size() * 4, BuildPrimitiveMesh(kind).indices.size());
        // A low kind has to map to itself, so applying the function twice changes nothing.
        EXPECT_EQ(LowDetailOf(low), low);
    }
    for (const PrimitiveMesh kind : {PrimitiveMesh::Box, PrimitiveMesh::Plane, PrimitiveMesh::Cylinder})
        EXPECT_EQ(LowDetailOf(kind), kind);
}

// The capsule is a cylinder of radius 0.5 and length 1 (PI * 0.25) plus two half spheres (PI / 6),
// which gives the half height of 1. The cylinder is 2 high, so its volume is PI * 0.25 * 2.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, PrimitiveMeshTest,
    testing::Values(
        MeshCase{PrimitiveMesh::Box, "Box", {0.5f, 0.5f, 0.5f}, 1.0f},
        MeshCase{PrimitiveMesh::Sphere, "Sphere", {0.5f, 0.5f, 0.5f}, PI / 6.0f},
        MeshCase{PrimitiveMesh::Capsule, "Capsule", {0.5f, 1.0f, 0.5f}, PI * 0.25f + PI / 6.0f},
        MeshCase{PrimitiveMesh::Cylinder, "Cylinder", {0.5f, 1.0f, 0.5f}, PI * 0.5f},
        MeshCase{PrimitiveMesh::Plane, "Plane", {0.5f, 0.0f, 0.5f}, 0.0f},
        MeshCase{PrimitiveMesh::SphereLow, "SphereLow", {0.5f, 0.5f, 0.5f}, PI / 6.0f, 0.25f},
        MeshCase{PrimitiveMesh::CapsuleLow, "CapsuleLow", {0.5f, 1.0f, 0.5f}, PI * 0.25f + PI / 6.0f, 0.2f}),
    [](const testing::TestParamInfo<MeshCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace eng
