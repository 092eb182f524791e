// A virtual camera: a shot the brain can make live. It has a priority, an optional follow target (kept at
// the target's position plus the offset of its CameraFollow component; with a follow component and no
// follow target it follows its look-at target), an optional dolly path it rides,
// an optional look-at target and a field of view. A target carrying a TargetGroup stands for the group's
// centre, and group framing backs the camera off so the whole group fits. Targets are weak: once one is
// destroyed (or a group has no live member) the camera holds its last pose.
#pragma once

#include "engine/camera/CameraPose.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <cstdint>
#include <optional>

namespace eng {

class CameraFollow;
class DollyPath;

class VirtualCamera final : public Component {
public:
    // Among live cameras with no shot from a timeline, the highest priority is shown; a tie goes to the
    // one enabled or re-prioritised last.
    [[nodiscard]] int Priority() const noexcept { return m_priority; }
    void SetPriority(int priority) noexcept;

    [[nodiscard]] Object* LookAt() const noexcept { return m_lookAt.Get(); }
    void SetLookAt(Object* target) noexcept { m_lookAt = target; }
    [[nodiscard]] Object* Follow() const noexcept { return m_follow.Get(); }
    void SetFollow(Object* target) noexcept { m_follow = target; }
    // The follow component on the camera's object, if it has one.
    [[nodiscard]] CameraFollow* FollowComponent() const;

    [[nodiscard]] float FieldOfView() const noexcept { return m_fieldOfView; }
    void SetFieldOfView(float degrees) noexcept;

    // Riding a dolly path: the camera sits on the path at PathPosition() (path units), which wins over
    // the follow target. Null leaves the path.
    void SetDollyPath(DollyPath* path) noexcept;
    [[nodiscard]] DollyPath* GetDollyPath() const noexcept;
    [[nodiscard]] float PathPosition() const noexcept { return m_pathPosition; }
    void SetPathPosition(float position) noexcept;

    // Group framing: when the look-at target has a TargetGroup, the camera keeps its direction to the
    // group's centre and stands at the distance where the group fits with `margin` free on each side.
    void SetGroupFraming(bool enabled, float margin = 0.1f) noexcept;

    // Moves the camera to where its body and aim put it this frame (the brain calls it before blending)
    // and returns its pose. Non-finite results are never written.
    CameraPose UpdatePose(float aspect);
    [[nodiscard]] CameraPose Pose() const;
    [[nodiscard]] std::uint64_t Stamp() const noexcept { return m_stamp; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    [[nodiscard]] std::optional<glm::vec3> TargetPoint(Object* target) const;

    int m_priority = 10;
    float m_fieldOfView = 60.0f;
    Handle<Object> m_lookAt;
    Handle<Object> m_follow;
    Handle<DollyPath> m_dolly;
    float m_pathPosition = 0.0f;
    bool m_groupFraming = false;
    float m_groupMargin = 0.1f;
    std::uint64_t m_stamp = 0;
};

} // namespace eng
