// Ragdoll savings: pinned and dead ragdolls that ignore their like, corpses that settle into static
// obstacles once at rest.
#include "engine/physics/PhysicsWorld.hpp"

#include "engine/physics/detail/WorldImpl.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

using detail::BodyState;
using detail::Corpse;

namespace {

// A contact point closer than this counts as touching.
constexpr float TOUCH_DISTANCE = 0.02f;
// A body lies on another where their contact normal is within 60 degrees of straight up.
constexpr float LIES_ON = 0.5f;
// A settled body whose object reads back this close to where it settled has not been moved by code: the
// read-back of a pose through its parents differs from the written one by a few float steps.
constexpr float POSE_NOISE_DISTANCE = 1e-4f;
constexpr float POSE_NOISE_DOT = 1.0f - 1e-6f;
// A limit sits out a step when the joint is further from it than this many steps of its current turn
// rate, and this margin in radians besides: a hit within the step can turn a light limb much faster
// (with 0.05 rad, one in 400 left-out limits was crossed during its step; with 0.2 rad, one in 2000).
constexpr float LIMIT_REACH_STEPS = 3.0f;
constexpr float LIMIT_MARGIN = 0.2f;

} // namespace

namespace detail {

JointConstraint::JointConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                 const btTransform& frameB, const RagdollSavings& savings,
                                 const float& stepDt)
    : btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_XYZ), m_savings(savings), m_stepDt(stepDt) {}

void JointConstraint::getInfo1(btConstraintInfo1* info) {
    btGeneric6DofSpring2Constraint::getInfo1(info);
    if (!m_savings.farLimits) return;
    const btVector3 spin = getRigidBodyB().getAngularVelocity() - getRigidBodyA().getAngularVelocity();
    for (int axis = 0; axis < 3; ++axis) {
        // Two-sided limits only (a locked axis is one row that always holds).
        btRotationalLimitMotor2& motor = m_angularLimits[axis];
        if (motor.m_currentLimit != 4) continue;
        const btScalar reach =
            LIMIT_REACH_STEPS * std::abs(spin.dot(m_calculatedAxis[axis])) * m_stepDt + LIMIT_MARGIN;
        // The position as the solver reads it against the range.
        if (motor.m_currentPosition - motor.m_loLimit > reach &&
            motor.m_hiLimit - motor.m_currentPosition > reach) {
            motor.m_currentLimit = 0;
            info->m_numConstraintRows -= 2;
        }
    }
}

} // namespace detail

void PhysicsWorld::SetRagdollSavings(const RagdollSavings& savings) {
    const bool filterChanged = savings.corpsesIgnoreCorpses != m_savings.corpsesIgnoreCorpses ||
                               savings.pinnedIgnorePinned != m_savings.pinnedIgnorePinned;
    m_savings = savings;
    Impl& impl = *m_impl;
    impl.filter.corpsesIgnoreCorpses = savings.corpsesIgnoreCorpses;
    impl.filter.pinnedIgnorePinned = savings.pinnedIgnorePinned;
    impl.world.Islands().touchingOnly = savings.touchIslands;
    if (!savings.settle) {
        for (const auto& corpse : impl.corpses) {
            if (corpse->settled) impl.SetCorpseSettled(*corpse, false);
            corpse->restSeconds = 0.0f;
        }
    }
    if (!filterChanged) return;
    // Existing pairs follow the new rules at once.
    for (RigidBody* body : impl.bodies) {
        BodyState& state = *body->m_state;
        if (state.inWorld && (state.tag.corpse || state.tag.pinned))
            impl.RefreshProxy(*state.body, state.layer);
    }
}

void PhysicsWorld::SetPinned(RigidBody& body, bool pinned) {
    if (!body.m_state || body.m_state->tag.pinned == pinned) return;
    BodyState& state = *body.m_state;
    state.tag.pinned = pinned;
    if (m_savings.pinnedIgnorePinned && state.inWorld) m_impl->RefreshProxy(*state.body, state.layer);
}

void PhysicsWorld::AddCorpse(std::span<RigidBody* const> bodies) {
    auto corpse = std::make_unique<Corpse>();
    for (RigidBody* body : bodies) {
        if (!body || !body->m_state || body->m_state->corpse) continue;
        BodyState& state = *body->m_state;
        state.corpse = corpse.get();
        state.tag.corpse = true;
        state.tag.pinned = false;
        corpse->bodies.emplace_back(*body);
        if ((m_savings.corpsesIgnoreCorpses || m_savings.pinnedIgnorePinned) && state.inWorld)
            m_impl->RefreshProxy(*state.body, state.layer);
    }
    if (!corpse->bodies.empty()) m_impl->corpses.push_back(std::move(corpse));
}

void PhysicsWorld::Impl::ScanCorpseContacts() {
    if (!owner.m_savings.settle || corpses.empty()) return;
    for (const auto& corpse : corpses) {
        corpse->propped = false;
        corpse->push.setZero();
        for (const Handle<RigidBody>& handle : corpse->bodies) {
            if (RigidBody* body = handle.Get()) {
                body->m_state->onGround = false;
                body->m_state->trodden = false;
            }
        }
    }
    const auto stateOf = [](const btCollisionObject* object) -> BodyState* {
        const detail::ObjectTag* tag = detail::TagOf(object);
        if (!tag || tag->kind != detail::TagKind::Body || !tag->body) return nullptr;
        return tag->body->m_state.get();
    };
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* objects[2] = {manifold->getBody0(), manifold->getBody1()};
        BodyState* states[2] = {stateOf(objects[0]), stateOf(objects[1])};
        if (!(states[0] && states[0]->corpse) && !(states[1] && states[1]->corpse)) continue;
        float closest = 1e30f;
        // The impulse this step pushed into body 0; body 1 took the opposite.
        btVector3 impulse(0, 0, 0);
        // The contact normal on body 1 points from it to body 0: up where body 0 lies on body 1.
        float highest = -1.0f;
        float lowest = 1.0f;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > TOUCH_DISTANCE) continue;
            closest = std::min(closest, point.getDistance());
            impulse += point.getAppliedImpulse() * point.m_normalWorldOnB;
            highest = std::max(highest, point.m_normalWorldOnB.y());
            lowest = std::min(lowest, point.m_normalWorldOnB.y());
        }
        if (closest > TOUCH_DISTANCE) continue;
        for (int side = 0; side < 2; ++side) {
            BodyState* self = states[side];
            if (!self || !self->corpse) continue;
            const BodyState* other = states[1 - side];
            if (!other || objects[1 - side]->isStaticObject()) {
                // Static ground, or a settled corpse when corpses may touch.
                self->onGround = true;
                continue;
            }
            if (other->corpse) {
                // Only when corpses may touch: a moving one falling on a settled one hits it.
                if (self->settled) self->corpse->push += side == 0 ? impulse : -impulse;
                continue;
            }
            // A living body: its touch does not count against rest, but a corpse lying on one would be
            // left in the air when it walks away.
            self->trodden = true;
            if ((side == 0 ? highest : -lowest) > LIES_ON) self->corpse->propped = true;
            if (self->settled) self->corpse->push += side == 0 ? impulse : -impulse;
        }
    }
}

