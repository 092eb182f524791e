// Private to eng_physics: the Bullet side of the world and of each component. Only the module's sources
// include this (it pulls in Bullet).
#pragma once

#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/ConfigurableJoint.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/detail/StepWorkers.hpp"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace eng::detail {

inline btVector3 ToBt(const glm::vec3& v) noexcept {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) noexcept {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) noexcept {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) noexcept {
    return {q.w(), q.x(), q.y(), q.z()};
}

struct WorldPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

inline btTransform ToBt(const WorldPose& pose) noexcept {
    return btTransform(ToBt(pose.rotation), ToBt(pose.position));
}

[[nodiscard]] bool PoseMoved(const WorldPose& a, const WorldPose& b) noexcept;

// Reads and writes world poses of objects, computing each object's world matrix from its parent's only when
// its transform, its parent or the parent's matrix changed since (objects at rest cost a check per pass).
// Within one pass a matrix once checked is trusted: valid while no transform read so far changes; the world
// writes the bodies of a tree parents first, so a parent is always final before a child needs it.
// Reset between passes.
class PoseCache {
public:
    [[nodiscard]] WorldPose Read(const Object& object);
    void Write(Object& object, const WorldPose& pose);
    void Reset() noexcept { ++m_pass; }

private:
    struct Frame {
        SlotId object;                  // the object it was made for
        std::uint32_t version = 0;      // of the object's transform
        std::uint64_t serial = 0;       // this matrix (unique); 0: none yet
        std::uint64_t parentSerial = 0; // the parent's matrix it was made from; 0: a root
        std::uint64_t checked = 0;      // pass that last found it current
        glm::mat4 toWorld{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::mat4 toLocal{1.0f};
        glm::quat toLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool haveToLocal = false;
    };
    Frame& FrameOf(const Object& object);

    std::vector<Frame> m_frames; // by object slot
    std::uint64_t m_pass = 1;
    std::uint64_t m_serial = 0;
};

// What a Bullet collision object stands for (its user pointer).
enum class TagKind : std::uint8_t { Body, Static, Trigger };
struct ObjectTag {
    TagKind kind = TagKind::Static;
    RigidBody* body = nullptr;    // Body
    Collider* collider = nullptr; // Static, Trigger
    int ignoreGroup = 0;
    std::uint32_t id = 0; // world-unique, for pair keys
    bool corpse = false;  // a body of a dead ragdoll
    bool pinned = false;  // held hard to its animation
};

struct ColliderState {
    enum class Role : std::uint8_t { None, BodyPart, Static, Trigger };
    Role role = Role::None;
    bool registered = false;   // between OnEnable and OnDisable
    RigidBody* body = nullptr; // BodyPart: its body; Trigger: the body it rides with, if any
    std::unique_ptr<btConvexInternalShape> shape;
    std::unique_ptr<btCollisionObject> object; // Static and Trigger
    ObjectTag tag;
    int layer = 0;
    WorldPose placed;     // object pose the Bullet object stands at
    btTransform previous; // trigger pose at its last test
    bool hasPrevious = false;
    float sweepDistance = 0.0f; // a trigger moved further than this in a step is swept
    glm::vec3 scale{1.0f};      // object scale the shape was built for
};

struct Corpse;

// Storage for the world's Bullet bodies, handed out in order from large blocks: the bodies of a ragdoll,
// made one after another, lie side by side, and the solver's passes over every body walk memory in the
// order the bodies were added instead of hopping between the game's objects. Freed slots are reused.
class BodySlab {
public:
    BodySlab() = default;
    BodySlab(const BodySlab&) = delete;
    BodySlab& operator=(const BodySlab&) = delete;
    [[nodiscard]] void* Allocate();
    void Free(void* slot) noexcept;

private:
    static constexpr std::size_t SLOT =
        (sizeof(btRigidBody) + alignof(btRigidBody) - 1) & ~(alignof(btRigidBody) - 1);
    static constexpr std::size_t PER_BLOCK = 256;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::vector<void*> m_free;
    std::size_t m_used = PER_BLOCK; // slots handed out of the newest block
};

// A body in a slab, which stays alive while any of its bodies does (a body may outlive its world).
struct SlabDelete {
    std::shared_ptr<BodySlab> slab;
    void operator()(btRigidBody* body) const noexcept;
};
using SlabBody = std::unique_ptr<btRigidBody, SlabDelete>;

struct BodyState {
    SlabBody body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<Collider*> parts; // compound child order
    ObjectTag tag;
    bool registered = false; // between OnEnable and OnDisable
    bool inWorld = false;
    bool deferShape = false; // parts are being gathered; build the shape once at the end
    std::uint32_t tree = 0;  // slot of the root object: bodies of one tree are stepped together
    int depth = 0;
    int layer = 0;
    WorldPose written; // object pose after the last write-back or teleport
    btVector3 preStepVelocity{0, 0, 0};
    float dampingDt = -1.0f;                // step the damping factors were computed for
    std::vector<ConfigurableJoint*> joints; // live constraints on this body
    Corpse* corpse = nullptr;               // the dead ragdoll this body belongs to
    bool settled = false;                   // held as a static obstacle while its corpse rests
    bool onGround = false;                  // a corpse body touching static ground this step
    bool trodden = false;                   // a corpse body touched by a living body this step
};

// The bodies of one dead ragdoll, which settle and wake together.
struct Corpse {
    std::vector<Handle<RigidBody>> bodies;
    float restSeconds = 0.0f; // how long every body has been at rest on the ground
    bool settled = false;
    bool disturbed = false;  // hit or pushed this step (settled corpses wake)
    bool propped = false;    // one of its bodies lies on a living body this step
    btVector3 push{0, 0, 0}; // impulse moving bodies gave its bodies this step
};

// The world's joint constraint. With the far-limits saving on, a two-sided angular limit that the joint
// is further from than it can turn in the step gives the solver no rows that step. The solver measures
// the joint in getInfo1 and builds the rows from the limit state found there.
class JointConstraint final : public btGeneric6DofSpring2Constraint {
public:
    JointConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB,
                    const RagdollSavings& savings, const float& stepDt);
    void getInfo1(btConstraintInfo1* info) override;

private:
    const RagdollSavings& m_savings;
    const float& m_stepDt;
};

