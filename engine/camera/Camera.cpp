/*
 * Turns the camera's transform, field of view, clip planes and pixel size into matrices and
 * viewport points. The overloads without a pose pass in the camera's own Pose(), so both forms
 * share one calculation. IsInView builds on WorldToViewportPoint, and the setters keep the stored
 * values usable for the projection.
 */
#include "engine/camera/Camera.hpp"

#include "engine/camera/CameraPose.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

void Camera::SetFieldOfView(float degrees) noexcept {
    if (std::isfinite(degrees)) m_fieldOfView = std::clamp(degrees, 1.0f, 179.0f);
}

void Camera::SetClipPlanes(float nearClip, float farClip) noexcept {
    // The negated comparisons also reject NaN, and a bad pair leaves both old planes in place.
    if (!(nearClip > 0.0f) || !(farClip > nearClip) || !std::isfinite(farClip)) return;
    m_near = nearClip;
    m_far = farClip;
}

void Camera::SetPixelSize(int width, int height) noexcept {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
}

int Camera::PixelWidth() const noexcept {
    // Width and height fall back to the screen separately; the floor of 1 keeps Aspect from
    // dividing by zero.
    return m_width > 0 ? m_width : std::max(1, Device::Profile().screenWidth);
}

int Camera::PixelHeight() const noexcept {
    return m_height > 0 ? m_height : std::max(1, Device::Profile().screenHeight);
}

float Camera::Aspect() const noexcept {
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

namespace {

glm::mat4 ViewOf(const CameraPose& pose) {
    // The camera looks along its local +Z axis, and WorldToViewportPoint measures depth along the
    // same axis.
    const glm::vec3 forward = pose.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 up = pose.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    return glm::lookAt(pose.position, pose.position + forward, up);
}

} // namespace

CameraPose Camera::Pose() const {
    const Transform& transform = GetTransform();
    return {transform.Position(), transform.Rotation(), m_fieldOfView};
}

glm::mat4 Camera::ViewMatrix() const {
    return ViewOf(Pose());
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(m_fieldOfView), Aspect(), m_near, m_far);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    return WorldToViewportPoint(world, Pose());
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world, const CameraPose& from) const {
    const glm::vec3 forward = from.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const float depth = glm::dot(world - from.position, forward);
    // A pose from outside may hold any angle, so it gets the same limits as SetFieldOfView; a
    // non-finite one uses this camera's angle.
    const float fieldOfView =
        std::isfinite(from.fieldOfView) ? std::clamp(from.fieldOfView, 1.0f, 179.0f) : m_fieldOfView;
    const glm::mat4 projection = glm::perspective(glm::radians(fieldOfView), Aspect(), m_near, m_far);
    const glm::vec4 clip = projection * ViewOf(from) * glm::vec4(world, 1.0f);
    // A point level with the camera has w near zero and can't be divided; it reports the picture's
    // centre with its real depth.
    if (!(std::abs(clip.w) > 1e-6f)) return {0.5f, 0.5f, depth};
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Maps [-1, 1] to [0, 1], so 0.5 becomes 0.75.
    return {0.5f * (ndc.x + 1.0f), 0.5f * (ndc.y + 1.0f), depth};
}

bool Camera::IsInView(const glm::vec3& world, float horizontalMargin) const {
    return IsInView(world, Pose(), horizontalMargin);
}

bool Camera::IsInView(const glm::vec3& world, const CameraPose& from, float horizontalMargin,
                      float verticalMargin) const {
    const glm::vec3 p = WorldToViewportPoint(world, from);
    // Points behind the camera can still project to x and y inside the picture, so depth is tested
    // first.
    if (!IsFinite(p) || !(p.z > m_near)) return false;
    return p.x > horizontalMargin && p.x < 1.0f - horizontalMargin && p.y > verticalMargin &&
           p.y < 1.0f - verticalMargin;
}

} // namespace eng
