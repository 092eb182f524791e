/*
 * Stores a new follow offset if all its components are finite.
 */
#include "engine/camera/CameraFollow.hpp"

#include "engine/camera/CameraPose.hpp"

namespace eng {

void CameraFollow::SetFollowOffset(const glm::vec3& offset) noexcept {
    if (IsFinite(offset)) m_offset = offset;
}

} // namespace eng
