// A rectangle in framebuffer pixels for the 2D overlay: origin bottom-left, y up, the same convention as
// pointer positions.
#pragma once

#include <glm/vec2.hpp>

namespace eng {

struct PixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    [[nodiscard]] float Right() const { return x + width; }
    [[nodiscard]] float Top() const { return y + height; }
    [[nodiscard]] glm::vec2 Centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
    [[nodiscard]] bool Contains(glm::vec2 point) const {
        return point.x >= x && point.x < Right() && point.y >= y && point.y < Top();
    }
};

} // namespace eng
