// Formation shapes: the ten formations, their identifiers and the rules that turn a soldier's member
// number into an offset from its army's spawn point. Pure functions; needs GLM only.
//
// Offsets are (x, 0, z) in the spawn point's frame: x lateral (positive to its right), z along its
// forward direction (negative behind the front row). The teams manager turns them into world positions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

enum class FormationType : std::int32_t {
    ARROW = 0,
    BOX,
    LINE_VERTICAL,
    LINE_HORIZONTAL,
    CIRCLE,
    TRIANGLE,
    INVERSE_TRIANGLE,
    WEDGE,
    INVERSE_WEDGE,
    DOUBLE_VERTICAL,
    NUM_FORMATIONS,
};

// The formation identifiers used throughout the game (settings, saved choice, formation-changed event).
struct FormationIds {
    static constexpr std::string_view ARROW_FORMATION = "arrow";
    static constexpr std::string_view BOX = "box";
    static constexpr std::string_view LINE_VERTICAL = "line_vertical";
    static constexpr std::string_view LINE_HORIZONTAL = "line_horizontal";
    static constexpr std::string_view CIRCLE = "circle";
    static constexpr std::string_view TRIANGLE = "triangle";
    static constexpr std::string_view INVERSE_TRIANGLE = "inverse_triangle";
    static constexpr std::string_view WEDGE = "wedge";
    static constexpr std::string_view INVERSE_WEDGE = "inverse_wedge";
    static constexpr std::string_view DOUBLE_VERTICAL = "double_vertical";

    // Indexed by FormationType.
    static constexpr std::array<std::string_view, static_cast<std::size_t>(FormationType::NUM_FORMATIONS)>
        ALL = {ARROW_FORMATION,  BOX,   LINE_VERTICAL, LINE_HORIZONTAL, CIRCLE, TRIANGLE,
               INVERSE_TRIANGLE, WEDGE, INVERSE_WEDGE, DOUBLE_VERTICAL};
};

// The teams manager's spacing settings.
struct FormationSpacing {
    float pitch = 2.0f;         // p: distance between neighbours
    int maxVerticalLength = 9;  // L: members per column of the vertical lines
    int maxHorizontalWidth = 7; // W: members per row of the horizontal lines
};

// The formation with exactly this identifier (case-sensitive); none for any other text.
[[nodiscard]] std::optional<FormationType> FormationFromClientID(std::string_view id) noexcept;
// The identifier of a formation; empty for NUM_FORMATIONS or a value outside the enumeration.
[[nodiscard]] std::string_view FormationClientID(FormationType type) noexcept;

// Offset of member k (0, 1, ... in spawn order within its army) of an army of size n.
// `formationSoldiers` (m) is read by the box: the army's formation-soldier count at the moment of the
// call. `livingCount` replaces n for the circle and the outline formations when n < 0.
// Degenerate input (n = 0, pitch 0, a negative k, NUM_FORMATIONS) gives a finite offset, the spawn point
// itself where no rule applies.
[[nodiscard]] glm::vec3 FormationOffset(FormationType type, int k, int n, const FormationSpacing& spacing,
                                        int formationSoldiers, int livingCount);

// Outlines of the three outline formations: (lateral, depth, 0) vertices; a closed outline repeats its
// first vertex. A fresh list on every call.
[[nodiscard]] std::vector<glm::vec3> TriangleOutline();
[[nodiscard]] std::vector<glm::vec3> InverseTriangleOutline();
[[nodiscard]] std::vector<glm::vec3> InverseWedgeOutline();

// Member k of n spread evenly along an outline (member 0 at its first vertex), scaled so that
// neighbours stand 0.7 x pitch apart. Zero for n <= 0 or an outline of no length.
[[nodiscard]] glm::vec3 ShapeMemberOffset(std::span<const glm::vec3> outline, int k, int n, float pitch);

// Sum of the segment lengths between consecutive vertices; 0 for fewer than two.
[[nodiscard]] float ShapePerimeterLength(std::span<const glm::vec3> outline);
// The point at that path distance along the outline (the distance taken modulo the length); zero when no
// segment holds it (a distance that is not a number, a negative one, an outline of no length).
[[nodiscard]] glm::vec3 PointOnShapePerimeter(std::span<const glm::vec3> outline, float distance);
