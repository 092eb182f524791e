// Configurable joint component: ties the RigidBody on its object to another body (or to a fixed point in
// the world) with per-axis linear and angular motion (locked, limited or free), an angular spring drive
// towards a target rotation and an optional break force. Built on Bullet's 6-dof spring constraint.
// Needs eng_core; the object needs a RigidBody.
//
// The joint frame is the anchor with the joint axes; its rest pose is the two bodies' relative pose at
// Connect (or, if a body was not in the world yet, when both first are). Anchor and axes take effect at
// the next Connect; motions, limits, drive and break force at once.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>

namespace eng {

class PhysicsWorld;
class RigidBody;
namespace detail {
struct JointState;
}

enum class AxisMotion : std::uint8_t { Locked, Limited, Free };

class ConfigurableJoint final : public Component {
public:
    ConfigurableJoint();
    ~ConfigurableJoint() override;

    // ---- connection ----
    void Connect(RigidBody& other);
    void ConnectToWorld();
    // Releases the body (no constraint at all).
    void Disconnect();
    [[nodiscard]] bool IsConnected() const noexcept { return m_target != Target::None; }
    [[nodiscard]] bool IsConnectedToWorld() const noexcept { return m_target == Target::World; }
    // The connected body, or nullptr (not connected, connected to the world, or the body is gone).
    [[nodiscard]] RigidBody* ConnectedBody() const noexcept { return m_connected.Get(); }
    // The constraint is in the world now (both bodies simulated, not broken).
    [[nodiscard]] bool IsActive() const noexcept;

    // ---- frame ----
    // Anchor in this object's local space (default the origin), or a world point taken into that space
    // now (it then moves with the object).
    void SetAnchor(const glm::vec3& local);
    void SetWorldAnchor(const glm::vec3& world);
    // Joint x axis and a second axis fixing y, in this object's local space (defaults x and y).
    // Parallel or zero axes are ignored.
    void SetAxes(const glm::vec3& primary, const glm::vec3& secondary);

    // ---- motion per joint axis (0 x, 1 y, 2 z) ----
    // Linear limits in metres, angular in degrees, low <= high. The angular y range must lie within
    // [-90, 90]. Locked ignores the limits; Free ignores them too. Out-of-range axes are ignored.
    void SetLinearMotion(int axis, AxisMotion motion, float low = 0.0f, float high = 0.0f);
    void SetAngularMotion(int axis, AxisMotion motion, float lowDegrees = 0.0f, float highDegrees = 0.0f);
    [[nodiscard]] AxisMotion LinearMotion(int axis) const noexcept;
    [[nodiscard]] AxisMotion AngularMotion(int axis) const noexcept;

    // ---- drive ----
    // Angular spring (newton-metres per radian) and damper (newton-metre-seconds per radian) pulling
    // the free and limited angular axes towards the target rotation. Negative values read as 0.
    void SetAngularDrive(float spring, float damper);
    [[nodiscard]] float DriveSpring() const noexcept { return m_spring; }
    [[nodiscard]] float DriveDamper() const noexcept { return m_damper; }
    // Wanted rotation of this body relative to the connected body (inverse(connected) * this, in world
    // terms). At Connect it is the rest relative rotation, so the drive holds the rest pose.
    void SetTargetLocalRotation(const glm::quat& rotation);
    [[nodiscard]] const glm::quat& TargetLocalRotation() const noexcept { return m_targetRotation; }
    // Current rotation of the joint frame from its rest pose, as the solver's per-axis angles (degrees).
    [[nodiscard]] glm::vec3 CurrentAngles() const;

    // ---- breaking ----
    // Newtons; infinity (default) never breaks. A broken joint stays broken until the next Connect.
    void SetBreakForce(float force);
    [[nodiscard]] float BreakForce() const noexcept { return m_breakForce; }
    [[nodiscard]] bool IsBroken() const noexcept { return m_broken; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    enum class Target : std::uint8_t { None, Body, World };
    struct AxisSetting {
        AxisMotion motion = AxisMotion::Locked;
        float low = 0.0f;
        float high = 0.0f;
    };

    void Reconnect();
    void ApplyLimits();
    // Spring, damper, driven axes and targets.
    void ApplyDrive();
    // The targets only, or everything with `settings`.
    void ApplyDriveTarget(bool settings);
    [[nodiscard]] bool Driven(int axis) const noexcept;

    Target m_target = Target::None;
    Handle<RigidBody> m_connected;
    glm::vec3 m_anchor{0.0f};
    glm::vec3 m_primaryAxis{1.0f, 0.0f, 0.0f};
    glm::vec3 m_secondaryAxis{0.0f, 1.0f, 0.0f};
    std::array<AxisSetting, 3> m_linear{};
    std::array<AxisSetting, 3> m_angular{AxisSetting{AxisMotion::Free}, AxisSetting{AxisMotion::Free},
                                         AxisSetting{AxisMotion::Free}};
    float m_spring = 0.0f;
    float m_damper = 0.0f;
    glm::quat m_targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float m_breakForce = std::numeric_limits<float>::infinity();
    bool m_broken = false;

    PhysicsWorld* m_world = nullptr;
    std::unique_ptr<detail::JointState> m_state;
};

} // namespace eng
