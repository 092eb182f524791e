// A line drawn through points: its positions (local to its object), a width along the line and a
// material. Plain values the renderer reads, like a mesh's look. Needs eng_core (header only).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/render/Material.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <utility>
#include <vector>

namespace eng {

class LineRenderer final : public Component {
public:
    // Width at a fraction (0..1) of the line; 0.1 everywhere when empty.
    using WidthCurve = std::function<float(float)>;

    void SetPositions(std::vector<glm::vec3> positions) { m_positions = std::move(positions); }
    [[nodiscard]] const std::vector<glm::vec3>& Positions() const noexcept { return m_positions; }
    [[nodiscard]] int PositionCount() const noexcept { return static_cast<int>(m_positions.size()); }
    void SetMaterial(const Material& material) noexcept { m_material = material; }
    [[nodiscard]] const Material& GetMaterial() const noexcept { return m_material; }
    void SetWidthCurve(WidthCurve curve) { m_width = std::move(curve); }
    [[nodiscard]] float WidthAt(float fraction) const { return m_width ? m_width(fraction) : 0.1f; }

private:
    std::vector<glm::vec3> m_positions;
    Material m_material{Colour{1.0f}, true, false};
    WidthCurve m_width;
};

} // namespace eng
