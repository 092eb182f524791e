#include "content/templates/ProceduralSprites.hpp"

#include "engine/render/Image.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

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
    constexpr float PIXEL = 2.0f / SIZE;
    return std::clamp(0.5f - signedDistance / PIXEL, 0.0f, 1.0f);
}

} // namespace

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
