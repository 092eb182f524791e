/*
 * Keeps a body's settings here and mirrors them into a Bullet body in m_state, which the world
 * implementation attaches and detaches. Setters store the value first, then push it on if there is
 * anything to push to. Forces never go straight to Bullet: they gather in m_linear and m_angular
 * for the next step. The state may be missing, registered, or registered and in the world, so
 * methods test for the level they need.
 */
#include "engine/physics/RigidBody.hpp"

#include "engine/core/Engine.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

#include <cmath>

namespace eng {

using detail::ToBt;
using detail::ToGlm;

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Infinity is refused too, not just NaN and values up to zero.
float ValidMass(float mass, float fallback) {
    return std::isfinite(mass) && mass > 0.0f ? mass : fallback;
}

} // namespace

// The modes are summed apart: Force 10 and 5 along one axis give force 15, while an Impulse of 3
// stays separate.
void RigidBody::Pending::Add(const glm::vec3& value, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force:
        force += value;
        break;
    case ForceMode::Acceleration:
        acceleration += value;
        break;
    case ForceMode::Impulse:
        impulse += value;
        break;
    case ForceMode::VelocityChange:
        velocityChange += value;
        break;
    }
    // Set even for a zero vector, and enough to make WakeCorpseOf unsettle a corpse.
    any = true;
}

// m_baseMass copies m_mass, which works because m_mass is declared first.
RigidBody::RigidBody(float mass) : m_mass(ValidMass(mass, 1.0f)), m_baseMass(m_mass) {}

RigidBody::~RigidBody() {
    // A body destroyed while still registered must leave the world's list, which holds raw
    // pointers.
    if (m_world && m_state && m_state->registered) m_world->m_impl->DetachBody(*this);
}

void RigidBody::OnCreate() {
    m_world = &Engine::Current()->Service<PhysicsWorld>();
}

void RigidBody::OnEnable() {
    if (!m_world) m_world = &Engine::Current()->Service<PhysicsWorld>();
    m_world->m_impl->AttachBody(*this);
}

void RigidBody::OnDisable() {
    if (m_world) m_world->m_impl->DetachBody(*this);
}

// Depth counts ancestors: a root has 0, its grandchild 2. The world's order is only marked stale
// when depth or tree really changed.
void RigidBody::OnHierarchyChanged() {
    if (!m_state || !m_state->registered) return;
    int depth = 0;
    for (const Object* parent = Owner().Parent(); parent; parent = parent->Parent())
        ++depth;
    const std::uint32_t tree = Owner().Root().HandleId().index;
    if (depth != m_state->depth || tree != m_state->tree) {
        m_state->depth = depth;
        m_state->tree = tree;
        m_world->m_impl->bodiesUnsorted = true;
    }
}

bool RigidBody::InWorld() const noexcept {
    return m_state && m_state->inWorld;
}

void RigidBody::ApplySettings() {
    if (m_state && m_state->registered) m_world->m_impl->ApplyBodySettings(*this);
}

void RigidBody::SetKinematic(bool kinematic) {
    if (m_kinematic == kinematic) return;
    m_kinematic = kinematic;
    // Cleared both ways, so a push gathered before the switch cannot act after it.
    m_linear.Clear();
    m_angular.Clear();
    if (m_state && m_state->registered) {
        m_world->m_impl->SetBodyKinematic(*this);
    } else if (m_state && m_state->body) {
        // An unregistered body is not passed to the world, so its velocities are zeroed here.
        m_state->body->setLinearVelocity(btVector3(0, 0, 0));
        m_state->body->setAngularVelocity(btVector3(0, 0, 0));
    }
}

void RigidBody::SetMass(float mass) {
    // Setting the mass it already has skips the settings update.
    if (!(std::isfinite(mass) && mass > 0.0f) || mass == m_mass) return;
    m_mass = mass;
    ApplySettings();
}

void RigidBody::SetBaseMass(float mass) {
    if (!(std::isfinite(mass) && mass > 0.0f)) return;
    // Stored before SetMass, which may return early: with mass 3 and base 5, passing 3 changes the
    // base alone.
    m_baseMass = mass;
    SetMass(mass);
}

void RigidBody::SetDrag(float drag) {
    if (!std::isfinite(drag)) return;
    m_drag = std::max(0.0f, drag);
    // No step length is negative, so -1 marks the damping derived from the old drag as out of
    // date.
    if (m_state) m_state->dampingDt = -1.0f;
}

void RigidBody::SetAngularDrag(float drag) {
    if (!std::isfinite(drag)) return;
    m_angularDrag = std::max(0.0f, drag);
    if (m_state) m_state->dampingDt = -1.0f;
}

void RigidBody::SetUseGravity(bool use) {
    if (m_useGravity == use) return;
    m_useGravity = use;
    ApplySettings();
}

void RigidBody::SetFreezeRotation(glm::bvec3 axes) {
    m_freezeRotation = axes;
    ApplySettings();
}

void RigidBody::SetFreezePosition(glm::bvec3 axes) {
    m_freezePosition = axes;
    ApplySettings();
}

