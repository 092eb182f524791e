/*
 * Runs Bullet once per fixed step and keeps it in line with the engine's object transforms. Step
 * carries data in and back out: object poses, layer changes and pending forces go into Bullet, the
 * simulation runs, and the resulting poses are written to the objects before broken joints,
 * corpses, triggers and contacts are handled. Each body remembers the pose last exchanged, so a
 * difference at the next step means that other code moved the object. PoseCache computes world
 * poses through the parent chain, and writing them back relies on bodies being sorted parents
 * first.
 */
#include "engine/physics/PhysicsWorld.hpp"

#include "engine/core/Log.hpp"
#include "engine/physics/detail/WorldImpl.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

using detail::BodyState;
using detail::ToBt;
using detail::ToGlm;
using detail::WorldPose;

namespace {

// A kinematic body that jumps further than this in one step was placed, not moved: it gets no speed.
constexpr float KINEMATIC_TELEPORT = 2.0f;

// One NaN or infinity makes the whole sum non-finite, and opposite infinities add up to NaN, so a
// single test covers all seven numbers.
bool Finite(const WorldPose& pose) {
    const float sum = pose.position.x + pose.position.y + pose.position.z + pose.rotation.w +
                      pose.rotation.x + pose.rotation.y + pose.rotation.z;
    return std::isfinite(sum);
}

// Bullet damps by (1 - c)^dt; this gives the 1 / (1 + drag * dt) per step that drag promises.
float DampingFor(float drag, float dt) {
    // Written as a negated test so that a NaN drag also gives no damping.
    if (!(drag > 0.0f)) return 0.0f;
    // With drag 1 and dt 0.02 this gives 1 - 1.02^-50, about 0.628; Bullet then keeps 0.372^0.02,
    // about 0.980 of the speed per step, which is 1 / 1.02.
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

} // namespace

// ---- detail helpers ----

namespace detail {

bool PoseMoved(const WorldPose& a, const WorldPose& b) noexcept {
    // Poses written back by the world read back bit for bit, so a tiny tolerance only absorbs noise. A
    // rotation read through parents is a product of rotations and may be a little off unit length, so the
    // turn between the two is measured against their lengths (a pose always equals itself).
    const glm::vec3 d = a.position - b.position;
    if (glm::dot(d, d) > 1e-12f) return true;
    const float lengths = std::sqrt(glm::dot(a.rotation, a.rotation) * glm::dot(b.rotation, b.rotation));
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle, so turns up to roughly a twentieth of a degree pass
    // as unmoved.
    return std::abs(glm::dot(a.rotation, b.rotation)) < (1.0f - 1e-7f) * lengths;
}

// Returns a frame already checked in this pass at once; otherwise it goes up the parents first.
// That order matters: a rebuilt frame gets a new serial, its children see that their stored parent
// serial differs, and so a change to one ancestor reaches the whole branch.
PoseCache::Frame& PoseCache::FrameOf(const Object& object) {
    const std::size_t index = object.HandleId().index;
    if (index < m_frames.size() && m_frames[index].checked == m_pass) return m_frames[index];
    if (index >= m_frames.size()) m_frames.resize(index + 1);
    // No resize after the parent's: both references stay valid.
    const Object* parent = object.Parent();
    const Frame* above = parent ? &FrameOf(*parent) : nullptr;
    const std::uint64_t aboveSerial = above ? above->serial : 0;
    const Transform& transform = object.GetTransform();
    Frame& frame = m_frames[index];
    frame.checked = m_pass;
    // The object is compared too, in case the slot belonged to another object before. Serial 0
    // marks a frame that was never built.
    if (frame.serial != 0 && frame.object == object.HandleId() && frame.version == transform.Version() &&
        frame.parentSerial == aboveSerial)
        return frame;
    // The same products, in the same order, as the transform's own world matrix and rotation.
    frame.toWorld = transform.LocalMatrix();
    frame.rotation = transform.LocalRotation();
    if (above) {
        frame.toWorld = above->toWorld * frame.toWorld;
        frame.rotation = above->rotation * frame.rotation;
    }
    frame.object = object.HandleId();
    frame.version = transform.Version();
    frame.serial = ++m_serial;
    frame.parentSerial = aboveSerial;
    // The old inverse belongs to the old matrix; Write computes a new one only when it needs it.
    frame.haveToLocal = false;
    return frame;
}

WorldPose PoseCache::Read(const Object& object) {
    const Transform& transform = object.GetTransform();
    const Object* parent = object.Parent();
    if (!parent) return {transform.LocalPosition(), transform.LocalRotation()};
    const Frame& above = FrameOf(*parent);
    return {glm::vec3(above.toWorld * glm::vec4(transform.LocalPosition(), 1.0f)),
            above.rotation * transform.LocalRotation()};
}

// Converts a world pose into the parent's space and stores it as the local pose. The parent has to
// hold its final pose by then, or a later change to it would carry this object along.
void PoseCache::Write(Object& object, const WorldPose& pose) {
    Transform& transform = object.GetTransform();
    const std::size_t index = object.HandleId().index;
    if (index < m_frames.size()) m_frames[index].checked = 0; // its own frame is stale now
    const Object* parent = object.Parent();
    if (!parent) {
        transform.SetLocalPositionAndRotation(pose.position, pose.rotation);
        return;
    }
    Frame& above = FrameOf(*parent);
    if (!above.haveToLocal) {
        // As the transform's own world-to-local: a zero scale on the way undoes rotation and position only.
        if (std::abs(glm::determinant(above.toWorld)) > 1e-12f) {
            above.toLocal = glm::inverse(above.toWorld);
        } else {
            const glm::vec3 origin(above.toWorld[3]);
            above.toLocal = glm::translate(glm::mat4_cast(glm::inverse(above.rotation)), -origin);
        }
        above.toLocalRotation = glm::inverse(above.rotation);
        above.haveToLocal = true;
    }
    transform.SetLocalPositionAndRotation(glm::vec3(above.toLocal * glm::vec4(pose.position, 1.0f)),
                                          above.toLocalRotation * pose.rotation);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    if (!(proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask)) return false;
    if (!(proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask)) return false;
    const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const auto* tagA = static_cast<const ObjectTag*>(a->getUserPointer());
    const auto* tagB = static_cast<const ObjectTag*>(b->getUserPointer());
    if (!tagA || !tagB) return true;
    if (tagA->kind == TagKind::Trigger || tagB->kind == TagKind::Trigger) return false;
    if (corpsesIgnoreCorpses && tagA->corpse && tagB->corpse) return false;
    if (pinnedIgnorePinned && tagA->pinned && tagB->pinned) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    // Group 0 means no group. Two bodies in group 3 ignore each other, while 3 against 4, or 0
    // against 0, may collide.
    return tagA->ignoreGroup == 0 || tagA->ignoreGroup != tagB->ignoreGroup;
}

float SmallestHalfExtent(const btCollisionShape& shape) {
    btVector3 low, high;
    shape.getAabb(btTransform::getIdentity(), low, high);
    const btVector3 half = (high - low) * 0.5f;
    return std::max(1e-4f, std::min({half.x(), half.y(), half.z()}));
}

btMatrix3x3 JointAxes(const glm::vec3& primary, const glm::vec3& secondary) {
    glm::vec3 x = primary;
    glm::vec3 y = secondary;
    glm::vec3 z = glm::cross(x, y);
    // The cross product is zero when the axes are parallel or either is zero, which would break
    // the normalising below; the negated tests let NaN take the default axes too.
    if (!(glm::dot(x, x) > 1e-12f) || !(glm::dot(z, z) > 1e-12f)) {
        x = {1, 0, 0};
        y = {0, 1, 0};
        z = {0, 0, 1};
    }
    x = glm::normalize(x);
    // The primary axis keeps its direction and the secondary is bent to a right angle: (1,0,0)
    // with (1,1,0) gives z (0,0,1) and y (0,1,0).
    z = glm::normalize(glm::cross(x, y));
    y = glm::cross(z, x);
    // Bullet takes the numbers row by row, so the three axes end up as columns.
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

} // namespace detail

// ---- world ----

PhysicsWorld::Impl::Impl(PhysicsWorld& world_)
    : owner(world_), dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
    masks.fill(~0u);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Static and sleeping objects keep their bounds; the world updates moved ones itself.
    world.setForceUpdateAllAabbs(false);
    dispatcher.SetWorkers(&world.Workers());
}

PhysicsWorld::Impl::~Impl() {
    // Components normally leave before the engine drops its services; whatever is left goes now, so
    // Bullet never holds an object that is freed before it.
    for (ConfigurableJoint* joint : std::vector<ConfigurableJoint*>(joints))
        UnregisterJoint(*joint);
    // Backwards, because each removal shrinks the array. Joints go first, as their constraints
    // refer to these bodies.
    for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
        world.removeCollisionObject(world.getCollisionObjectArray()[i]);
}

PhysicsWorld::PhysicsWorld(Engine& engine) : m_engine(&engine), m_impl(std::make_unique<Impl>(*this)) {
    SetGravity(m_gravity);
    SetSolver(m_solver);
    m_system = engine.AddSystem(Phase::PhysicsStep, "physics.step", [this] { Step(Time::FixedDeltaTime()); });
}

// The registered step holds a pointer to this world, so it must go before the world does.
PhysicsWorld::~PhysicsWorld() {
    m_engine->RemoveSystem(m_system);
}

PhysicsWorld& PhysicsWorld::Get() {
    return Engine::Current()->Service<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Find() noexcept {
    Engine* engine = Engine::Current();
    return engine ? engine->FindService<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) return;
    m_gravity = gravity;
    m_impl->world.setGravity(ToBt(gravity));
    // Each Bullet body has its own gravity value, so the bodies that use gravity are updated one
    // by one. A vector with a NaN or infinite part was refused above.
    for (RigidBody* body : m_impl->bodies) {
        if (body->m_useGravity) body->m_state->body->setGravity(ToBt(gravity));
    }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    if (LayersCollide(a, b) == collide) return;
    auto& masks = m_impl->masks;
    // The matrix is kept symmetric: for layers 2 and 5, bit 5 of row 2 and bit 2 of row 5 change
    // together.
    const auto set = [&](int row, int column) {
        if (collide) {
            masks[static_cast<std::size_t>(row)] |= 1u << column;
        } else {
            masks[static_cast<std::size_t>(row)] &= ~(1u << column);
        }
    };
    set(a, b);
    set(b, a);
    // Every object on either layer takes the new mask (and loses pairs it no longer allows).
    btCollisionObjectArray& objects = m_impl->world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* object = objects[i];
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!proxy) continue;
        // The group has a single bit for the layer, so counting trailing zeros gives it back: 0x20
        // is layer 5. The cast to unsigned keeps layer 31, the sign bit, usable.
        const unsigned group = static_cast<unsigned>(proxy->m_collisionFilterGroup);
        if (group & ((1u << a) | (1u << b))) {
            const int layer = std::countr_zero(group);
            m_impl->RefreshProxy(*object, layer);
        }
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const noexcept {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (m_impl->masks[static_cast<std::size_t>(a)] >> b) & 1u;
}

void PhysicsWorld::ResetLayerCollisions() {
    for (int a = 0; a < 32; ++a) {
        for (int b = a; b < 32; ++b)
            SetLayerCollision(a, b, true);
    }
}

void PhysicsWorld::SetSolver(const SolverSettings& settings) {
    m_solver = settings;
    m_solver.iterations = std::max(1, settings.iterations);
    btContactSolverInfo& info = m_impl->world.getSolverInfo();
    info.m_numIterations = m_solver.iterations;
    info.m_splitImpulse = m_solver.splitImpulse ? 1 : 0;
    int mode = info.m_solverMode;
    const auto flag = [&mode](int bit, bool on) { mode = on ? (mode | bit) : (mode & ~bit); };
    flag(SOLVER_USE_WARMSTARTING, m_solver.warmStarting);
    flag(SOLVER_ENABLE_FRICTION_DIRECTION_CACHING, m_solver.frictionDirectionCaching);
    info.m_solverMode = mode;
}

int PhysicsWorld::WorkerThreads() const noexcept {
    return m_impl->world.Workers().Helpers();
}

void PhysicsWorld::SetWorkerThreads(int threads) {
    m_impl->world.Workers().Resize(std::max(0, threads));
}

PhysicsStats PhysicsWorld::Stats() const {
    PhysicsStats stats;
    stats.bodies = static_cast<int>(m_impl->bodies.size());
    for (const RigidBody* body : m_impl->bodies) {
        if (body->m_state->inWorld && body->m_state->body->isActive()) ++stats.awakeBodies;
        if (body->m_state->settled) ++stats.settledBodies;
    }
    stats.staticColliders = static_cast<int>(m_impl->statics.size());
    stats.triggers = static_cast<int>(m_impl->triggers.size());
    for (const ConfigurableJoint* joint : m_impl->joints) {
        if (joint->IsActive()) ++stats.joints;
    }
    stats.contactManifolds = m_impl->dispatcher.getNumManifolds();
    stats.steps = m_impl->steps;
    stats.lastStepSeconds = m_impl->lastStepSeconds;
    stats.lastSimulationSeconds = m_impl->lastSimulationSeconds;
    stats.simulationSeconds = m_impl->simulationSeconds;
    return stats;
}

// Brings Bullet up to date with moved objects without simulating, so queries between steps see the
// current poses. The exchanged pose is stored as well, so the next step does not take the same
// move for a new one.
void PhysicsWorld::SyncTransforms() {
    m_impl->PurgeDestroyed();
    m_impl->poses.Reset();
    for (RigidBody* body : m_impl->bodies) {
        BodyState& state = *body->m_state;
        if (!state.inWorld) continue;
        const WorldPose pose = m_impl->poses.Read(body->Owner());
        if (!detail::PoseMoved(pose, state.written)) continue;
        const btTransform transform = ToBt(pose);
        state.body->setWorldTransform(transform);
        // Setting the interpolation transform too makes this a placement, so that no speed is
        // derived from the jump.
        state.body->setInterpolationWorldTransform(transform);
        // Without this, queries would still look for the body within its old bounds.
        m_impl->world.updateSingleAabb(state.body.get());
        state.written = pose;
    }
    m_impl->SyncStatics();
    for (Collider* trigger : m_impl->triggers) {
        detail::ColliderState& state = *trigger->m_state;
        const WorldPose pose = m_impl->poses.Read(trigger->Owner());
        if (!detail::PoseMoved(pose, state.placed)) continue;
        state.object->setWorldTransform(Impl::ShapeTransform(*trigger, pose));
        m_impl->world.updateSingleAabb(state.object.get());
        state.placed = pose;
    }
    m_impl->poses.Reset();
}

// Order matters: joints are built and poses read before the simulation, and Deliver runs last,
// when the objects already stand at their new poses. A dt that is zero, negative, infinite or NaN
// does nothing.
void PhysicsWorld::Step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    const auto start = std::chrono::steady_clock::now();
    Impl& impl = *m_impl;
    impl.PurgeDestroyed();
    impl.SortBodies();
    for (ConfigurableJoint* joint : impl.joints) {
        if (joint->m_state->pending) impl.BuildJoint(*joint);
    }
    impl.SyncIn(dt);
    impl.SyncStatics();
    impl.stepDt = dt;
    const auto simulationStart = std::chrono::steady_clock::now();
    // With no sub-steps allowed, Bullet makes one step of exactly dt instead of cutting time into
    // fixed slices and keeping the rest.
    impl.world.stepSimulation(dt, 0, dt);
    impl.lastSimulationSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - simulationStart).count();
    impl.simulationSeconds += impl.lastSimulationSeconds;
    impl.lastDt = dt;
    ++impl.steps;
    impl.SyncOut();
    impl.CheckJoints();
    impl.ScanCorpseContacts();
    impl.UpdateCorpses(dt);
    impl.UpdateTriggers();
    impl.CollectContacts();
    impl.Deliver();
    impl.lastStepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- step parts ----

