/*
 * Builds the built-in meshes on the CPU from three parts: a lathe that turns rings around Y, a
 * flat quad and a disc. Round kinds are described as lists of rings, which the lathe expands into
 * a grid of vertices; boxes and planes are quads, and discs close the cylinder. Triangles all pass
 * through one function that settles their winding from the vertex normals, so the part builders
 * need not care about corner order.
 */
#include "engine/render/PrimitiveMesh.hpp"

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace eng {
namespace {

constexpr int SEGMENTS = 24;
constexpr int LOW_SEGMENTS = 8;
constexpr float RADIUS = 0.5f;

// A circle around Y with radius sin(polar) * RADIUS at height cos(polar) * RADIUS + yOffset. A
// polar angle of a quarter turn gives the widest circle, exactly at yOffset.
struct Ring {
    float polar; // angle from +Y
    float yOffset;
};

// Adds a triangle facing along its vertices' normals; zero-area ones (at poles) are dropped.
void AddTriangle(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const glm::vec3& pa = mesh.vertices[a].position;
    const glm::vec3 face = glm::cross(mesh.vertices[b].position - pa, mesh.vertices[c].position - pa);
    // The cross product's length is twice the area, so this catches triangles with two corners on
    // the same pole.
    if (glm::dot(face, face) < 1e-12f) return;
    const glm::vec3 normal = mesh.vertices[a].normal + mesh.vertices[b].normal + mesh.vertices[c].normal;
    // The face points against its normals, so swapping two corners turns it to counter-clockwise
    // seen from outside.
    if (glm::dot(face, normal) < 0.0f) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// A surface of revolution around Y from rings of a sphere of RADIUS, each shifted along Y.
void AddLathe(MeshData& mesh, const std::vector<Ring>& rings, int segments = SEGMENTS) {
    // Indices are offset by what the mesh already holds, so parts can be added one after another.
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (const Ring& ring : rings) {
        // Runs to segments inclusive: the seam column is stored twice, so indices never wrap
        // round. 24 segments give 25 vertices a ring.
        for (int s = 0; s <= segments; ++s) {
            const float azimuth = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
            const glm::vec3 normal{std::sin(ring.polar) * std::cos(azimuth), std::cos(ring.polar),
                                   std::sin(ring.polar) * std::sin(azimuth)};
            // The shift moves the position but not the normal. On equator rings the normal is
            // horizontal, which also suits straight sides.
            mesh.vertices.push_back({normal * RADIUS + glm::vec3{0.0f, ring.yOffset, 0.0f}, normal});
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r + 1 < rings.size(); ++r) {
        for (std::uint32_t s = 0; s + 1 < stride; ++s) {
            // b lies directly below a on the next ring. With a stride of 25, ring 1 and column 2
            // give a = base + 27 and b = base + 52.
            const std::uint32_t a = base + r * stride + s;
            const std::uint32_t b = a + stride;
            AddTriangle(mesh, a, b, b + 1);
            AddTriangle(mesh, a, b + 1, a + 1);
        }
    }
}

// u and v are whole edges, not half ones: corners at -1 and 1 are halved, so unit vectors make a
// 1x1 quad.
void AddQuad(MeshData& mesh, glm::vec3 centre, glm::vec3 normal, glm::vec3 u, glm::vec3 v) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (const glm::vec2 corner : {glm::vec2{-1, -1}, glm::vec2{1, -1}, glm::vec2{1, 1}, glm::vec2{-1, 1}})
        mesh.vertices.push_back({centre + (u * corner.x + v * corner.y) * 0.5f, normal});
    AddTriangle(mesh, base, base + 1, base + 2);
    AddTriangle(mesh, base, base + 2, base + 3);
}

// Has its own rim vertices rather than sharing the lathe's, so the normals differ and the edge
// shades sharp.
void AddDisc(MeshData& mesh, float y, float normalY) {
    const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
    const glm::vec3 normal{0.0f, normalY, 0.0f};
    mesh.vertices.push_back({{0.0f, y, 0.0f}, normal});
    for (int s = 0; s <= SEGMENTS; ++s) {
        const float azimuth = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / SEGMENTS;
        mesh.vertices.push_back({{std::cos(azimuth) * RADIUS, y, std::sin(azimuth) * RADIUS}, normal});
    }
    // The last triangle uses rim points 23 and 24; point 24 repeats point 0 and closes the disc.
    for (std::uint32_t s = 0; s < SEGMENTS; ++s)
        AddTriangle(mesh, centre, centre + 1 + s, centre + 2 + s);
}

// Covers a quarter turn from fromPolar with steps + 1 rings. From 0 with 2 steps the angles are 0,
// 45 and 90 degrees, pole to equator.
std::vector<Ring> HemisphereRings(float fromPolar, float yOffset, int steps) {
    std::vector<Ring> rings;
    for (int i = 0; i <= steps; ++i)
        rings.push_back(
            {fromPolar + 0.5f * std::numbers::pi_v<float> * static_cast<float>(i) / steps, yOffset});
    return rings;
}

} // namespace

MeshData BuildPrimitiveMesh(PrimitiveMesh kind) {
    MeshData mesh;
    const float halfPi = 0.5f * std::numbers::pi_v<float>;
    switch (kind) {
    case PrimitiveMesh::Box:
        for (const glm::vec3 n : {glm::vec3{1, 0, 0}, glm::vec3{-1, 0, 0}, glm::vec3{0, 1, 0},
                                  glm::vec3{0, -1, 0}, glm::vec3{0, 0, 1}, glm::vec3{0, 0, -1}}) {
            // Any axis not parallel to n will do; the cross product then gives the other edge at
            // unit length.
            const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3{1, 0, 0} : glm::vec3{0, 1, 0};
            AddQuad(mesh, n * 0.5f, n, u, glm::cross(n, u));
        }
        break;
    case PrimitiveMesh::Sphere:
    case PrimitiveMesh::SphereLow: {
        const bool low = kind == PrimitiveMesh::SphereLow;
        const int steps = low ? 3 : 8;
        std::vector<Ring> rings = HemisphereRings(0.0f, 0.0f, steps);
        const std::vector<Ring> lower = HemisphereRings(halfPi, 0.0f, steps);
        // Skips the lower half's first ring, which repeats the equator: 9 + 8 = 17 rings, or 4 + 3
        // = 7 for the low kind.
        rings.insert(rings.end(), lower.begin() + 1, lower.end());
        AddLathe(mesh, rings, low ? LOW_SEGMENTS : SEGMENTS);
        break;
    }
    case PrimitiveMesh::Capsule:
    case PrimitiveMesh::CapsuleLow: {
        const bool low = kind == PrimitiveMesh::CapsuleLow;
        const int steps = low ? 2 : 6;
        // The equator ring appears twice, one unit apart: the band between them is the straight side.
        std::vector<Ring> rings = HemisphereRings(0.0f, 0.5f, steps);
        const std::vector<Ring> lower = HemisphereRings(halfPi, -0.5f, steps);
        rings.insert(rings.end(), lower.begin(), lower.end());
        AddLathe(mesh, rings, low ? LOW_SEGMENTS : SEGMENTS);
        break;
    }
    case PrimitiveMesh::Cylinder:
        // Two equator rings at heights 1 and -1 leave only the straight side; the discs below
        // close the ends.
        AddLathe(mesh, {{halfPi, 1.0f}, {halfPi, -1.0f}});
        AddDisc(mesh, 1.0f, 1.0f);
        AddDisc(mesh, -1.0f, -1.0f);
        break;
    case PrimitiveMesh::Plane:
        AddQuad(mesh, glm::vec3{0.0f}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
        break;
    }
    return mesh;
}

} // namespace eng
