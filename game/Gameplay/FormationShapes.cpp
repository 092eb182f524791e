#include "game/Gameplay/FormationShapes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/ext/scalar_constants.hpp>
#include <glm/geometric.hpp>

namespace {

constexpr float TWO_PI = 2.0f * glm::pi<float>();
// Neighbours of the circle, the wedges and the outlines stand this many pitches apart.
constexpr float NEIGHBOUR_PITCH = 0.7f;

// Rows of growing width with the tip in front: row c holds c + 1 members.
glm::vec3 ArrowOffset(int k, float p) {
    std::int64_t c = 0;
    std::int64_t s = 0;
    if (k >= 1) {
        c = 1;
        while (c * (c + 3) / 2 < k)
            ++c;
        s = c * (c + 3) / 2;
    }
    const std::int64_t d = s - k + 1;
    const std::int64_t a = d / 2;
    const std::int64_t step = (d % 2 != 0) ? -a : a;
    const float x = p * static_cast<float>(step) - ((c % 2 != 0) ? p / 2.0f : 0.0f);
    const float z = -p * static_cast<float>(c);
    return {x, 0.0f, z};
}

// Square rows of q = floor(sqrt(m)) + 1. While an army is being spawned m counts only the soldiers
// placed so far, so the row width would change mid-spawn and put later soldiers on earlier ones (members
// 3 and 5 of six meet at (p, -p)); the army's size, when it is the larger, fixes the width for the whole
// spawn and gives the layout a later repositioning keeps.
glm::vec3 BoxOffset(int k, int n, int m, float p) {
    const int squareOf = std::max({m, n, 0});
    const int q = static_cast<int>(std::floor(std::sqrt(static_cast<double>(squareOf)))) + 1;
    const int row = k / q;
    const int col = k % q;
    const int magnitude = (col + 1) / 2;
    const int step = (k % 2 != 0) ? magnitude : -magnitude;
    return {p * static_cast<float>(step), 0.0f, -p * static_cast<float>(row)};
}

// Alternating sides from the centre: 0, +1, -1, +2, -2 ...
int CentredStep(int index) {
    const int magnitude = (index + 1) / 2;
    return (index % 2 != 0) ? magnitude : -magnitude;
}

glm::vec3 LineVerticalOffset(int k, float p, int maxLength) {
    const int length = std::max(maxLength, 1);
    const int column = k / length;
    return {(p / 2.0f) * static_cast<float>(CentredStep(column)), 0.0f, -p * static_cast<float>(k % length)};
}

glm::vec3 LineHorizontalOffset(int k, float p, int maxWidth) {
    const int width = std::max(maxWidth, 1);
    const int row = k / width;
    return {(p / 2.0f) * static_cast<float>(CentredStep(k % width)), 0.0f,
            -(p / 2.0f) * static_cast<float>(row)};
}

glm::vec3 CircleOffset(int k, int n, float p) {
    if (n <= 0) return glm::vec3(0.0f);
    const float radius = NEIGHBOUR_PITCH * p * static_cast<float>(n) / TWO_PI;
    const float angle = (TWO_PI / static_cast<float>(n)) * static_cast<float>(k);
    return {radius * std::cos(angle), 0.0f, radius * std::sin(angle)};
}

glm::vec3 WedgeOffset(int k, float p) {
    const int q = (k + 1) / 2;
    const float side = (k % 2 == 0) ? 0.5f : -0.5f;
    return {side * static_cast<float>(q) * NEIGHBOUR_PITCH * p, 0.0f,
            -NEIGHBOUR_PITCH * p * static_cast<float>(q)};
}

glm::vec3 DoubleVerticalOffset(int k, float p) {
    // The two columns stand a fixed distance apart whatever the pitch.
    const float x = (k % 2 == 0) ? 3.0f : -3.0f;
    return {x, 0.0f, -NEIGHBOUR_PITCH * p * static_cast<float>(k / 2)};
}

} // namespace