void PhysicsWorld::Impl::UpdateCorpses(float dt) {
    const RagdollSavings& settings = owner.m_savings;
    std::erase_if(corpses, [](const std::unique_ptr<Corpse>& corpse) {
        return std::none_of(corpse->bodies.begin(), corpse->bodies.end(),
                            [](const Handle<RigidBody>& body) { return body.Get() != nullptr; });
    });
    if (!settings.settle) return;
    const float speed = settings.restSpeed * settings.restSpeed;
    const float spin = settings.restSpin * settings.restSpin;
    for (const auto& corpse : corpses) {
        if (corpse->settled) {
            // Hit hard enough to shift the whole corpse, or a body it rested on has gone. What pushes it
            // down the ground takes; feet standing on it or walking over it push little else.
            btVector3 push = corpse->push;
            push.setY(std::max(push.y(), btScalar(0)));
            if (!corpse->disturbed && !push.fuzzyZero()) {
                float mass = 0.0f;
                for (const Handle<RigidBody>& handle : corpse->bodies) {
                    if (const RigidBody* body = handle.Get()) mass += body->m_mass;
                }
                corpse->disturbed = push.length() > settings.wakeSpeed * mass;
            }
            if (corpse->disturbed) SetCorpseSettled(*corpse, false);
            continue;
        }
        // At rest: at least half the bodies and half the mass on the ground (a corpse that lies on its
        // side or with its knees drawn up may hold its hips off the ground), none lying on a living body,
        // and slow on the whole (mass-weighted, so a twitching hand does not keep a body awake). Bodies
        // the living tread on or kick are left out of the speed: they would keep a corpse in a crowd from
        // ever settling, and once settled it is an obstacle they stumble over.
        bool resting = !corpse->propped;
        std::size_t bodies = 0;
        std::size_t grounded = 0;
        float mass = 0.0f;
        float groundedMass = 0.0f;
        float still = 0.0f;
        float speedSum = 0.0f;
        float spinSum = 0.0f;
        for (const Handle<RigidBody>& handle : corpse->bodies) {
            if (!resting) break;
            const RigidBody* body = handle.Get();
            if (!body || !body->m_state->inWorld) continue;
            const BodyState& state = *body->m_state;
            if (body->m_kinematic) {
                resting = false;
                break;
            }
            ++bodies;
            grounded += state.onGround ? 1 : 0;
            mass += body->m_mass;
            groundedMass += state.onGround ? body->m_mass : 0.0f;
            if (state.trodden) continue;
            const btRigidBody& rb = *state.body;
            still += body->m_mass;
            speedSum += body->m_mass * rb.getLinearVelocity().length2();
            spinSum += body->m_mass * rb.getAngularVelocity().length2();
        }
        resting = resting && bodies > 0 && 2 * grounded >= bodies && 2.0f * groundedMass >= mass &&
                  2.0f * still >= mass && speedSum < speed * still && spinSum < spin * still;
        corpse->restSeconds = resting ? corpse->restSeconds + dt : 0.0f;
        if (corpse->restSeconds >= settings.restSeconds) SetCorpseSettled(*corpse, true);
    }
}

void PhysicsWorld::Impl::SetCorpseSettled(Corpse& corpse, bool settled) {
    corpse.settled = settled;
    corpse.disturbed = false;
    corpse.restSeconds = 0.0f;
    for (const Handle<RigidBody>& handle : corpse.bodies) {
        RigidBody* body = handle.Get();
        if (!body || body->m_state->settled == settled) continue;
        BodyState& state = *body->m_state;
        state.settled = settled;
        if (!state.registered) continue;
        btRigidBody& rb = *state.body;
        if (state.inWorld) world.removeRigidBody(&rb);
        state.inWorld = false;
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
        ApplyBodySettings(*body);
        ReAddBody(*body);
        if (!settled) rb.activate(true);
    }
}

void PhysicsWorld::Impl::WakeCorpseOf(RigidBody& body) {
    BodyState& state = *body.m_state;
    Corpse* corpse = state.corpse;
    if (!corpse || !corpse->settled) return;
    if (!body.m_linear.any && !body.m_angular.any) {
        // A world rotation read through its parents is not quite of unit length, so compare directions.
        const detail::WorldPose pose = poses.Read(body.Owner());
        const glm::vec3 moved = pose.position - state.written.position;
        const float lengths = glm::length(pose.rotation) * glm::length(state.written.rotation);
        if (glm::dot(moved, moved) < POSE_NOISE_DISTANCE * POSE_NOISE_DISTANCE &&
            std::abs(glm::dot(pose.rotation, state.written.rotation)) > POSE_NOISE_DOT * lengths) {
            // Not moved: only read back a few float steps apart. Take the reading, so it stays settled.
            state.written = pose;
            return;
        }
    }
    SetCorpseSettled(*corpse, false);
}

void PhysicsWorld::Impl::WakeTouching(const btCollisionObject& leaving) {
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0) continue;
        const btCollisionObject* other = nullptr;
        if (manifold->getBody0() == &leaving) other = manifold->getBody1();
        if (manifold->getBody1() == &leaving) other = manifold->getBody0();
        if (!other) continue;
        const detail::ObjectTag* tag = detail::TagOf(other);
        if (!tag || tag->kind != detail::TagKind::Body || !tag->body) continue;
        BodyState& state = *tag->body->m_state;
        if (state.settled && state.corpse) {
            state.corpse->disturbed = true;
        } else if (state.inWorld) {
            state.body->activate(true);
        }
    }
}

} // namespace eng
