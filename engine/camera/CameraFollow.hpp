// A virtual camera's follow component: keeps the camera at its follow target's world position plus a
// world-space offset. Without a target (or once it is destroyed) the camera keeps where it is.
#pragma once

#include "engine/core/Component.hpp"

#include <glm/vec3.hpp>

namespace eng {

class CameraFollow final : public Component {
public:
    [[nodiscard]] const glm::vec3& FollowOffset() const noexcept { return m_offset; }
    // Non-finite offsets are refused (the previous one is kept).
    void SetFollowOffset(const glm::vec3& offset) noexcept;

private:
    glm::vec3 m_offset{0.0f, 2.0f, -6.0f};
};

} // namespace eng