void RigidBody::SetSleepingAllowed(bool allowed) {
    if (m_sleepingAllowed == allowed) return;
    m_sleepingAllowed = allowed;
    ApplySettings();
}

bool RigidBody::IsSleeping() const noexcept {
    return m_state && m_state->inWorld && m_state->body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::WakeUp() {
    // With true, Bullet also activates kinematic bodies, which it would otherwise skip.
    if (m_state && m_state->body) m_state->body->activate(true);
}

void RigidBody::SetContinuousCollision(bool on) {
    if (m_continuous == on) return;
    m_continuous = on;
    ApplySettings();
}

void RigidBody::SetIgnoreGroup(int group) {
    if (m_ignoreGroup == group) return;
    m_ignoreGroup = group;
    if (!m_state) return;
    m_state->tag.ignoreGroup = group;
    // Pairs that already exist must be judged again under the new group.
    if (m_state->inWorld) m_world->m_impl->RefreshProxy(*m_state->body, m_state->layer);
}

void RigidBody::SetSimulated(bool simulated) {
    if (m_simulated == simulated) return;
    m_simulated = simulated;
    if (!m_state || !m_state->registered) return;
    PhysicsWorld::Impl& impl = *m_world->m_impl;
    if (!simulated) {
        // Joints go before the body does, so none is left acting on a body outside the world.
        impl.DropJointsOf(*this);
        impl.ReAddBody(*this);
        return;
    }
    // Back in at the object's pose, at rest.
    const Transform& transform = GetTransform();
    // The written pose is what later object moves are compared with, so moves made while out do
    // not count as new ones.
    m_state->written = {transform.Position(), transform.Rotation()};
    const btTransform pose = ToBt(m_state->written);
    m_state->body->setWorldTransform(pose);
    m_state->body->setInterpolationWorldTransform(pose);
    m_state->body->setLinearVelocity(btVector3(0, 0, 0));
    m_state->body->setAngularVelocity(btVector3(0, 0, 0));
    // AddForce still gathers while the body is out of the world; those forces are dropped here.
    m_linear.Clear();
    m_angular.Clear();
    impl.ReAddBody(*this);
}

glm::vec3 RigidBody::Position() const {
    // In the world the Bullet pose counts; otherwise the object's does, since the body may lag
    // behind it.
    if (m_state && m_state->inWorld) return ToGlm(m_state->body->getWorldTransform().getOrigin());
    return GetTransform().Position();
}

glm::quat RigidBody::Rotation() const {
    if (m_state && m_state->inWorld) return ToGlm(m_state->body->getWorldTransform().getRotation());
    return GetTransform().Rotation();
}

glm::vec3 RigidBody::Velocity() const {
    return m_state && m_state->body ? ToGlm(m_state->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void RigidBody::SetVelocity(const glm::vec3& velocity) {
    if (!Finite(velocity) || !m_state || !m_state->body || m_kinematic) return;
    // The factor strips locked axes: (3, 4, 5) with factor (1, 0, 1) becomes (3, 0, 5).
    m_state->body->setLinearVelocity(ToBt(velocity) * m_state->body->getLinearFactor());
    m_state->body->activate(true);
}

glm::vec3 RigidBody::AngularVelocity() const {
    return m_state && m_state->body ? ToGlm(m_state->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void RigidBody::SetAngularVelocity(const glm::vec3& velocity) {
    if (!Finite(velocity) || !m_state || !m_state->body || m_kinematic) return;
    m_state->body->setAngularVelocity(ToBt(velocity) * m_state->body->getAngularFactor());
    m_state->body->activate(true);
}

glm::vec3 RigidBody::PointVelocity(const glm::vec3& point) const {
    if (!m_state || !m_state->body) return glm::vec3(0.0f);
    const btRigidBody& body = *m_state->body;
    // Linear velocity plus spin cross arm: spin (0, 2, 0) at 3 along x from the origin adds (0, 0,
    // -6).
    return ToGlm(body.getVelocityInLocalPoint(ToBt(point) - body.getWorldTransform().getOrigin()));
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
    // Needs no Bullet body, so forces can gather before the component is enabled.
    if (Finite(force) && !m_kinematic) m_linear.Add(force, mode);
}

void RigidBody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (Finite(torque) && !m_kinematic) m_angular.Add(torque, mode);
}

void RigidBody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode) {
    if (!Finite(force) || !Finite(point) || m_kinematic) return;
    m_linear.Add(force, mode);
    // Acceleration and velocity change at a point turn like a force of mass times that would.
    const glm::vec3 arm = point - Position();
    glm::vec3 torque = glm::cross(arm, force);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // With mass 4, an arm of 0.5 along x and acceleration 10 along y, the torque 5 about z
        // becomes 20, added as Force so that it goes through the inertia. The linear part above
        // was added in its own mode, so mode may change only now.
        torque *= m_mass;
        mode = mode == ForceMode::Acceleration ? ForceMode::Force : ForceMode::Impulse;
    }
    m_angular.Add(torque, mode);
}

} // namespace eng