void PhysicsWorld::Impl::PurgeDestroyed() {
    // Destroyed components stay registered until their OnDisable in the destruction phase; they must
    // not take part in steps before that.
    const auto destroyed = [](const Component* component) { return component->IsDestroyed(); };
    // Runs detach for the destroyed entries only. It goes through a copy because detaching takes
    // entries out of the list itself, and the first test spares that copy when nothing was
    // destroyed.
    const auto purge = [&](auto& list, auto&& detach) {
        if (std::none_of(list.begin(), list.end(), destroyed)) return;
        for (auto* component : std::vector(list)) {
            if (component->IsDestroyed()) detach(*component);
        }
    };
    purge(bodies, [this](RigidBody& body) { DetachBody(body); });
    const auto detachCollider = [this](Collider& collider) { DetachCollider(collider); };
    purge(statics, detachCollider);
    purge(triggers, detachCollider);
    for (RigidBody* body : bodies)
        purge(body->m_state->parts, detachCollider);
    purge(joints, [this](ConfigurableJoint& joint) { UnregisterJoint(joint); });
}

void PhysicsWorld::Impl::SortBodies() {
    if (!bodiesUnsorted) return;
    bodiesUnsorted = false;
    // Tree by tree (a tree's bodies sit together in memory), parents before children within a tree.
    std::stable_sort(bodies.begin(), bodies.end(), [](const RigidBody* a, const RigidBody* b) {
        const BodyState& x = *a->m_state;
        const BodyState& y = *b->m_state;
        // SyncOut relies on this order. The id as the last key settles ties the same way each
        // time.
        if (x.tree != y.tree) return x.tree < y.tree;
        if (x.depth != y.depth) return x.depth < y.depth;
        return x.tag.id < y.tag.id;
    });
}

