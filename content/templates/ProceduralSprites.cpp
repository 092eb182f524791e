/*
 * Turns small distance formulas into sprites at run time. Draw samples a shape function at each
 * pixel's centre and stores the result as alpha; the shapes get their coverage from Edge and Box,
 * join parts with max and intersect them with min. Coordinates run from -1 to 1 with v pointing
 * up. A sprite is drawn afresh on each call, so a caller that needs one often should keep it.
 */
#include "content/templates/ProceduralSprites.hpp"

#include "engine/render/Image.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace content {
namespace {

constexpr int SIZE = 128;

// White pixels whose alpha is the coverage `shape` gives each pixel centre (in [-1, 1] coordinates).
eng::Sprite Draw(const char* name, const std::function<float(float, float)>& shape) {
    eng::Image image;
    image.width = SIZE;
    image.height = SIZE;
    image.rgba.resize(static_cast<std::size_t>(SIZE) * SIZE * 4);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / SIZE * 2.0f - 1.0f;
            // Row 0 is the top of the image, so v is flipped: y = 0 gives about 0.996 and y = 127
            // about -0.996.
            const float v = 1.0f - (static_cast<float>(y) + 0.5f) / SIZE * 2.0f;
            const float coverage = std::clamp(shape(u, v), 0.0f, 1.0f);
            std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(y) * SIZE + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = static_cast<std::uint8_t>(std::lround(coverage * 255.0f));
        }
    }
    return eng::Sprite::FromImage(std::move(image), name);
}

// About one pixel of soft edge on each side of a boundary at distance 0.
float Edge(float signedDistance) {
    // A pixel is 2 / 128 = 0.015625 wide in these coordinates. Coverage is 0.5 on the boundary, 1
    // from half a pixel inside and 0 from half a pixel outside.
    constexpr float PIXEL = 2.0f / SIZE;
    return std::clamp(0.5f - signedDistance / PIXEL, 0.0f, 1.0f);
}

// A filled box centred at (cx, cy) with half sizes hx, hy.
float Box(float u, float v, float cx, float cy, float hx, float hy) {
    // The larger of the two axis distances decides, so the result is negative only where the point
    // is inside on both axes.
    return Edge(std::max(std::abs(u - cx) - hx, std::abs(v - cy) - hy));
}

float Handle(float u, float v) {
    return Box(u, v, 0.0f, -0.1f, 0.07f, 0.8f);
}

float SwordShape(float u, float v) {
    // The blade ends at v = -0.4, within the guard's -0.47 to -0.33, and the grip starts there
    // too, so the three parts join without a gap.
    const float blade = Box(u, v, 0.0f, 0.25f, 0.12f, 0.65f);
    const float guard = Box(u, v, 0.0f, -0.4f, 0.45f, 0.07f);
    const float grip = Box(u, v, 0.0f, -0.65f, 0.06f, 0.25f);
    return std::max({blade, guard, grip});
}

float AxeShape(float u, float v) {
    const float head = u > 0.0f ? Edge(std::hypot(u - 0.1f, v - 0.45f) - 0.45f) : 0.0f;
    return std::max(Handle(u, v), head);
}

float HammerShape(float u, float v) {
    return std::max(Handle(u, v), Box(u, v, 0.0f, 0.6f, 0.45f, 0.22f));
}

float SpearShape(float u, float v) {
    // A diamond 0.3 / 2.5 = 0.12 wide and 0.3 high on each side of its centre, overlapping the
    // handle's top at v = 0.7.
    const float tip = Edge(std::abs(u) * 2.5f + std::abs(v - 0.65f) - 0.3f);
    return std::max(Handle(u, v), tip);
}

float ShieldShape(float u, float v) {
    const float radius = std::hypot(u, v);
    // The minimum keeps the band between radii 0.75 and 0.9; from there down to the boss at 0.25
    // the shield stays transparent.
    const float rim = std::min(Edge(radius - 0.9f), Edge(0.75f - radius));
    return std::max(rim, Edge(radius - 0.25f));
}

} // namespace

// Names must match a table entry exactly. The view is copied into a string before drawing because
// a string_view need not end in a null, which a C string must.
std::optional<eng::Sprite> WeaponIconSprite(std::string_view name) {
    using Shape = float (*)(float, float);
    static constexpr std::pair<std::string_view, Shape> TABLE[] = {
        {"club", &HammerShape},       {"dagger", &SwordShape},         {"short_sword", &SwordShape},
        {"hand_axe", &AxeShape},      {"spear", &SpearShape},          {"mace", &HammerShape},
        {"long_sword", &SwordShape},  {"war_hammer", &HammerShape},    {"battle_axe", &AxeShape},
        {"great_sword", &SwordShape}, {"wooden_shield", &ShieldShape}, {"iron_shield", &ShieldShape}};
    for (const auto& [icon, shape] : TABLE)
        if (icon == name) return Draw(std::string(name).c_str(), shape);
    return std::nullopt;
}

eng::Sprite EmblemSprite() {
    return Draw("emblem", [](float u, float v) {
        const float radius = std::hypot(u, v);
        const float ring = std::min(Edge(radius - 0.95f), Edge(0.80f - radius));
        const float diamond = Edge(std::abs(u) + std::abs(v) - 0.62f);
        return std::max(ring, diamond);
    });
}

eng::Sprite SpinnerSprite() {
    return Draw("spinner", [](float u, float v) {
        const float radius = std::hypot(u, v);
        const float ring = std::min(Edge(radius - 0.95f), Edge(0.70f - radius));
        // Leave out the upper-right quarter so the turning is visible.
        const bool gap = u > 0.0f && v > 0.0f;
        return gap ? 0.0f : ring;
    });
}

} // namespace content
