// Where a camera is and what it sees: world position, rotation and vertical field of view. Needs GLM.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace eng {

struct CameraPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f; // vertical, degrees
};

[[nodiscard]] bool IsFinite(const glm::vec3& v) noexcept;
[[nodiscard]] bool IsFinite(const glm::quat& q) noexcept;
[[nodiscard]] bool IsFinite(const CameraPose& pose) noexcept;
// From `a` (weight 0) to `b` (weight 1): positions and field of view linearly, rotations by slerp.
[[nodiscard]] CameraPose BlendPoses(const CameraPose& a, const CameraPose& b, float weight) noexcept;

} // namespace eng