struct JointState {
    std::unique_ptr<JointConstraint> constraint;
    btTransform frameA; // in the connected body's frame, or world frame
    btTransform frameB; // in this body's frame
    bool haveFrames = false;
    bool registered = false;
    bool pending = false;      // wants a constraint it does not have yet
    RigidBody* body = nullptr; // bodies of the live constraint
    RigidBody* connected = nullptr;
};

// Pairs are skipped in the broadphase when the layer matrix says so, when either side is a trigger
// (triggers run their own tests), when both sides are static or kinematic, or within an ignore group.
// With the ragdoll savings on, pairs of two corpse bodies or of two pinned bodies are skipped as well.
class PairFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    bool corpsesIgnoreCorpses = false;
    bool pinnedIgnorePinned = false;
};

// The world's dispatcher: a pair whose shapes' own bounds are apart and that holds no contact points
// skips the narrow phase, which could find none. The broadphase keeps a pair while its padded bounds
// overlap: in a crowd of ragdolls most pairs, and most of the narrow phase's work. With workers the pairs
// are processed side by side, and the world's manifold list ends up as one pass over the pairs leaves it.
class Dispatcher final : public btCollisionDispatcher {
public:
    explicit Dispatcher(btCollisionConfiguration* configuration);
    // Threads to share the narrow phase with (null or none: the stepping thread alone).
    void SetWorkers(StepWorkers* workers) noexcept { m_workers = workers; }

    void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;
    btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override;
    void releaseManifold(btPersistentManifold* manifold) override;
    void* allocateCollisionAlgorithm(int size) override;
    void freeCollisionAlgorithm(void* pointer) override;

    // A manifold made or dropped by the `order`th change of pair `pair` while pairs run side by side.
    struct ManifoldNote {
        int pair;
        int order;
        btPersistentManifold* manifold;
        bool made;
    };
    // One worker's notes and scratch.
    struct Lane {
        std::vector<ManifoldNote> notes;
        btManifoldArray manifolds;
        int pair = 0;
        int order = 0;
    };

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    // Applies the notes to the manifold list in pair order.
    void Replay();

    btManifoldArray m_manifolds; // scratch of the stepping thread
    StepWorkers* m_workers = nullptr;
    bool m_shared = false; // pairs are being processed side by side
    std::mutex m_pools;    // Bullet's manifold and algorithm pools, while they are
    std::vector<Lane> m_lanes;
    std::vector<ManifoldNote> m_replay;
};

