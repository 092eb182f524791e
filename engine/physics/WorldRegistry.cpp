// How components enter and leave the Bullet world: bodies and their compound shapes, static and trigger
// colliders, joint constraints.
#include "engine/physics/detail/WorldImpl.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

using detail::BodyState;
using detail::ColliderState;
using detail::ObjectTag;
using detail::TagKind;
using detail::ToBt;
using detail::ToGlm;
using detail::WorldPose;
using Role = detail::ColliderState::Role;

namespace {

// Counts the ancestors: a root object gives 0, a grandchild of the root gives 2.
int DepthOf(const Object& object) {
    int depth = 0;
    for (const Object* parent = object.Parent(); parent; parent = parent->Parent())
        ++depth;
    return depth;
}

// Still meant to be in the world (its own OnDisable has not come yet and is not on its way).
bool ColliderWanted(const Collider& collider, const ColliderState& state) {
    return state.registered && !collider.IsDestroyed() && collider.Enabled() &&
           collider.Owner().ActiveInHierarchy();
}

// Scale is left out on purpose of the pose: colliders take it into their shape instead, in
// AttachCollider.
WorldPose ReadPose(const Object& object) {
    const Transform& transform = object.GetTransform();
    return {transform.Position(), transform.Rotation()};
}

} // namespace

namespace detail {

// The slab's blocks come from a plain byte-array new, which promises no more than this alignment,
// so a body placed at the start of a block depends on it.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= alignof(btRigidBody));

// Hands out raw storage, not a body. The slot freed last is reused first; otherwise the next slot
// of the newest block is taken, so m_used at 3 yields the address 3 * SLOT and becomes 4.
void* BodySlab::Allocate() {
    if (!m_free.empty()) {
        void* slot = m_free.back();
        m_free.pop_back();
        return slot;
    }
    if (m_used == PER_BLOCK) {
        m_blocks.push_back(std::make_unique<std::byte[]>(SLOT * PER_BLOCK));
        m_used = 0;
    }
    return m_blocks.back().get() + SLOT * m_used++;
}

// The body in the slot must already be destroyed, because the next Allocate may hand the same
// storage out again.
void BodySlab::Free(void* slot) noexcept {
    m_free.push_back(slot);
}

// The body was built by placement new in AttachBody, so its destructor is called by hand and the
// storage goes back to the slab, which therefore has to outlive the bodies.
void SlabDelete::operator()(btRigidBody* body) const noexcept {
    if (!body) return;
    body->~btRigidBody();
    slab->Free(body);
}

} // namespace detail

// One bit per layer: layer 3 gives 8. The shift is unsigned so that the highest bit causes no
// signed overflow.
int PhysicsWorld::Impl::Group(int layer) const noexcept {
    return static_cast<int>(1u << detail::ClampLayer(layer));
}

int PhysicsWorld::Impl::Mask(int layer) const noexcept {
    return static_cast<int>(masks[static_cast<std::size_t>(detail::ClampLayer(layer))]);
}

// Works on the live proxy and does not store the layer. ReAddBody filters by state.layer, so that
// has to be changed too, or the next re-add brings the old filter back.
void PhysicsWorld::Impl::RefreshProxy(btCollisionObject& object, int layer) {
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    // An object outside the world has no proxy; it gets its filter when it is added.
    if (!proxy) return;
    proxy->m_collisionFilterGroup = Group(layer);
    proxy->m_collisionFilterMask = Mask(layer);
    // Recreating the proxy drops its pairs, so a pair the new filter refuses is gone at once.
    world.refreshBroadphaseProxy(&object);
}

// Finds the nearest registered body, starting at the object itself and going up. An unregistered
// body is passed over, which is how colliders reach an outer body, or none, once DetachBody has
// cleared the flag.
RigidBody* PhysicsWorld::Impl::FindBodyFor(const Object& object) const {
    for (const Object* current = &object; current; current = current->Parent()) {
        RigidBody* body = current->GetComponent<RigidBody>();
        if (body && body->m_state && body->m_state->registered) return body;
    }
    return nullptr;
}

// ---- bodies ----