void PhysicsWorld::Impl::SyncIn(float dt) {
    poses.Reset();
    for (RigidBody* body : bodies) {
        BodyState& state = *body->m_state;
        if (!state.inWorld) continue;
        btRigidBody& rb = *state.body;
        Object& object = body->Owner();
        const int layer = detail::ClampLayer(object.Layer());
        if (layer != state.layer) {
            state.layer = layer;
            RefreshProxy(rb, layer);
        }
        const WorldPose pose = poses.Read(object);
        if (state.settled) {
            // Code that pushes or moves a settled corpse wakes it; otherwise there is nothing to do.
            if (!body->m_linear.any && !body->m_angular.any && !detail::PoseMoved(pose, state.written))
                continue;
            WakeCorpseOf(*body);
        }
        if (body->m_kinematic) {
            const btTransform transform = ToBt(pose);
            const glm::vec3 moved = pose.position - state.written.position;
            // Only the world transform is moved, and Bullet derives the speed from its distance to
            // the interpolation transform. A jump of 3 m is 9 against the limit of 4, so both are
            // set and the speed becomes zero.
            rb.setWorldTransform(transform);
            if (glm::dot(moved, moved) > KINEMATIC_TELEPORT * KINEMATIC_TELEPORT)
                rb.setInterpolationWorldTransform(transform);
            state.written = pose;
            // Forces do not move a kinematic body; they are cleared so that they do not pile up
            // and act if it turns dynamic later.
            body->m_linear.Clear();
            body->m_angular.Clear();
            continue;
        }
        if (detail::PoseMoved(pose, state.written)) {
            const btTransform transform = ToBt(pose);
            rb.setWorldTransform(transform);
            rb.setInterpolationWorldTransform(transform);
            // The world inertia depends on the rotation and is used for torques further down, so
            // it has to follow the new pose now.
            rb.updateInertiaTensor();
            rb.activate(true);
            state.written = pose;
        }
        // The damping factor depends on dt, so it is worked out again only when dt differs from
        // the one last used.
        if (state.dampingDt != dt) {
            rb.setDamping(DampingFor(body->m_drag, dt), DampingFor(body->m_angularDrag, dt));
            state.dampingDt = dt;
        }
        if (body->m_linear.any || body->m_angular.any) {
            const RigidBody::Pending& linear = body->m_linear;
            const RigidBody::Pending& angular = body->m_angular;
            const float inverseMass = rb.getInvMass();
            // A 10 N force on 2 kg over 0.02 s adds 10 * 0.5 * 0.02 = 0.1 m/s, while an impulse of
            // 10 adds 5 m/s whatever dt is.
            const glm::vec3 dv = (linear.force * inverseMass + linear.acceleration) * dt +
                                 linear.impulse * inverseMass + linear.velocityChange;
            btVector3 dw = ToBt(angular.acceleration * dt + angular.velocityChange);
            if (angular.force != glm::vec3(0.0f) || angular.impulse != glm::vec3(0.0f))
                dw += rb.getInvInertiaTensorWorld() * ToBt(angular.force * dt + angular.impulse);
            // The factors are per-axis multipliers, so an axis with factor 0 gets no push.
            rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(dv) * rb.getLinearFactor());
            rb.setAngularVelocity(rb.getAngularVelocity() + dw * rb.getAngularFactor());
            rb.activate(true);
            body->m_linear.Clear();
            body->m_angular.Clear();
        }
        // Includes the pushes above, but not yet gravity or contacts of this step.
        state.preStepVelocity = rb.getLinearVelocity();
    }
}