// Hands each island's joints to the solver with the island, as Bullet's own island callback does (islands
// batched until they hold enough constraints, the same groups in the same order), but finds an island's
// joints from a table made once per step instead of searching every joint of the world for every island:
// with dozens of ragdolls that search was a pointer chase through every joint and both its bodies, once
// per island. The batches share no moving body, so they are gathered first and then solved side by side,
// each by one solver of its own; every body ends the step as it would solved one batch after another.
class IslandSolver final : public btSimulationIslandManager::IslandCallback {
public:
    // `touchingOnly`: islands are joined by touch only, so a manifold without points may join two islands;
    // such manifolds give the solver nothing and are left out.
    void Setup(btContactSolverInfo& info, btConstraintSolver& solver, btTypedConstraint** sorted, int count,
               btIDebugDraw* drawer, btDispatcher* dispatcher, bool touchingOnly);
    void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                       int numManifolds, int islandId) override;
    // Solves the gathered batches, on the workers too when there are any.
    void Solve(StepWorkers& workers);

private:
    struct Batch {
        int firstBody = 0;
        int bodies = 0;
        int firstManifold = 0;
        int manifolds = 0;
        int firstJoint = 0;
        int joints = 0;
    };
    void FindRanges();
    void CloseBatch();
    void SolveBatch(const Batch& batch, btConstraintSolver& solver);
    // A kinematic body may be in several batches, and the solver marks the bodies it works on: such a
    // batch is solved on the calling thread once the others are done.
    [[nodiscard]] bool TouchesKinematic(const Batch& batch) const;

    btContactSolverInfo* m_info = nullptr;
    btConstraintSolver* m_solver = nullptr;
    btTypedConstraint** m_sorted = nullptr;
    int m_count = 0;
    btIDebugDraw* m_drawer = nullptr;
    btDispatcher* m_dispatcher = nullptr;
    bool m_haveRanges = false;
    bool m_touchingOnly = false;
    std::vector<int> m_first;  // by island id: index of its first joint in the sorted list, -1 for none
    std::vector<int> m_joints; // by island id: how many
    btAlignedObjectArray<btCollisionObject*> m_bodies; // of every batch, batch after batch
    btAlignedObjectArray<btPersistentManifold*> m_manifolds;
    btAlignedObjectArray<btTypedConstraint*> m_constraints;
    Batch m_open;                          // being gathered
    std::vector<Batch> m_batches;          // closed, in island order
    std::vector<int> m_order;              // batch indices, the most work first
    std::vector<unsigned char> m_deferred; // by batch: left for the calling thread
    std::vector<std::unique_ptr<btSequentialImpulseConstraintSolver>> m_helperSolvers; // one per helper
};

// Bullet joins two bodies into one island whenever their padded bounds overlap, touching or not. With
// `touchingOnly` on, only bodies that touch (a contact manifold holding points) are joined, and joints join
// as before: in a crowd the islands are the groups that really push each other, not one island of everyone
// standing near someone. A body near a moving one may then sleep; it wakes as soon as they touch.
class IslandManager final : public btSimulationIslandManager {
public:
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    bool touchingOnly = false;
};

// Bullet's world with the island building and solving above, and the threads its step shares work with.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* configuration);
    void solveConstraints(btContactSolverInfo& info) override;
    [[nodiscard]] StepWorkers& Workers() noexcept { return m_workers; }
    [[nodiscard]] IslandManager& Islands() noexcept { return m_islandBuilder; }

private:
    IslandManager m_islandBuilder;
    IslandSolver m_islands;
    StepWorkers m_workers;
};

[[nodiscard]] inline const ObjectTag* TagOf(const btCollisionObject* object) noexcept {
    return object ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
}
[[nodiscard]] inline int ClampLayer(int layer) noexcept {
    return layer >= 0 && layer < 32 ? layer : 0;
}
// Half the thinnest extent of a convex shape.
[[nodiscard]] float SmallestHalfExtent(const btCollisionShape& shape);
// Joint frame basis from a primary (x) and a secondary axis (fixing y); x and y when they are unusable.
[[nodiscard]] btMatrix3x3 JointAxes(const glm::vec3& primary, const glm::vec3& secondary);

} // namespace eng::detail

