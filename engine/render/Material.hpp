// Surface description for primitive meshes and the directional light that shades them.
#pragma once

#include "engine/render/Colour.hpp"

#include <glm/vec3.hpp>

namespace eng {

struct Material {
    Colour colour{1.0f};     // alpha below 1 draws blended, after the opaque meshes
    bool unlit = false;      // flat colour, no light or shadow (effects, markers)
    bool castsShadow = true; // only opaque meshes ever cast
};

enum class ShadowMode { None, Hard };

struct DirectionalLight {
    glm::vec3 direction{-0.3f, -1.0f, -0.4f}; // the way the light travels
    Colour colour{1.0f};
    float intensity = 1.0f;
    Colour ambient{0.38f, 0.4f, 0.45f, 1.0f};
    ShadowMode shadows = ShadowMode::None;
    // The shadow map covers a square of this half size around the centre, seen along the light.
    glm::vec3 shadowCentre{0.0f};
    float shadowRadius = 25.0f;
    int shadowMapSize = 2048;
    float shadowStrength = 0.75f; // 1 leaves only ambient light in shadow
};

} // namespace eng