void PhysicsWorld::Impl::SyncStatics() {
    poses.Reset();
    for (Collider* collider : statics) {
        detail::ColliderState& state = *collider->m_state;
        btCollisionObject& object = *state.object;
        const int layer = detail::ClampLayer(collider->Owner().Layer());
        if (layer != state.layer) {
            state.layer = layer;
            RefreshProxy(object, layer);
        }
        const WorldPose pose = poses.Read(collider->Owner());
        if (!detail::PoseMoved(pose, state.placed)) continue;
        object.setWorldTransform(ShapeTransform(*collider, pose));
        world.updateSingleAabb(&object);
        state.placed = pose;
    }
}

void PhysicsWorld::Impl::SyncOut() {
    // Parents before children, so a body under another body ends at its own pose.
    poses.Reset();
    for (RigidBody* body : bodies) {
        BodyState& state = *body->m_state;
        if (!state.inWorld || body->m_kinematic || state.settled) continue;
        btRigidBody& rb = *state.body;
        const btTransform& transform = rb.getWorldTransform();
        const WorldPose pose{ToGlm(transform.getOrigin()), ToGlm(transform.getRotation())};
        if (!Finite(pose)) {
            // A blown-up body (extreme forces or a degenerate joint) goes back where it was, at rest.
            Log(LogLevel::Warning, "physics", "body " + body->Owner().Name() + " blew up; reset");
            // Neither the object nor the written pose was touched by the bad step, so both still
            // hold the last good pose to return to.
            const btTransform last = ToBt(state.written);
            rb.setWorldTransform(last);
            rb.setInterpolationWorldTransform(last);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        Object& object = body->Owner();
        poses.Write(object, pose);
        // What the object reads back now is what the next step compares against.
        state.written = poses.Read(object);
    }
    // Receivers called later in the step may move objects, so cached frames must not be kept.
    poses.Reset();
}

// Bullet switches a constraint off when its impulse passes the breaking limit, and that is how a
// break is noticed here. DropJoint must leave the joint list itself unchanged, because the loop is
// still walking it.
void PhysicsWorld::Impl::CheckJoints() {
    for (ConfigurableJoint* joint : joints) {
        detail::JointState& state = *joint->m_state;
        if (state.constraint && !state.constraint->isEnabled()) {
            joint->m_broken = true;
            DropJoint(*joint);
        }
    }
}

} // namespace eng