void PhysicsWorld::Impl::AttachBody(RigidBody& body) {
    if (!body.m_state) body.m_state = std::make_unique<BodyState>();
    BodyState& state = *body.m_state;
    // A second attach without a detach in between changes nothing.
    if (state.registered) return;
    if (!state.body) {
        // The Bullet body is made once and reused by later attaches. It starts with the empty
        // shape until RebuildBodyShape, and with no motion state, so poses are written to it
        // directly.
        btRigidBody::btRigidBodyConstructionInfo info(body.m_mass, nullptr, &emptyShape);
        state.body = detail::SlabBody(new (slab->Allocate()) btRigidBody(info), detail::SlabDelete{slab});
        state.body->setUserPointer(&state.tag);
    }
    // Has to be set before the colliders below are reattached, since FindBodyFor skips
    // unregistered bodies.
    state.registered = true;
    state.tag = ObjectTag{TagKind::Body, &body, nullptr, body.m_ignoreGroup, nextId++};
    state.depth = DepthOf(body.Owner());
    state.tree = body.Owner().Root().HandleId().index;
    state.layer = detail::ClampLayer(body.Owner().Layer());
    state.written = ReadPose(body.Owner());
    const btTransform pose = ToBt(state.written);
    state.body->setWorldTransform(pose);
    // The interpolation pose is separate in Bullet; a reused body would otherwise keep the one
    // from its earlier time in the world.
    state.body->setInterpolationWorldTransform(pose);
    bodies.push_back(&body);
    bodiesUnsorted = true;

    // Colliders below that were static (or part of an outer body) now belong to this one.
    state.deferShape = true;
    // While deferShape is set, RebuildBodyShape returns at once for this body, so ten colliders
    // moving in cost it one rebuild below instead of ten.
    ReattachCollidersUnder(body.Owner());
    state.deferShape = false;
    ApplyBodySettings(body);
    // Also puts the body in the world, through ReAddBody at its end.
    RebuildBodyShape(body);
}

void PhysicsWorld::Impl::DetachBody(RigidBody& body) {
    if (!body.m_state || !body.m_state->registered) return;
    BodyState& state = *body.m_state;
    // Constraints point at the Bullet body, so they go before it leaves the world. DropJoint
    // leaves a joint that is still registered, unbroken and has a target pending.
    DropJointsOf(body);
    if (state.inWorld) {
        // Done before the removal, which discards the body's contact pairs.
        WakeTouching(*state.body);
        world.removeRigidBody(state.body.get());
    }
    state.inWorld = false;
    state.registered = false;
    std::erase(bodies, &body);

    std::vector<Collider*> parts = std::move(state.parts);
    state.parts.clear();
    // The body lets go of its shape before the compound is freed and before AttachCollider
    // replaces a part's own shape, which the body may be using directly.
    state.body->setCollisionShape(&emptyShape);
    state.compound.reset();
    // Cuts all the parts loose first, including those not attached again, so that none keeps
    // pointing at this body. A later DetachCollider then finds Role::None and leaves the body
    // alone.
    for (Collider* part : parts) {
        ColliderState& partState = *part->m_state;
        partState.role = Role::None;
        partState.body = nullptr;
    }
    for (Collider* part : parts) {
        // Registered is already false here, so the part goes to an outer body or becomes static.
        if (ColliderWanted(*part, *part->m_state)) AttachCollider(*part);
    }
    // Triggers keep their collision object in the world; just their link to a body is looked up
    // again.
    for (Collider* trigger : triggers) {
        if (trigger->m_state->body == &body) trigger->m_state->body = FindBodyFor(trigger->Owner());
    }
}

// Takes the body out and puts it back with its present layer and flags. If it is unregistered, not
// simulated or destroyed, it stays out.
void PhysicsWorld::Impl::ReAddBody(RigidBody& body) {
    BodyState& state = *body.m_state;
    if (state.inWorld) world.removeRigidBody(state.body.get());
    state.inWorld = false;
    if (!state.registered || !body.m_simulated || body.IsDestroyed()) return;
    btRigidBody& rb = *state.body;
    // Bullet files a body as static or not by its flags at this moment, so ApplyBodySettings has
    // to come before this call when they change.
    world.addRigidBody(&rb, Group(state.layer), Mask(state.layer));
    // After the add, because adding can give a body the world's gravity.
    if (!body.m_useGravity) rb.setGravity(btVector3(0, 0, 0));
    state.inWorld = true;
}

