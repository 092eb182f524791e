/*
 * Stores the settings of a six-axis joint and passes them on to a Bullet constraint that the
 * physics world builds. The constraint exists only while the joint is active, so setters store
 * first and then push to it if it is there. Connecting and disconnecting go through Reconnect,
 * which drops the old constraint and has a new one built. In the constraint, indices 0 to 2 are
 * the linear axes and 3 to 5 the angular ones. Angles are degrees in this interface and radians in
 * the solver, with the sign turned round.
 */
#include "engine/physics/ConfigurableJoint.hpp"

#include "engine/core/Engine.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

namespace {

// The middle angle of the solver's x-y-z decomposition must stay short of a right angle.
constexpr float MAX_MIDDLE_DEGREES = 89.0f;
// Share of a limit overshoot corrected per step.
constexpr float LIMIT_ERP = 0.8f;

bool ValidAxis(int axis) {
    return axis >= 0 && axis < 3;
}

} // namespace

ConfigurableJoint::ConfigurableJoint() = default;

ConfigurableJoint::~ConfigurableJoint() {
    // Skipped when OnDisable has already taken the joint out, so it is not unregistered twice.
    if (m_world && m_state && m_state->registered) m_world->m_impl->UnregisterJoint(*this);
}

void ConfigurableJoint::OnEnable() {
    if (!m_world) m_world = &Engine::Current()->Service<PhysicsWorld>();
    m_world->m_impl->RegisterJoint(*this);
}

void ConfigurableJoint::OnDisable() {
    if (m_world) m_world->m_impl->UnregisterJoint(*this);
}

void ConfigurableJoint::Connect(RigidBody& other) {
    m_target = Target::Body;
    // Target and handle are both set before Reconnect, which may build from them at once.
    m_connected = Handle<RigidBody>(other);
    Reconnect();
}

void ConfigurableJoint::ConnectToWorld() {
    m_target = Target::World;
    m_connected.Reset();
    Reconnect();
}

void ConfigurableJoint::Disconnect() {
    m_target = Target::None;
    m_connected.Reset();
    Reconnect();
}

void ConfigurableJoint::Reconnect() {
    // Choosing a target anew also clears an earlier break, even while the joint is not registered.
    m_broken = false;
    if (!m_state) return;
    // The old constraint goes first, while its state still describes it; clearing haveFrames then
    // marks the stored frames as out of date.
    if (m_state->registered) m_world->m_impl->DropJoint(*this);
    m_state->haveFrames = false;
    // A disabled joint or one without a target is left unbuilt; its choice stays stored.
    m_state->pending = m_state->registered && m_target != Target::None;
    if (m_state->pending) m_world->m_impl->BuildJoint(*this);
}

bool ConfigurableJoint::IsActive() const noexcept {
    return m_state && m_state->constraint;
}

void ConfigurableJoint::SetAnchor(const glm::vec3& local) {
    // Only the stored anchor changes; a constraint already built is not touched here.
    if (!std::isfinite(local.x + local.y + local.z)) return;
    m_anchor = local;
}

void ConfigurableJoint::SetWorldAnchor(const glm::vec3& world) {
    // Kept in local space at once: a template root moved after it was built (every instantiation at a
    // position) takes its joints' anchors along.
    if (!std::isfinite(world.x + world.y + world.z)) return;
    m_anchor = GetTransform().InverseTransformPoint(world);
}

void ConfigurableJoint::SetAxes(const glm::vec3& primary, const glm::vec3& secondary) {
    const glm::vec3 normal = glm::cross(primary, secondary);
    // Parallel or zero axes span no frame: (1, 0, 0) with (2, 0, 0) has a zero cross product and
    // is refused. Written as a negated "greater than" so that NaN is refused too. The old pair
    // then stays.
    if (!(glm::dot(normal, normal) > 1e-12f) || !std::isfinite(normal.x + normal.y + normal.z)) return;
    m_primaryAxis = primary;
    m_secondaryAxis = secondary;
}

