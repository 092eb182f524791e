// The engine's physics world (engine service): one Bullet discrete dynamics world, stepped once per fixed
// step from the physics-step phase, with the layer collision matrix, solver settings and world queries.
// Bodies, colliders and joints register themselves from their components. Needs eng_core. Main thread (a
// step may share work with threads of its own, see SetWorkerThreads).
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Handle.hpp"
#include "engine/physics/PhysicsTypes.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace eng {

class Collider;
class RigidBody;
class ConfigurableJoint;

// Constraint solver settings. The defaults keep ragdoll joints firm and contacts steady at 100 Hz.
struct SolverSettings {
    // Sequential-impulse passes per step: more gives stiffer joints and stacks at a linear cost.
    int iterations = 10;
    // Start each step from the previous step's impulses: much steadier contacts and joints, same cost.
    bool warmStarting = true;
    // Separate bodies that overlap in a pass of its own, so the correction adds no velocity
    // (bodies do not pop apart).
    bool splitImpulse = true;
    // Keep the friction directions of lasting contacts from step to step (a little cheaper, slightly
    // less exact when contacts slide in changing directions).
    bool frictionDirectionCaching = false;
};

// Savings for worlds full of ragdolls, off by default (every body stays an ordinary body).
// - `pinnedIgnorePinned`: two bodies that are both held hard to their animation (the bodies of a living
//   puppet at a pin weight of at least Puppet::HELD_PIN_WEIGHT) do not collide: the pins would undo any
//   push. A knocked-down, jumping or dying ragdoll collides as before.
// - `corpsesIgnoreCorpses`: the bodies of two dead ragdolls (Puppet::Kill) never collide.
// - `settle`: a corpse at rest (for `restSeconds`: its hips and at least half its bodies on static ground
//   or on a settled corpse, none lying on a living body, and slow on the whole, leaving out the bodies the
//   living tread on) settles: its bodies hold their pose as static obstacles, out of the solver, the
//   joints and the islands of the living. The living stand and walk on it without moving it; it is an
//   ordinary body again, all of it, once the step's hits would give the whole corpse more than
//   `wakeSpeed`, code pushes or moves one of its bodies, a body it rests on leaves, or the savings are
//   turned off.
// - `farLimits`: the limit rows of a moving joint's angular axis leave the solver for a step when the
//   joint is further from both ends of its range than it can turn in that step; a limit it cannot reach
//   pushes nothing, so the joint moves as before (one-sided limit rows cost as much as the rest of a
//   ragdoll joint, and most of the time a limb is well inside its range).
// - `touchIslands`: bodies form one island (solved together, asleep together) only while they touch or
//   are jointed, not whenever their padded bounds overlap; islands solve side by side on the worker
//   threads, and in a crowd the padded bounds join nearly everyone into one island.
struct RagdollSavings {
    bool pinnedIgnorePinned = false;
    bool corpsesIgnoreCorpses = false;
    bool settle = false;
    bool farLimits = false;
    bool touchIslands = false;
    float restSeconds = 0.5f;
    float restSpeed = 0.2f; // metres per second, mass-weighted over the bodies
    float restSpin = 1.5f;  // radians per second, mass-weighted over the bodies
    float wakeSpeed = 0.3f; // metres per second: the step's hits on it over the corpse's mass
};

struct PhysicsStats {
    int bodies = 0;
    int awakeBodies = 0;
    int settledBodies = 0; // corpse bodies held as static obstacles
    int staticColliders = 0;
    int triggers = 0;
    int joints = 0;
    int contactManifolds = 0;
    std::uint64_t steps = 0;
    double lastStepSeconds = 0.0;       // wall time of the last Step, events included
    double lastSimulationSeconds = 0.0; // the part of it spent inside Bullet's own step
    double simulationSeconds = 0.0;     // all steps' time inside Bullet's own step so far
};

class PhysicsWorld final : public EngineService {
public:
    static constexpr float DEFAULT_GRAVITY = -9.81f;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current engine's world (made on first use); Find does not make it.
    [[nodiscard]] static PhysicsWorld& Get();
    [[nodiscard]] static PhysicsWorld* Find() noexcept;