// Picks one of three shapes: the empty one without parts, a lone part's own shape, or a compound.
// The body then gets its settings again and goes back into the world.
void PhysicsWorld::Impl::RebuildBodyShape(RigidBody& body) {
    BodyState& state = *body.m_state;
    if (state.deferShape || !state.registered) return;
    btCollisionShape* shape = &emptyShape;
    std::unique_ptr<btCompoundShape> compound;
    const Object& owner = body.Owner();
    // Without a compound there is nowhere to store an offset, so the part must sit on the body's
    // own object with its centre at zero.
    if (state.parts.size() == 1 && &state.parts[0]->Owner() == &owner &&
        state.parts[0]->Centre() == glm::vec3(0.0f)) {
        // The common case needs no compound (cheaper collision pairs).
        shape = state.parts[0]->m_state->shape.get();
    } else if (!state.parts.empty()) {
        // The first argument turns on the compound's bounding-box tree: four parts are searched
        // one by one, five get a tree.
        compound =
            std::make_unique<btCompoundShape>(state.parts.size() > 4, static_cast<int>(state.parts.size()));
        const WorldPose bodyPose = ReadPose(owner);
        const glm::quat toBody = glm::inverse(bodyPose.rotation);
        for (Collider* part : state.parts) {
            const btTransform partPose = ShapeTransform(*part, ReadPose(part->Owner()));
            // Brings the part from world space into the body's frame: with an unrotated body at
            // (10, 0, 0), a part at (12, 1, 0) gets the offset (2, 1, 0). The child shape stays
            // owned by its collider.
            const glm::vec3 offset = toBody * (ToGlm(partPose.getOrigin()) - bodyPose.position);
            const glm::quat rotation = toBody * ToGlm(partPose.getRotation());
            compound->addChildShape(btTransform(ToBt(rotation), ToBt(offset)), part->m_state->shape.get());
        }
        shape = compound.get();
    }
    btRigidBody& rb = *state.body;
    const bool wasInWorld = state.inWorld;
    // Out of the world during the swap, so that no cached contact pair made for the old shape
    // outlives it.
    if (wasInWorld) world.removeRigidBody(&rb);
    state.inWorld = false;
    rb.setCollisionShape(shape);
    // This assignment frees the old compound, so the body must already point at the new shape.
    state.compound = std::move(compound);
    if (!state.parts.empty()) {
        // A Bullet body has one friction and one restitution, so the first part's material stands
        // for the whole body. Without parts the previous values stay.
        const SurfaceMaterial& material = state.parts[0]->Material();
        rb.setFriction(material.friction);
        rb.setRestitution(material.bounciness);
    }
    // Inertia and the continuous collision sizes are worked out from the shape, so they follow the
    // swap.
    ApplyBodySettings(body);
    ReAddBody(body);
}

// Needs the final shape to be set already. It changes the body's flags but does not re-add it, so
// callers follow it with ReAddBody.
void PhysicsWorld::Impl::ApplyBodySettings(RigidBody& body) {
    BodyState& state = *body.m_state;
    btRigidBody& rb = *state.body;
    // A frozen axis gets factor 0 and a free one 1: freezing y alone gives (1, 0, 1).
    const auto factor = [](glm::bvec3 frozen) {
        return btVector3(frozen.x ? 0.0f : 1.0f, frozen.y ? 0.0f : 1.0f, frozen.z ? 0.0f : 1.0f);
    };
    rb.setLinearFactor(factor(body.m_freezePosition));
    rb.setAngularFactor(factor(body.m_freezeRotation));
    // Both flags are cleared first, so a body that stops being kinematic or settled does not keep
    // its old one.
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (body.m_kinematic) {
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // Zero mass makes setMassProps switch on Bullet's static flag, so the flags are written
        // after it.
        rb.setCollisionFlags(flags);
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        const btCollisionShape* shape = rb.getCollisionShape();
        if (shape == &emptyShape) {
            // No collider: the inertia of a 1 m ball of the same mass, so torques still turn it.
            const float moment = 0.1f * body.m_mass;
            // For a solid ball the moment is 2/5 * m * r * r; with r = 0.5 that is 0.1 * m, so 20
            // kg gives 2.
            inertia.setValue(moment, moment, moment);
        } else {
            shape->calculateLocalInertia(body.m_mass, inertia);
        }
        if (state.settled) {
            // A settled corpse body: a static obstacle until its corpse wakes.
            rb.setMassProps(0.0f, btVector3(0, 0, 0));
            rb.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            rb.updateInertiaTensor();
            rb.forceActivationState(ISLAND_SLEEPING);
        } else {
            rb.setMassProps(body.m_mass, inertia);
            rb.setCollisionFlags(flags);
            rb.updateInertiaTensor();
            // Forced, because the ordinary setter will not leave DISABLE_DEACTIVATION once it is
            // set.
            rb.forceActivationState(body.m_sleepingAllowed ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        }
    }
    int bodyFlags = rb.getFlags();
    bodyFlags =
        body.m_useGravity ? (bodyFlags & ~BT_DISABLE_WORLD_GRAVITY) : (bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    rb.setFlags(bodyFlags);
    // After the mass, since Bullet turns the acceleration into a force with the mass it has now.
    rb.setGravity(body.m_useGravity ? ToBt(owner.m_gravity) : btVector3(0, 0, 0));
    if (body.m_continuous && rb.getCollisionShape() != &emptyShape) {
        btVector3 low, high;
        rb.getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
        const btVector3 size = high - low;
        const float smallest = std::min({size.x(), size.y(), size.z()});
        // For bounds of 2 x 1 x 0.4 the threshold is 0.2 and the swept radius 0.16: a move longer
        // than half the thinnest side is swept with a ball that fits inside. A threshold of 0
        // below switches sweeping off.
        rb.setCcdMotionThreshold(0.5f * smallest);
        rb.setCcdSweptSphereRadius(0.4f * smallest);
    } else {
        rb.setCcdMotionThreshold(0.0f);
    }
    state.dampingDt = -1.0f;
}

// Serves a change in either direction: m_kinematic must hold the new value already. The body
// restarts at its object's pose with no velocity, and is out of the world while its flags change.
void PhysicsWorld::Impl::SetBodyKinematic(RigidBody& body) {
    BodyState& state = *body.m_state;
    btRigidBody& rb = *state.body;
    if (state.inWorld) world.removeRigidBody(&rb);
    state.inWorld = false;
    state.written = ReadPose(body.Owner());
    const btTransform pose = ToBt(state.written);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body.m_linear.Clear();
    body.m_angular.Clear();
    ApplyBodySettings(body);
    ReAddBody(body);
}

// ---- colliders ----

void PhysicsWorld::Impl::AttachCollider(Collider& collider) {
    // Expects a collider that is not attached, as it adds it to a list without looking for it
    // there. A body part gets no collision object of its own; triggers and statics do.
    ColliderState& state = *collider.m_state;
    const Object& owner = collider.Owner();
    // Shapes need positive sizes, so a mirrored scale of (-2, 1, 1) becomes (2, 1, 1).
    state.scale = glm::abs(collider.GetTransform().LossyScale());
    state.shape = MakeShape(collider, state.scale);
    state.layer = detail::ClampLayer(owner.Layer());
    state.tag = ObjectTag{TagKind::Static, nullptr, &collider, 0, nextId++};
    state.hasPrevious = false;

    if (collider.m_trigger) {
        state.role = Role::Trigger;
        state.tag.kind = TagKind::Trigger;
        // May be null. The body does not list the trigger among its parts, so the trigger adds
        // nothing to its shape.
        state.body = FindBodyFor(owner);
        // A smallest half extent of 0.5 gives 0.25.
        state.sweepDistance = 0.5f * detail::SmallestHalfExtent(*state.shape);
        triggers.push_back(&collider);
    } else if (RigidBody* body = FindBodyFor(owner)) {
        state.role = Role::BodyPart;
        state.body = body;
        body->m_state->parts.push_back(&collider);
        RebuildBodyShape(*body);
        return;
    } else {
        state.role = Role::Static;
        state.body = nullptr;
        statics.push_back(&collider);
    }

    state.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *state.object;
    object.setCollisionShape(state.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // Overlaps are still reported for a trigger, but nothing is pushed away by it.
    if (state.role == Role::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(flags);
    object.setFriction(collider.m_material.friction);
    object.setRestitution(collider.m_material.bounciness);
    object.setUserPointer(&state.tag);
    state.placed = ReadPose(owner);
    object.setWorldTransform(ShapeTransform(collider, state.placed));
    world.addCollisionObject(&object, Group(state.layer), Mask(state.layer));
}

void PhysicsWorld::Impl::DetachCollider(Collider& collider) {
    ColliderState& state = *collider.m_state;
    switch (state.role) {
    case Role::None:
        break;
    case Role::BodyPart:
        // The body is rebuilt without the part before the shape is freed below, because it uses
        // that shape directly or through its compound.
        if (RigidBody* body = state.body; body && body->m_state) {
            std::erase(body->m_state->parts, &collider);
            state.role = Role::None;
            RebuildBodyShape(*body);
        }
        break;
    case Role::Static:
    case Role::Trigger:
        if (state.object) world.removeCollisionObject(state.object.get());
        state.object.reset();
        // The role still has to name the right list here, so it is cleared after the switch.
        std::erase(state.role == Role::Static ? statics : triggers, &collider);
        break;
    }
    state.role = Role::None;
    state.body = nullptr;
    state.shape.reset();
}

void PhysicsWorld::Impl::ReattachCollider(Collider& collider) {
    ColliderState& state = *collider.m_state;
    if (!state.registered) return;
    RigidBody* target = FindBodyFor(collider.Owner());
    if (state.role == Role::Trigger) {
        state.body = target;
        return;
    }
    // A static collider with no body above it stays as it is.
    if (state.role == Role::Static && !target) return;
    // The target cannot be null here, since a body part has a body.
    if (state.role == Role::BodyPart && state.body == target) {
        // Same body. A part on a child object may sit elsewhere on it now; one on the body's own object
        // cannot (this is also what a child added under a body object looks like).
        if (&collider.Owner() != &target->Owner()) RebuildBodyShape(*target);
        return;
    }
    DetachCollider(collider);
    AttachCollider(collider);
}

void PhysicsWorld::Impl::ReattachCollidersUnder(Object& root) {
    for (Collider* collider : root.GetComponentsInChildren<Collider>()) {
        if (collider->m_state && ColliderWanted(*collider, *collider->m_state)) ReattachCollider(*collider);
    }
}

// ---- joints ----

void PhysicsWorld::Impl::RegisterJoint(ConfigurableJoint& joint) {
    if (!joint.m_state) joint.m_state = std::make_unique<detail::JointState>();
    detail::JointState& state = *joint.m_state;
    if (state.registered) return;
    state.registered = true;
    joints.push_back(&joint);
    // Stays true if BuildJoint fails because a body is not in the world yet, so the joint can be
    // tried again.
    state.pending = joint.m_target != ConfigurableJoint::Target::None && !joint.m_broken;
    if (state.pending) BuildJoint(joint);
}

void PhysicsWorld::Impl::UnregisterJoint(ConfigurableJoint& joint) {
    if (!joint.m_state || !joint.m_state->registered) return;
    DropJoint(joint);
    joint.m_state->registered = false;
    // DropJoint ran while the joint was still registered and may have set this again.
    joint.m_state->pending = false;
    std::erase(joints, &joint);
}

bool PhysicsWorld::Impl::BuildJoint(ConfigurableJoint& joint) {
    detail::JointState& state = *joint.m_state;
    if (state.constraint) return true;
    if (!state.registered || joint.m_target == ConfigurableJoint::Target::None || joint.m_broken) {
        // Nothing to wait for, unlike the returns below, which leave the joint pending until its
        // bodies are in the world.
        state.pending = false;
        return false;
    }
    RigidBody* self = joint.Owner().GetComponent<RigidBody>();
    if (!self || !self->InWorld()) return false;
    RigidBody* other = nullptr;
    if (joint.m_target == ConfigurableJoint::Target::Body) {
        other = joint.m_connected.Get();
        if (!other || other == self || !other->InWorld()) return false;
    }
    btRigidBody& bodyB = *self->m_state->body;
    // Without a connected body the joint hangs on Bullet's fixed body, and frame A is simply in
    // world space.
    btRigidBody& bodyA = other ? *other->m_state->body : btTypedConstraint::getFixedBody();
    // DropJoint keeps the frames, so a joint built again holds the original arrangement and not
    // the pose the bodies have drifted to.
    if (!state.haveFrames) {
        // From the objects: a body moved by code since the last step is not there in Bullet yet.
        const btTransform poseB = ToBt(ReadPose(self->Owner()));
        const btTransform poseA = other ? ToBt(ReadPose(other->Owner())) : btTransform::getIdentity();
        const glm::vec3 anchor = joint.GetTransform().TransformPoint(joint.m_anchor);
        const btMatrix3x3 axes = detail::JointAxes(joint.m_primaryAxis, joint.m_secondaryAxis);
        state.frameB = btTransform(axes, poseB.invXform(ToBt(anchor)));
        const btTransform frameWorld(poseB.getBasis() * axes, ToBt(anchor));
        // Both frames describe the same place and axes. With unrotated bodies B at (5, 0, 0) and A
        // at (3, 0, 0), an anchor at (5, 1, 0) is (0, 1, 0) in B and (2, 1, 0) in A.
        state.frameA = poseA.inverse() * frameWorld;
        state.haveFrames = true;
        joint.m_targetRotation = glm::normalize(ToGlm((poseA.getRotation().inverse() * poseB.getRotation())));
    }
    state.constraint = std::make_unique<detail::JointConstraint>(bodyA, bodyB, state.frameA, state.frameB,
                                                                 owner.m_savings, stepDt);
    state.body = self;
    state.connected = other;
    state.pending = false;
    // Listed on both bodies, so DropJointsOf finds the joint from either end.
    self->m_state->joints.push_back(&joint);
    if (other) other->m_state->joints.push_back(&joint);
    joint.ApplyLimits();
    joint.ApplyDrive();
    // Bullet compares impulses, not forces: 1000 N over a 0.02 s step is a threshold of 20. An
    // infinite force leaves Bullet's default.
    if (std::isfinite(joint.m_breakForce))
        state.constraint->setBreakingImpulseThreshold(joint.m_breakForce * lastDt);
    // The true stops the two joined bodies from colliding with each other.
    world.addConstraint(state.constraint.get(), true);
    bodyB.activate(true);
    if (other) bodyA.activate(true);
    return true;
}

void PhysicsWorld::Impl::DropJoint(ConfigurableJoint& joint) {
    detail::JointState& state = *joint.m_state;
    if (state.constraint) {
        // The world holds a bare pointer to the constraint, so it is taken out before it is freed.
        world.removeConstraint(state.constraint.get());
        state.constraint.reset();
        for (RigidBody* body : {state.body, state.connected}) {
            if (body && body->m_state) std::erase(body->m_state->joints, &joint);
        }
        // A sleeping body would otherwise hang where the joint had held it.
        if (state.body && state.body->InWorld()) state.body->m_state->body->activate(true);
        if (state.connected && state.connected->InWorld()) state.connected->m_state->body->activate(true);
    }
    state.body = nullptr;
    state.connected = nullptr;
    state.pending = state.registered && joint.m_target != ConfigurableJoint::Target::None && !joint.m_broken;
}

void PhysicsWorld::Impl::DropJointsOf(const RigidBody& body) {
    if (!body.m_state) return;
    // Walks a copy, because DropJoint erases from the body's own list.
    for (ConfigurableJoint* joint : std::vector<ConfigurableJoint*>(body.m_state->joints))
        DropJoint(*joint);
}

} // namespace eng