void ConfigurableJoint::SetLinearMotion(int axis, AxisMotion motion, float low, float high) {
    if (!ValidAxis(axis) || !std::isfinite(low) || !std::isfinite(high)) return;
    // Limits in the wrong order must be swapped, because a low above the high would free the axis
    // in the solver.
    if (low > high) std::swap(low, high);
    m_linear[static_cast<std::size_t>(axis)] = {motion, low, high};
    ApplyLimits();
}

void ConfigurableJoint::SetAngularMotion(int axis, AxisMotion motion, float lowDegrees, float highDegrees) {
    if (!ValidAxis(axis) || !std::isfinite(lowDegrees) || !std::isfinite(highDegrees)) return;
    if (lowDegrees > highDegrees) std::swap(lowDegrees, highDegrees);
    // On axis 1, limits of -120 to 45 become -89 to 45; the other two axes may reach 180 either
    // way.
    const float range = axis == 1 ? MAX_MIDDLE_DEGREES : 180.0f;
    lowDegrees = std::clamp(lowDegrees, -range, range);
    highDegrees = std::clamp(highDegrees, -range, range);
    m_angular[static_cast<std::size_t>(axis)] = {motion, lowDegrees, highDegrees};
    ApplyLimits();
    // The motion decides whether an axis is driven, so a newly locked or released axis needs its
    // spring switched as well.
    ApplyDrive();
}

AxisMotion ConfigurableJoint::LinearMotion(int axis) const noexcept {
    return ValidAxis(axis) ? m_linear[static_cast<std::size_t>(axis)].motion : AxisMotion::Locked;
}

AxisMotion ConfigurableJoint::AngularMotion(int axis) const noexcept {
    return ValidAxis(axis) ? m_angular[static_cast<std::size_t>(axis)].motion : AxisMotion::Locked;
}

void ConfigurableJoint::ApplyLimits() {
    // Without a constraint the settings just stay stored.
    if (!m_state || !m_state->constraint) return;
    btGeneric6DofSpring2Constraint& constraint = *m_state->constraint;
    const auto apply = [&constraint](int index, const AxisSetting& setting, float scale) {
        switch (setting.motion) {
        case AxisMotion::Locked:
            // Equal limits leave no room to move, which locks the axis.
            constraint.setLimit(index, 0.0f, 0.0f);
            break;
        case AxisMotion::Limited:
            // The solver measures angles the other way round (the connected frame from this one).
            if (index >= 3) {
                // Negating also swaps the ends, so that low stays below high: -20 to 70 degrees
                // goes in as -70 to 20, in radians.
                constraint.setLimit(index, -setting.high * scale, -setting.low * scale);
            } else {
                constraint.setLimit(index, setting.low * scale, setting.high * scale);
            }
            break;
        case AxisMotion::Free:
            // A lower limit above the upper one frees the axis.
            constraint.setLimit(index, 1.0f, -1.0f);
            break;
        }
    };
    for (int axis = 0; axis < 3; ++axis) {
        apply(axis, m_linear[static_cast<std::size_t>(axis)], 1.0f);
        // Angular settings are kept in degrees, so the scale turns them into radians; linear ones
        // pass unscaled.
        apply(3 + axis, m_angular[static_cast<std::size_t>(axis)], glm::radians(1.0f));
    }
    // Firmer limits than the solver's default: ragdoll joints must not visibly overstretch.
    for (int index = 0; index < 6; ++index)
        constraint.setParam(BT_CONSTRAINT_STOP_ERP, LIMIT_ERP, index);
    // A sleeping body is not simulated and would not react to the new limits.
    if (RigidBody* body = m_state->body) body->WakeUp();
}

void ConfigurableJoint::SetAngularDrive(float spring, float damper) {
    // A NaN or infinity keeps the old value and a negative one becomes 0. With both at 0 the drive
    // is off.
    m_spring = std::isfinite(spring) ? std::max(0.0f, spring) : m_spring;
    m_damper = std::isfinite(damper) ? std::max(0.0f, damper) : m_damper;
    ApplyDrive();
}

