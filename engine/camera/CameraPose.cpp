/*
 * Checks poses for NaN and infinity and blends between two of them.
 */
#include "engine/camera/CameraPose.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

bool IsFinite(const glm::vec3& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const glm::quat& q) noexcept {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool IsFinite(const CameraPose& pose) noexcept {
    return IsFinite(pose.position) && IsFinite(pose.rotation) && std::isfinite(pose.fieldOfView);
}

CameraPose BlendPoses(const CameraPose& a, const CameraPose& b, float weight) noexcept {
    // A non-finite weight goes straight to b.
    const float w = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 1.0f;
    // The ends return the input pose itself, with no rounding from the interpolation.
    if (w <= 0.0f) return a;
    if (w >= 1.0f) return b;
    CameraPose out;
    out.position = a.position + (b.position - a.position) * w;
    // Normalizing removes the small length error slerp can leave. At weight 0.25, fields of view
    // 60 and 40 give 55.
    out.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, w));
    out.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * w;
    return out;
}

} // namespace eng