namespace eng {

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    struct TriggerPair {
        std::uint64_t key;
        Handle<Collider> a;
        Handle<Collider> b;
    };
    struct ContactPair {
        std::uint64_t key;
    };
    struct Event {
        enum class Kind : std::uint8_t { TriggerEnter, TriggerExit, Contact } kind;
        Handle<Collider> a;
        Handle<Collider> b;
        Handle<RigidBody> bodyA;
        Handle<RigidBody> bodyB;
        ContactEvent forA; // Contact only
        ContactEvent forB;
    };

    // ---- shapes (Collider.cpp) ----
    [[nodiscard]] static std::unique_ptr<btConvexInternalShape> MakeShape(const Collider& collider,
                                                                          const glm::vec3& scale);
    // World transform of a collider's shape for its object at `pose` (centre applied).
    [[nodiscard]] static btTransform ShapeTransform(const Collider& collider, const detail::WorldPose& pose);

    // ---- registry (WorldRegistry.cpp) ----
    void AttachBody(RigidBody& body);
    void DetachBody(RigidBody& body);
    void ReAddBody(RigidBody& body);
    void RebuildBodyShape(RigidBody& body);
    void ApplyBodySettings(RigidBody& body);
    void SetBodyKinematic(RigidBody& body);
    void RefreshProxy(btCollisionObject& object, int layer);
    [[nodiscard]] RigidBody* FindBodyFor(const Object& object) const;
    void AttachCollider(Collider& collider);
    void DetachCollider(Collider& collider);
    void ReattachCollider(Collider& collider);
    void ReattachCollidersUnder(Object& root);
    void RegisterJoint(ConfigurableJoint& joint);
    void UnregisterJoint(ConfigurableJoint& joint);
    bool BuildJoint(ConfigurableJoint& joint);
    void DropJoint(ConfigurableJoint& joint);
    void DropJointsOf(const RigidBody& body);
    [[nodiscard]] int Group(int layer) const noexcept;
    [[nodiscard]] int Mask(int layer) const noexcept;

    // ---- step (PhysicsWorld.cpp) ----
    void PurgeDestroyed();
    void SortBodies();
    void SyncIn(float dt);
    void SyncStatics();
    void SyncOut();
    void CheckJoints();

    // ---- corpses (WorldCorpses.cpp) ----
    // Reads this step's contacts of corpse bodies: what they rest on, and hits that wake settled ones.
    void ScanCorpseContacts();
    // Settles corpses that have rested long enough and wakes disturbed ones.
    void UpdateCorpses(float dt);
    void SetCorpseSettled(detail::Corpse& corpse, bool settled);
    // A settled body's corpse wakes now (code moved or pushed the body).
    void WakeCorpseOf(RigidBody& body);
    // Wakes whatever touches a body that leaves the world, so nothing that rested on it stays asleep or
    // settled in the air.
    void WakeTouching(const btCollisionObject& leaving);

    // ---- events (WorldEvents.cpp) ----
    [[nodiscard]] static const std::vector<Collider*>& PartsOf(const RigidBody& body);
    [[nodiscard]] static RigidBody* BodyOf(const Collider& collider);
    // The collider behind a hit on `object` (compound child `index`, -1 when none).
    [[nodiscard]] static Collider* ColliderAt(const btCollisionObject* object, int index);
    void UpdateTriggers();
    void CollectContacts();
    void Deliver();

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration configuration;
    detail::Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    detail::DynamicsWorld world;
    detail::PairFilter filter;
    btEmptyShape emptyShape;

    std::array<unsigned, 32> masks{};
    std::vector<RigidBody*> bodies; // by depth, then id (write-back order)
    bool bodiesUnsorted = false;
    std::vector<Collider*> statics;
    std::vector<Collider*> triggers;
    std::vector<ConfigurableJoint*> joints;
    std::vector<std::unique_ptr<detail::Corpse>> corpses;
    std::uint32_t nextId = 1;
    float lastDt = 0.01f;
    float stepDt = 0.01f; // of the step under way

    std::vector<TriggerPair> triggerPairs; // sorted by key
    std::vector<ContactPair> contactPairs; // sorted by key
    std::vector<Event> events;
    detail::PoseCache poses;
    std::shared_ptr<detail::BodySlab> slab = std::make_shared<detail::BodySlab>();

    std::uint64_t steps = 0;
    double lastStepSeconds = 0.0;
    double lastSimulationSeconds = 0.0;
    double simulationSeconds = 0.0;
};

} // namespace eng
