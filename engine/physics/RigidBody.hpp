// Rigid body component: puts its object into the physics world as a dynamic or kinematic body made of
// the colliders on its object and on children without a body of their own. Needs eng_core.
//
// Dynamic bodies write their pose to the object after each step; a code-made move of the object (or of a
// parent) between steps teleports the body, velocity kept. Kinematic bodies follow the object's pose and
// push dynamic bodies with the speed of that move. Forces added from per-frame code are applied in the
// next physics step, those added in a fixed-step callback in that step's physics step; then they clear.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/physics/PhysicsTypes.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vector_relational.hpp>

#include <memory>

namespace eng {

class PhysicsWorld;
namespace detail {
struct BodyState;
}

class RigidBody final : public Component {
public:
    // `mass` in kilograms (also the base mass RestoreMass returns to); <= 0 or NaN reads as 1.
    explicit RigidBody(float mass = 1.0f);
    ~RigidBody() override;

    // ---- kind and mass ----
    [[nodiscard]] bool IsKinematic() const noexcept { return m_kinematic; }
    // Switching either way zeroes the velocities; pending forces on a kinematic body are dropped.
    void SetKinematic(bool kinematic);
    [[nodiscard]] float Mass() const noexcept { return m_mass; }
    // Values <= 0 or NaN are ignored.
    void SetMass(float mass);
    [[nodiscard]] float BaseMass() const noexcept { return m_baseMass; }
    // Sets the base mass and the mass.
    void SetBaseMass(float mass);
    void RestoreMass() { SetMass(m_baseMass); }

    // ---- damping, gravity, locks ----
    // Each step the velocity is scaled by 1 / (1 + drag * dt); the same for angular drag (default 0.05).
    [[nodiscard]] float Drag() const noexcept { return m_drag; }
    void SetDrag(float drag);
    [[nodiscard]] float AngularDrag() const noexcept { return m_angularDrag; }
    void SetAngularDrag(float drag);
    [[nodiscard]] bool UsesGravity() const noexcept { return m_useGravity; }
    void SetUseGravity(bool use);
    // Per world axis: a frozen axis takes no motion from forces, contacts or joints.
    [[nodiscard]] glm::bvec3 FrozenRotation() const noexcept { return m_freezeRotation; }
    void SetFreezeRotation(glm::bvec3 axes);
    [[nodiscard]] glm::bvec3 FrozenPosition() const noexcept { return m_freezePosition; }
    void SetFreezePosition(glm::bvec3 axes);

    // ---- sleeping ----
    // A body at rest long enough sleeps (costs nothing) until something touches or pushes it. Game
    // bodies that must always answer (driven ragdolls) turn it off.
    [[nodiscard]] bool SleepingAllowed() const noexcept { return m_sleepingAllowed; }
    void SetSleepingAllowed(bool allowed);
    [[nodiscard]] bool IsSleeping() const noexcept;
    void WakeUp();

    // ---- collision options ----
    // Swept motion for small fast bodies so they do not pass through thin ones.
    [[nodiscard]] bool ContinuousCollision() const noexcept { return m_continuous; }
    void SetContinuousCollision(bool on);
    // Bodies sharing a non-zero group never touch each other (0: no group).
    [[nodiscard]] int IgnoreGroup() const noexcept { return m_ignoreGroup; }
    void SetIgnoreGroup(int group);
    // Off: the body and its colliders leave the world while the component stays enabled (joints on it
    // go slack); the object may then be moved freely. Back on, the body starts at the object's pose.
    [[nodiscard]] bool IsSimulated() const noexcept { return m_simulated; }
    void SetSimulated(bool simulated);
    // In the world now (simulated, enabled, on an active object).
    [[nodiscard]] bool InWorld() const noexcept;

    // ---- state (world space; velocities in m/s and rad/s) ----
    [[nodiscard]] glm::vec3 Position() const;
    [[nodiscard]] glm::quat Rotation() const;
    // Setting a kinematic body's velocity is ignored (it moves with its object).
    [[nodiscard]] glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    [[nodiscard]] glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);
    // Velocity of the body's material at a world point.
    [[nodiscard]] glm::vec3 PointVelocity(const glm::vec3& point) const;

    // ---- forces (non-finite vectors are ignored) ----
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Acceleration and VelocityChange ignore the inertia; Force and Impulse go through it.
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // A force at a world point: the force plus the torque about the body's centre.
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& point,
                            ForceMode mode = ForceMode::Force);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnHierarchyChanged() override;

private:
    friend class PhysicsWorld;

    // Forces waiting for the next step, one sum per mode.
    struct Pending {
        glm::vec3 force{0.0f};
        glm::vec3 acceleration{0.0f};
        glm::vec3 impulse{0.0f};
        glm::vec3 velocityChange{0.0f};
        bool any = false;
        void Add(const glm::vec3& value, ForceMode mode);
        void Clear() { *this = {}; }
    };

    void ApplySettings();

    float m_mass;
    float m_baseMass;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_kinematic = false;
    bool m_useGravity = true;
    bool m_sleepingAllowed = true;
    bool m_continuous = false;
    bool m_simulated = true;
    int m_ignoreGroup = 0;
    glm::bvec3 m_freezeRotation{false};
    glm::bvec3 m_freezePosition{false};
    Pending m_linear;
    Pending m_angular;

    PhysicsWorld* m_world = nullptr;
    std::unique_ptr<detail::BodyState> m_state;
};

} // namespace eng