    // One world step of `dt` seconds: bodies take their objects' moves and pending forces, the world
    // advances, dynamic bodies write their poses back, then trigger and contact callbacks run. The
    // engine calls it once per fixed step with the fixed step; benchmarks may call it directly.
    // dt <= 0 or NaN does nothing.
    void Step(float dt);

    [[nodiscard]] glm::vec3 Gravity() const noexcept { return m_gravity; }
    void SetGravity(const glm::vec3& gravity);

    // Layer collision matrix (symmetric; every pair collides by default). Out-of-range layers are
    // ignored. Applies to contacts, triggers and queries alike.
    void SetLayerCollision(int a, int b, bool collide);
    [[nodiscard]] bool LayersCollide(int a, int b) const noexcept;
    void ResetLayerCollisions();

    [[nodiscard]] const SolverSettings& Solver() const noexcept { return m_solver; }
    // Iterations below 1 read as 1.
    void SetSolver(const SolverSettings& settings);

    // Threads besides the caller that a step shares its work with (islands solved side by side); 0, the
    // default, steps on the calling thread alone. Every body ends each step the same for any count.
    [[nodiscard]] int WorkerThreads() const noexcept;
    // Counts below 0 read as 0.
    void SetWorkerThreads(int threads);

    [[nodiscard]] const RagdollSavings& Savings() const noexcept { return m_savings; }
    // Turning settling off wakes every settled corpse; pairs follow changed filters at once.
    void SetRagdollSavings(const RagdollSavings& savings);
    // These bodies form one corpse from now on (the puppet's Kill calls it). Bodies already in a corpse
    // are left where they are.
    void AddCorpse(std::span<RigidBody* const> bodies);
    // Whether the body is held hard to its animation (the puppet keeps it up to date).
    void SetPinned(RigidBody& body, bool pinned);

    // ---- queries (against the poses of the last step, or of SyncTransforms) ----
    [[nodiscard]] std::optional<RayHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance = 1e5f, unsigned layerMask = ALL_LAYERS,
                                                TriggerQuery triggers = TriggerQuery::Ignore) const;
    // Every hit along the ray, nearest first.
    [[nodiscard]] std::vector<RayHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance = 1e5f, unsigned layerMask = ALL_LAYERS,
                                                 TriggerQuery triggers = TriggerQuery::Ignore) const;
    [[nodiscard]] std::vector<Handle<Collider>> OverlapSphere(const glm::vec3& centre, float radius,
                                                              unsigned layerMask = ALL_LAYERS,
                                                              TriggerQuery triggers = TriggerQuery::Ignore);
    [[nodiscard]] std::vector<Handle<Collider>>
    OverlapBox(const glm::vec3& centre, const glm::vec3& halfExtents, const glm::quat& rotation,
               unsigned layerMask = ALL_LAYERS, TriggerQuery triggers = TriggerQuery::Ignore);
    // Overlap of two colliders placed at the given object poses (their centres and sizes applied);
    // none when they do not overlap.
    [[nodiscard]] std::optional<Penetration> ComputePenetration(const Collider& a, const glm::vec3& positionA,
                                                                const glm::quat& rotationA, const Collider& b,
                                                                const glm::vec3& positionB,
                                                                const glm::quat& rotationB);

    // Moves every body, static collider and trigger to its object's current pose now, so queries made
    // between steps see code-made moves.
    void SyncTransforms();

    // A fresh non-zero group for RigidBody::SetIgnoreGroup (e.g. one per ragdoll).
    [[nodiscard]] int NewIgnoreGroup() noexcept { return ++m_lastIgnoreGroup; }

    [[nodiscard]] PhysicsStats Stats() const;

    struct Impl;

private:
    friend class RigidBody;
    friend class Collider;
    friend class ConfigurableJoint;

    Engine* m_engine;
    SystemId m_system = 0;
    glm::vec3 m_gravity{0.0f, DEFAULT_GRAVITY, 0.0f};
    SolverSettings m_solver;
    RagdollSavings m_savings;
    int m_lastIgnoreGroup = 0;
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng
