// Trigger overlaps (discrete test at the new pose plus a sweep from the previous one) and new contacts,
// turned into receiver calls once the step is done.
#include "engine/core/Log.hpp"
#include "engine/physics/PhysicsReceivers.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

#include <algorithm>
#include <exception>
#include <string>

namespace eng {

using detail::ObjectTag;
using detail::TagKind;
using detail::ToGlm;
using detail::WorldPose;
using Role = detail::ColliderState::Role;

namespace {

// Contact points closer than this count as touching.
constexpr float TOUCH_DISTANCE = 0.005f;
// A trigger that jumps further than this in one step was placed (a pooled arrow reused), not moved:
// it is not swept across everything in between.
constexpr float MAX_SWEEP = 5.0f;

// The smaller id goes into the high half, so the argument order doesn't matter: (7, 3) and (3, 7)
// both give 3 << 32 | 7. Sorting by key therefore sorts by the smaller id first, then by the
// larger.
std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) noexcept {
    if (a > b) std::swap(a, b);
    // The widening has to come before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    return (std::uint64_t(a) << 32) | b;
}

// What a trigger may report: layers that collide with it, nothing of its own body or object.
class TriggerFilter {
public:
    // The layer's mask is looked up once here, while the trigger is held by reference, so a filter
    // is meant to live no longer than one trigger's turn in UpdateTriggers.
    TriggerFilter(const PhysicsWorld::Impl& impl, const Collider& trigger, const RigidBody* body, int layer)
        : m_trigger(trigger), m_body(body), m_mask(impl.Mask(layer)) {}

    // Runs on broadphase candidates, before any shape is tested. An object without a tag is
    // refused, since no collider could be named for it.
    [[nodiscard]] bool Accepts(const btBroadphaseProxy* proxy) const {
        if (!(proxy->m_collisionFilterGroup & m_mask)) return false;
        const ObjectTag* tag = detail::TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!tag) return false;
        // A body's object stands for all its parts, so only the body can be compared here. Which
        // part was met is settled later, in Add, from the child index.
        if (tag->kind == TagKind::Body) return !m_body || tag->body != m_body;
        const Collider* other = tag->collider;
        if (!other || other == &m_trigger || &other->Owner() == &m_trigger.Owner()) return false;
        return !m_body || PhysicsWorld::Impl::BodyOf(*other) != m_body;
    }

    // Turns a hit object and child index into a collider. One overlap can give several contact
    // points and the sweep can meet the same collider again, so repeats are dropped; the order of
    // first discovery is kept.
    void Add(const btCollisionObject* object, int index) {
        Collider* other = PhysicsWorld::Impl::ColliderAt(object, index);
        if (!other || other == &m_trigger) return;
        if (std::find(found.begin(), found.end(), other) == found.end()) found.push_back(other);
    }

    // Filled by both the overlap test and the sweep of one trigger, which is why they share a
    // filter: a collider met by both is listed once.
    std::vector<Collider*> found;

private:
    const Collider& m_trigger;
    const RigidBody* m_body;
    int m_mask;
};

// Feeds the filter from contactTest, which reports contact points rather than colliders.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(TriggerFilter& filter, const btCollisionObject& self) : filter(filter), self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int /*part0*/,
                             int index0, const btCollisionObjectWrapper* wrap1, int /*part1*/,
                             int index1) override {
        // Only real penetration counts. Points at exactly zero or at a positive distance are near
        // misses.
        if (point.getDistance() >= 0.0f) return 0.0f;
        // Bullet may pass the two objects in either order, so the other one is found by
        // elimination, and its index must come from the same side.
        if (wrap0->getCollisionObject() == &self) {
            filter.Add(wrap1->getCollisionObject(), index1);
        } else {
            filter.Add(wrap0->getCollisionObject(), index0);
        }
        return 0.0f;
    }
    TriggerFilter& filter;
    const btCollisionObject& self;
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    explicit SweepCallback(TriggerFilter& filter) : filter(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool /*normalInWorldSpace*/) override {
        // For a compound shape Bullet passes the child number in the triangle index. A plain shape
        // has no shape info, and -1 makes ColliderAt fall back to the first part.
        const int index = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        filter.Add(result.m_hitCollisionObject, index);
        // Keep the fraction at 1 so every body along the way is reported, not just the first.
        return m_closestHitFraction;
    }
    TriggerFilter& filter;
};

// Calls the receivers of one object in two passes: handles to all of them are gathered first, then
// each is resolved just before its call. A receiver may remove or switch off components, and
// walking the live list while that happens would break the walk.
template <class Receiver, class Call> void CallReceivers(Object* object, const Call& call) {
    if (!object) return;
    std::vector<Handle<Component>> receivers;
    for (Receiver* receiver : object->GetComponents<Receiver>()) {
        if (auto* component = dynamic_cast<Component*>(receiver)) receivers.emplace_back(component);
    }
    for (const Handle<Component>& handle : receivers) {
        // Resolved this late so that a component removed or disabled by an earlier receiver is
        // skipped.
        Component* component = handle.Get();
        if (!component || !component->IsActiveAndEnabled()) continue;
        auto* receiver = dynamic_cast<Receiver*>(component);
        if (!receiver) continue;
        try {
            // A false result means the event no longer holds, so the object's remaining receivers
            // are left out. An exception only costs the receiver that threw it: it is logged and
            // the loop goes on.
            if (!call(*receiver)) return;
        } catch (const std::exception& error) {
            Log(LogLevel::Error, "physics", std::string("receiver threw: ") + error.what());
        } catch (...) {
            Log(LogLevel::Error, "physics", "receiver threw");
        }
    }
}

// Callbacks only pass between colliders that are still switched on: one turned off by an earlier
// callback of the same step hears and causes nothing more (and gets no exit).
bool Live(const Collider* collider) {
    return collider && collider->IsActiveAndEnabled();
}

// The objects that hear about a collider: its own and, if different, its body's.
std::vector<Handle<Object>> AudienceOf(Collider& collider, RigidBody* body) {
    // Handles rather than pointers, because the calls made on the first object may destroy the
    // second.
    std::vector<Handle<Object>> audience{Handle<Object>(collider.Owner())};
    if (body && &body->Owner() != &collider.Owner()) audience.emplace_back(body->Owner());
    return audience;
}

} // namespace

const std::vector<Collider*>& PhysicsWorld::Impl::PartsOf(const RigidBody& body) {
    return body.m_state->parts;
}

// A collider without state counts as having no body.
RigidBody* PhysicsWorld::Impl::BodyOf(const Collider& collider) {
    return collider.m_state ? collider.m_state->body : nullptr;
}

// Finds the collider behind a Bullet object. An object tagged with a collider ignores the index.
// For a body the index picks a part, so the parts must stay in the order of the compound's
// children. With three parts, index 2 gives the third, while -1 or 5 gives the first; a body
// without parts gives null.
Collider* PhysicsWorld::Impl::ColliderAt(const btCollisionObject* object, int index) {
    const ObjectTag* tag = detail::TagOf(object);
    if (!tag) return nullptr;
    if (tag->kind != TagKind::Body) return tag->collider;
    const std::vector<Collider*>& parts = tag->body->m_state->parts;
    if (parts.empty()) return nullptr;
    if (index >= 0 && static_cast<std::size_t>(index) < parts.size())
        return parts[static_cast<std::size_t>(index)];
    return parts.front();
}

