/*
 * Works out a camera's position and aim, and keeps the camera in the registry while it is enabled.
 * UpdatePose first picks a position from the dolly path, else from the follow component, else from
 * the current transform. The aim step may then slide that position along the view line before
 * turning the camera to its target. Results go into the object's transform, which Pose reads back
 * with the field of view. The float setters ignore non-finite values and keep the earlier one.
 */
#include "engine/camera/VirtualCamera.hpp"

#include "engine/camera/CameraFollow.hpp"
#include "engine/camera/DollyPath.hpp"
#include "engine/camera/TargetGroup.hpp"
#include "engine/camera/detail/CameraRegistry.hpp"
#include "engine/core/Object.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float MIN_AIM_DISTANCE = 1e-4f;

} // namespace

void VirtualCamera::SetPriority(int priority) noexcept {
    m_priority = priority;
    // A fresh stamp is taken even when the priority is unchanged, so the call alone wins a tie.
    // Find avoids creating the registry just for this.
    if (detail::CameraRegistry* registry = detail::CameraRegistry::Find()) m_stamp = registry->NextStamp();
}

CameraFollow* VirtualCamera::FollowComponent() const {
    return GetComponent<CameraFollow>();
}

void VirtualCamera::SetFieldOfView(float degrees) noexcept {
    if (std::isfinite(degrees)) m_fieldOfView = std::clamp(degrees, 1.0f, 179.0f);
}

void VirtualCamera::SetDollyPath(DollyPath* path) noexcept {
    m_dolly = path;
}

DollyPath* VirtualCamera::GetDollyPath() const noexcept {
    return m_dolly.Get();
}

void VirtualCamera::SetPathPosition(float position) noexcept {
    if (std::isfinite(position)) m_pathPosition = position;
}

void VirtualCamera::SetGroupFraming(bool enabled, float margin) noexcept {
    m_groupFraming = enabled;
    if (std::isfinite(margin)) m_groupMargin = std::clamp(margin, 0.0f, 0.45f);
}

void VirtualCamera::OnEnable() {
    detail::CameraRegistry& registry = detail::CameraRegistry::Get();
    m_stamp = registry.NextStamp();
    registry.Add(*this);
}

void VirtualCamera::OnDisable() {
    // Find, because Get would dereference a null engine; with no registry there is nothing to
    // leave.
    if (detail::CameraRegistry* registry = detail::CameraRegistry::Find()) registry->Remove(*this);
}

std::optional<glm::vec3> VirtualCamera::TargetPoint(Object* target) const {
    if (!target) return std::nullopt;
    // A group with no live member gives none instead of falling back to its object's position, so
    // the aim does not jump there.
    if (const TargetGroup* group = target->GetComponent<TargetGroup>()) return group->Centre();
    const glm::vec3 p = target->GetTransform().Position();
    if (!IsFinite(p)) return std::nullopt;
    return p;
}

CameraPose VirtualCamera::UpdatePose(float aspect) {
    Transform& transform = GetTransform();
    glm::vec3 position = transform.Position();
    if (const DollyPath* path = m_dolly.Get()) {
        position = path->EvaluatePosition(m_pathPosition);
    } else if (const CameraFollow* follow = FollowComponent()) {
        Object* followed = m_follow ? m_follow.Get() : m_lookAt.Get();
        if (const std::optional<glm::vec3> point = TargetPoint(followed))
            position = *point + follow->FollowOffset();
    }
    if (Object* lookAt = m_lookAt.Get()) {
        if (const std::optional<glm::vec3> aim = TargetPoint(lookAt)) {
            if (m_groupFraming) {
                const TargetGroup* group = lookAt->GetComponent<TargetGroup>();
                const std::optional<float> radius = group ? group->BoundingRadius() : std::nullopt;
                const std::optional<float> distance =
                    radius ? FramingDistance(*radius, m_fieldOfView, aspect, m_groupMargin) : std::nullopt;
                const glm::vec3 back = position - *aim;
                // The direction from centre to camera is kept and only the distance changes. The
                // floor of 1e-3 stays above MIN_AIM_DISTANCE, so a group with a radius near 0
                // still passes the length check below.
                if (distance && glm::length(back) > MIN_AIM_DISTANCE)
                    position = *aim + glm::normalize(back) * std::max(*distance, MIN_AIM_DISTANCE * 10.0f);
            }
            const glm::vec3 toAim = *aim - position;
            // Position and rotation are written together or not at all, so a new position is not
            // paired with an old aim.
            if (IsFinite(position) && glm::length(toAim) > MIN_AIM_DISTANCE) {
                transform.SetPosition(position);
                transform.LookAt(*aim);
            }
            return Pose();
        }
    }
    // Without a usable aim point the camera can still move; its rotation stays.
    if (IsFinite(position)) transform.SetPosition(position);
    return Pose();
}

CameraPose VirtualCamera::Pose() const {
    const Transform& transform = GetTransform();
    return {transform.Position(), transform.Rotation(), m_fieldOfView};
}

} // namespace eng