std::optional<FormationType> FormationFromClientID(std::string_view id) noexcept {
    for (std::size_t i = 0; i < FormationIds::ALL.size(); ++i) {
        if (FormationIds::ALL[i] == id) return static_cast<FormationType>(i);
    }
    return std::nullopt;
}

std::string_view FormationClientID(FormationType type) noexcept {
    const auto index = static_cast<std::int32_t>(type);
    if (index < 0 || index >= static_cast<std::int32_t>(FormationIds::ALL.size())) return {};
    return FormationIds::ALL[static_cast<std::size_t>(index)];
}

glm::vec3 FormationOffset(FormationType type, int k, int n, const FormationSpacing& spacing,
                          int formationSoldiers, int livingCount) {
    k = std::max(k, 0);
    const float p = spacing.pitch;
    // The circle and the outlines spread over the living when no size is given.
    const int spreadCount = n < 0 ? livingCount : n;
    switch (type) {
    case FormationType::ARROW:
        return ArrowOffset(k, p);
    case FormationType::BOX:
        return BoxOffset(k, n, formationSoldiers, p);
    case FormationType::LINE_VERTICAL:
        return LineVerticalOffset(k, p, spacing.maxVerticalLength);
    case FormationType::LINE_HORIZONTAL:
        return LineHorizontalOffset(k, p, spacing.maxHorizontalWidth);
    case FormationType::CIRCLE:
        return CircleOffset(k, spreadCount, p);
    case FormationType::TRIANGLE:
        return ShapeMemberOffset(TriangleOutline(), k, spreadCount, p);
    case FormationType::INVERSE_TRIANGLE:
        return ShapeMemberOffset(InverseTriangleOutline(), k, spreadCount, p);
    case FormationType::WEDGE:
        return WedgeOffset(k, p);
    case FormationType::INVERSE_WEDGE:
        return ShapeMemberOffset(InverseWedgeOutline(), k, spreadCount, p);
    case FormationType::DOUBLE_VERTICAL:
        return DoubleVerticalOffset(k, p);
    case FormationType::NUM_FORMATIONS:
        break;
    }
    return glm::vec3(0.0f);
}

std::vector<glm::vec3> TriangleOutline() {
    return {{0.0f, 0.0f, 0.0f}, {1.0f, -2.0f, 0.0f}, {-1.0f, -2.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
}

std::vector<glm::vec3> InverseTriangleOutline() {
    return {
        {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, -2.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
}

std::vector<glm::vec3> InverseWedgeOutline() {
    return {{1.0f, 0.0f, 0.0f}, {0.0f, -2.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}};
}

glm::vec3 ShapeMemberOffset(std::span<const glm::vec3> outline, int k, int n, float pitch) {
    const float perimeter = ShapePerimeterLength(outline);
    if (n <= 0 || !(perimeter > 0.0f)) return glm::vec3(0.0f);
    const glm::vec3 point =
        PointOnShapePerimeter(outline, (perimeter / static_cast<float>(n)) * static_cast<float>(k));
    const float scale = NEIGHBOUR_PITCH * pitch * static_cast<float>(n) / perimeter;
    // Outline vertices are (lateral, depth): depth becomes the offset's z.
    return {point.x * scale, 0.0f, point.y * scale};
}

float ShapePerimeterLength(std::span<const glm::vec3> outline) {
    float length = 0.0f;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        length += glm::distance(outline[i], outline[i + 1]);
    return length;
}

glm::vec3 PointOnShapePerimeter(std::span<const glm::vec3> outline, float distance) {
    distance = std::fmod(distance, ShapePerimeterLength(outline));
    float begin = 0.0f;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        const float length = glm::distance(outline[i], outline[i + 1]);
        const float end = begin + length;
        if (begin <= distance && distance <= end) {
            const float t = length > 0.0f ? std::clamp((distance - begin) / length, 0.0f, 1.0f) : 0.0f;
            return outline[i] + t * (outline[i + 1] - outline[i]);
        }
        begin = end;
    }
    return glm::vec3(0.0f);
}