void ConfigurableJoint::SetTargetLocalRotation(const glm::quat& rotation) {
    const float length = glm::length(rotation);
    // A quaternion of almost no length has no direction to normalise, so the old target stays.
    if (!std::isfinite(length) || !(length > 1e-6f)) return;
    const glm::quat target = rotation / length;
    // Setting the same target again returns here, so it does not wake a sleeping body.
    if (target == m_targetRotation) return;
    m_targetRotation = target;
    // Spring, damper and driven axes are as the last full apply left them; only the targets move.
    ApplyDriveTarget(false);
}

void ConfigurableJoint::ApplyDrive() {
    ApplyDriveTarget(true);
}

bool ConfigurableJoint::Driven(int axis) const noexcept {
    // A damper alone is enough: it slows the axis without pulling it to the target. The axis must
    // be 0 to 2, as it is not checked.
    return (m_spring > 0.0f || m_damper > 0.0f) &&
           m_angular[static_cast<std::size_t>(axis)].motion != AxisMotion::Locked;
}

// With settings true, springs are switched and their strengths written as well; with false only
// the equilibrium angles change, which suits a target that moves often.
void ConfigurableJoint::ApplyDriveTarget(bool settings) {
    if (!m_state || !m_state->constraint) return;
    btGeneric6DofSpring2Constraint& constraint = *m_state->constraint;
    btVector3 angles(0, 0, 0);
    if (m_spring > 0.0f || m_damper > 0.0f) {
        // The wanted frame-to-frame rotation, in the decomposition the solver measures.
        const btMatrix3x3 wanted = m_state->frameA.getBasis().transpose() *
                                   btMatrix3x3(detail::ToBt(m_targetRotation)) * m_state->frameB.getBasis();
        // The angles come out in radians and in the solver's own sense, so unlike the limits they
        // need no change of sign.
        btGeneric6DofSpring2Constraint::matrixToEulerXYZ(wanted, angles);
    }
    for (int axis = 0; axis < 3; ++axis) {
        const int index = 3 + axis;
        const bool driven = Driven(axis);
        if (settings) {
            // Also called for axes that are not driven, so one that has just been locked loses its
            // old spring.
            constraint.enableSpring(index, driven);
            if (driven) {
                constraint.setStiffness(index, m_spring);
                constraint.setDamping(index, m_damper);
            }
        }
        if (driven) constraint.setEquilibriumPoint(index, angles[axis]);
    }
    if (RigidBody* body = m_state->body) body->WakeUp();
}

glm::vec3 ConfigurableJoint::CurrentAngles() const {
    // Zero angles are also what a joint at rest gives; IsActive tells the two apart.
    if (!m_state || !m_state->constraint) return glm::vec3(0.0f);
    btGeneric6DofSpring2Constraint& constraint = *m_state->constraint;
    // Refreshes the angles from the bodies' present poses; otherwise they would be those of the
    // last time the solver worked them out.
    constraint.calculateTransforms();
    // The minus undoes the solver's opposite sense, so the result compares directly with the
    // limits given to SetAngularMotion.
    return -glm::degrees(glm::vec3(constraint.getAngle(0), constraint.getAngle(1), constraint.getAngle(2)));
}

void ConfigurableJoint::SetBreakForce(float force) {
    // Infinity passes this test and means that the joint never breaks.
    if (std::isnan(force) || force <= 0.0f) return;
    m_breakForce = force;
    if (!m_state || !m_state->constraint) return;
    // Bullet compares impulses, which are force times step length: 600 with a last step of 1/60 s
    // gives a threshold of 10.
    m_state->constraint->setBreakingImpulseThreshold(std::isfinite(force) ? force * m_world->m_impl->lastDt
                                                                          : SIMD_INFINITY);
}

} // namespace eng