// Brings each trigger's layer and pose up to date, gathers what it overlaps or passed through,
// then compares the sorted pairs with those of the previous step to queue enter and exit events.
// Nothing is called from here; Deliver does that.
void PhysicsWorld::Impl::UpdateTriggers() {
    std::vector<TriggerPair> current;
    poses.Reset();
    for (Collider* trigger : triggers) {
        detail::ColliderState& state = *trigger->m_state;
        // A trigger skipped here adds no pairs of its own, so its old ones end as exits below
        // unless the other side still reports them.
        if (state.role != Role::Trigger || !state.object) continue;
        btCollisionObject& object = *state.object;
        const int layer = detail::ClampLayer(trigger->Owner().Layer());
        if (layer != state.layer) {
            state.layer = layer;
            RefreshProxy(object, layer);
        }
        const WorldPose pose = poses.Read(trigger->Owner());
        // The box is updated straight after the transform because other triggers' tests find this
        // object through the broadphase by its box. An unmoved trigger skips both.
        if (detail::PoseMoved(pose, state.placed)) {
            object.setWorldTransform(ShapeTransform(*trigger, pose));
            world.updateSingleAabb(&object);
            state.placed = pose;
        }
        const btTransform now = object.getWorldTransform();

        TriggerFilter filter(*this, *trigger, state.body, layer);
        OverlapCallback overlaps(filter, object);
        world.contactTest(&object, overlaps);
        // Only the distance between origins counts, so turning on the spot never sweeps. With a
        // sweepDistance of 0.5, a move of 2 is swept, while one of 0.3 is left to the overlap test
        // and one of 6 is taken as a placement.
        const float moved = (now.getOrigin() - state.previous.getOrigin()).length();
        if (state.hasPrevious && moved > state.sweepDistance && moved < MAX_SWEEP) {
            SweepCallback sweep(filter);
            // The cast needs a convex shape, so a trigger with any other kind must have a
            // sweepDistance that keeps it out of this branch.
            world.convexSweepTest(static_cast<const btConvexShape*>(state.shape.get()), state.previous, now,
                                  sweep);
        }
        // Set after the sweep, which still needs the old pose, and also when no sweep ran, so that
        // a placed trigger starts its next sweep from its new position.
        state.previous = now;
        state.hasPrevious = true;
        for (Collider* other : filter.found) {
            current.push_back({PairKey(state.tag.id, other->m_state->tag.id), Handle<Collider>(trigger),
                               Handle<Collider>(other)});
        }
    }
    poses.Reset();

    // Two triggers that overlap each other report the same pair twice, once from each side.
    // Sorting brings the copies together, and being stable it keeps the one found first. The merge
    // below needs the order too.
    std::stable_sort(current.begin(), current.end(),
                     [](const TriggerPair& a, const TriggerPair& b) { return a.key < b.key; });
    current.erase(std::unique(current.begin(), current.end(),
                              [](const TriggerPair& a, const TriggerPair& b) { return a.key == b.key; }),
                  current.end());

    // Merge against the previous step: new keys enter, missing keys exit.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < current.size() || j < triggerPairs.size()) {
        // Both lists are sorted, so the smaller key is the one missing from the other list.
        // Previous keys 10, 20 against current 10, 30: 10 matches and gives nothing, 20 exits, 30
        // enters. The end checks come first so that neither list is read past its end.
        if (j == triggerPairs.size() || (i < current.size() && current[i].key < triggerPairs[j].key)) {
            events.push_back({Event::Kind::TriggerEnter, current[i].a, current[i].b, {}, {}, {}, {}});
            ++i;
        } else if (i == current.size() || triggerPairs[j].key < current[i].key) {
            // The handles come from the previous step's pair, as the current list has no entry for
            // it.
            events.push_back(
                {Event::Kind::TriggerExit, triggerPairs[j].a, triggerPairs[j].b, {}, {}, {}, {}});
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    triggerPairs = std::move(current);
}

// Reduces each manifold to its nearest touching point and each pair of objects to one touch, then
// queues an event for pairs that weren't touching in the previous step. Pairs that part are simply
// forgotten; contacts have no exit event.
void PhysicsWorld::Impl::CollectContacts() {
    // Refers to manifold and point by index, which holds only while the dispatcher's list stays
    // unchanged, as it does within this function.
    struct Touch {
        std::uint64_t key;
        int manifold;
        int point;
    };
    std::vector<Touch> touches;
    const int count = dispatcher.getNumManifolds();
    touches.reserve(static_cast<std::size_t>(count));
    for (int m = 0; m < count; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        int best = -1;
        // Starting at the limit makes it serve as the threshold too. Distances 0.008, 0.003 and
        // -0.001: the first is too far, the second is taken, the third replaces it.
        float nearest = TOUCH_DISTANCE;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const float distance = manifold->getContactPoint(p).getDistance();
            if (distance <= nearest) {
                nearest = distance;
                best = p;
            }
        }
        if (best < 0) continue;
        const ObjectTag* a = detail::TagOf(manifold->getBody0());
        const ObjectTag* b = detail::TagOf(manifold->getBody1());
        if (!a || !b) continue;
        touches.push_back({PairKey(a->id, b->id), m, best});
    }
    // Two objects may share several manifolds. The stable sort keeps these in list order, so the
    // survivor, and with it the reported point, depends on the order of the dispatcher's manifold
    // list.
    std::stable_sort(touches.begin(), touches.end(),
                     [](const Touch& a, const Touch& b) { return a.key < b.key; });
    touches.erase(std::unique(touches.begin(), touches.end(),
                              [](const Touch& a, const Touch& b) { return a.key == b.key; }),
                  touches.end());

    std::vector<ContactPair> current;
    current.reserve(touches.size());
    std::size_t previous = 0;
    for (const Touch& touch : touches) {
        // Recorded before the checks below, so a pair counts as touching next step even if it
        // yields no event now.
        current.push_back({touch.key});
        // Both lists are in key order, so this cursor only moves forward and one pass is enough.
        while (previous < contactPairs.size() && contactPairs[previous].key < touch.key)
            ++previous;
        if (previous < contactPairs.size() && contactPairs[previous].key == touch.key) continue;

        // A new contact: describe it from both sides.
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(touch.manifold);
        const btManifoldPoint& point = manifold->getContactPoint(touch.point);
        const btCollisionObject* objects[2] = {manifold->getBody0(), manifold->getBody1()};
        const int indices[2] = {point.m_index0, point.m_index1};
        Collider* colliders[2] = {PhysicsWorld::Impl::ColliderAt(objects[0], indices[0]),
                                  PhysicsWorld::Impl::ColliderAt(objects[1], indices[1])};
        if (!colliders[0] || !colliders[1]) continue;
        RigidBody* bodies2[2] = {nullptr, nullptr};
        glm::vec3 velocities[2] = {glm::vec3(0.0f), glm::vec3(0.0f)};
        // An object that isn't a body keeps a null body and zero velocity.
        for (int side = 0; side < 2; ++side) {
            const ObjectTag* tag = detail::TagOf(objects[side]);
            if (tag->kind != TagKind::Body) continue;
            bodies2[side] = tag->body;
            const detail::BodyState& state = *tag->body->m_state;
            // The step is over, so the solver has already changed a dynamic body's velocity; the
            // one saved before the step shows how hard it hit. The solver doesn't push kinematic
            // bodies, so their current velocity will do.
            velocities[side] = tag->body->m_kinematic ? ToGlm(state.body->getLinearVelocity())
                                                      : ToGlm(state.preStepVelocity);
        }
        // The two surface points differ by the gap or the penetration, so the middle is reported
        // to both sides.
        const glm::vec3 at = ToGlm((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
        const glm::vec3 normal = ToGlm(point.m_normalWorldOnB); // from B towards A
        Event event{Event::Kind::Contact, colliders[0], colliders[1], bodies2[0], bodies2[1], {}, {}};
        // Each side is told about the other, with the normal pointing towards itself and its own
        // velocity relative to the other. If A moves at 3 and B at -1 along an axis, A gets 4 and
        // B gets -4.
        event.forA = {Handle<Object>(colliders[1]->Owner()), colliders[1], bodies2[1], at, normal,
                      velocities[0] - velocities[1]};
        event.forB = {Handle<Object>(colliders[0]->Owner()), colliders[0], bodies2[0], at, -normal,
                      velocities[1] - velocities[0]};
        events.push_back(std::move(event));
    }
    contactPairs = std::move(current);
}

// Runs the receivers for the queued events, in queue order, side A before side B.
void PhysicsWorld::Impl::Deliver() {
    if (events.empty()) return;
    // Taken out of the member first: receivers run arbitrary code, and an event queued meanwhile
    // must wait for the next delivery instead of changing the list being walked.
    std::vector<Event> pending = std::move(events);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
    events.clear();
    for (const Event& event : pending) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? event.a : event.b).Get();
            const Handle<Collider>& otherHandle = side == 0 ? event.b : event.a;
            if (!Live(self) || !Live(otherHandle.Get())) continue;
            if (event.kind == Event::Kind::Contact) {
                // A contact uses the body noted when it was found; trigger events below look up
                // the collider's present body instead.
                RigidBody* body = (side == 0 ? event.bodyA : event.bodyB).Get();
                const ContactEvent& contact = side == 0 ? event.forA : event.forB;
                for (const Handle<Object>& target : AudienceOf(*self, body)) {
                    CallReceivers<CollisionReceiver>(target.Get(), [&](CollisionReceiver& receiver) {
                        if (!Live(self) || !Live(otherHandle.Get())) return false;
                        receiver.OnCollisionEnter(contact);
                        return true;
                    });
                }
                continue;
            }
            const bool enter = event.kind == Event::Kind::TriggerEnter;
            for (const Handle<Object>& target : AudienceOf(*self, BodyOf(*self))) {
                CallReceivers<TriggerReceiver>(target.Get(), [&](TriggerReceiver& receiver) {
                    // Resolved again for each receiver, since the one before may have destroyed
                    // the other collider.
                    Collider* other = otherHandle.Get();
                    if (!Live(self) || !Live(other)) return false;
                    if (enter) {
                        receiver.OnTriggerEnter(*other);
                    } else {
                        receiver.OnTriggerExit(*other);
                    }
                    return true;
                });
            }
        }
    }
}

} // namespace eng
