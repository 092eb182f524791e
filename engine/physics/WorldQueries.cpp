// Ray casts, overlap queries and the penetration test of two colliders.
#include "engine/physics/detail/WorldImpl.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

using detail::ObjectTag;
using detail::TagKind;
using detail::ToBt;
using detail::ToGlm;

namespace {

// Keeps the end point finite, so a caller may pass infinity as the distance.
constexpr float MAX_RAY = 1e6f;

// Shared by the ray and overlap queries. The object's group bits are tested against the caller's
// mask, untagged objects are refused, and triggers pass only when asked for.
bool QueryAccepts(const btBroadphaseProxy* proxy, unsigned mask, TriggerQuery triggers) {
    if (!(static_cast<unsigned>(proxy->m_collisionFilterGroup) & mask)) return false;
    const ObjectTag* tag = detail::TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!tag) return false;
    return tag->kind != TagKind::Trigger || triggers == TriggerQuery::Include;
}

// Collects ray hits in one of two ways: all of them, or only the nearest. Colliders are looked up
// afterwards in RunRay, so a hit keeps just the object and child index.
struct RayCollector final : btCollisionWorld::RayResultCallback {
    struct Hit {
        float fraction;
        const btCollisionObject* object;
        int index;
        btVector3 normal;
    };

    RayCollector(unsigned mask, TriggerQuery triggers, bool all) : mask(mask), triggers(triggers), all(all) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(proxy, mask, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const int index = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        // Bullet gives some normals in the object's own space; these are turned by its rotation so
        // that every stored normal is in world space.
        const btVector3 normal =
            normalInWorldSpace
                ? result.m_hitNormalLocal
                : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        const Hit hit{result.m_hitFraction, result.m_collisionObject, index, normal};
        // The base class's hasHit() goes by this member.
        m_collisionObject = result.m_collisionObject;
        // Returning the unchanged fraction leaves the ray at full length, so objects behind this
        // one are still reported.
        if (all) {
            hits.push_back(hit);
            return m_closestHitFraction;
        }
        // Lowering the fraction shortens the ray, so later reports can only be nearer and may
        // replace the stored hit. A hit at 0.6 followed by one at 0.3 leaves just the one at 0.3.
        hits.assign(1, hit);
        m_closestHitFraction = result.m_hitFraction;
        return result.m_hitFraction;
    }

    unsigned mask;
    TriggerQuery triggers;
    bool all;
    std::vector<Hit> hits;
};

// Gathers each collider that penetrates the probe once, however many contact points it gives.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    OverlapCollector(const btCollisionObject& probe, unsigned mask, TriggerQuery triggers)
        : probe(probe), mask(mask), triggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(proxy, mask, triggers);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int /*part0*/,
                             int index0, const btCollisionObjectWrapper* wrap1, int /*part1*/,
                             int index1) override {
        // Shapes that merely touch, or are near each other, don't overlap.
        if (point.getDistance() >= 0.0f) return 0.0f;
        // The probe may come first or second, so the collider and its index are taken from the
        // opposite side.
        const bool probeFirst = wrap0->getCollisionObject() == &probe;
        Collider* collider = probeFirst ? PhysicsWorld::Impl::ColliderAt(wrap1->getCollisionObject(), index1)
                                        : PhysicsWorld::Impl::ColliderAt(wrap0->getCollisionObject(), index0);
        if (collider && std::find(found.begin(), found.end(), collider) == found.end())
            found.push_back(collider);
        return 0.0f;
    }

    const btCollisionObject& probe;
    unsigned mask;
    TriggerQuery triggers;
    std::vector<Collider*> found;
};

// Keeps the point with the most negative distance and its normal, turned to point towards the
// first object.
struct DeepestPoint final : btCollisionWorld::ContactResultCallback {
    explicit DeepestPoint(const btCollisionObject& first) : first(first) {}

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int /*part0*/,
                             int /*index0*/, const btCollisionObjectWrapper* /*wrap1*/, int /*part1*/,
                             int /*index1*/) override {
        const float distance = point.getDistance();
        // Distances -0.01, -0.05, -0.02: the first two are taken in turn, the third is shallower
        // and ignored.
        if (distance >= 0.0f || distance >= deepest) return 0.0f;
        deepest = distance;
        // The normal points from the second object towards the first.
        direction = wrap0->getCollisionObject() == &first ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        return 0.0f;
    }

    const btCollisionObject& first;
    // Zero means that no penetrating point was seen.
    float deepest = 0.0f;
    btVector3 direction{0, 0, 0};
};

// Works out the ray's end, or nothing for input that can't form a ray. The unit direction is
// written only on success, so the caller must check the result before using it.
std::optional<btVector3> RayEnd(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                glm::vec3& unit) {
    const float length = glm::length(direction);
    // Written as a negated comparison so that NaN is refused as well; the same goes for the
    // distance below.
    if (!(length > 1e-12f) || !std::isfinite(length)) return std::nullopt;
    // One infinite or NaN component makes the whole sum non-finite, so a single test covers all
    // three.
    if (!std::isfinite(origin.x + origin.y + origin.z)) return std::nullopt;
    if (!(maxDistance > 0.0f)) return std::nullopt;
    unit = direction / length;
    return ToBt(origin + unit * std::min(maxDistance, MAX_RAY));
}

// Common path of both ray casts: check the input, collect, sort by distance, then turn Bullet's
// hits into engine ones. Hits are not merged, so with all set a collider can appear more than
// once.
std::vector<RayHit> RunRay(const btDiscreteDynamicsWorld& world, const glm::vec3& origin,
                           const glm::vec3& direction, float maxDistance, unsigned mask,
                           TriggerQuery triggers, bool all) {
    glm::vec3 unit;
    const std::optional<btVector3> end = RayEnd(origin, direction, maxDistance, unit);
    if (!end) return {};
    RayCollector collector(mask, triggers, all);
    world.rayTest(ToBt(origin), *end, collector);
    // Bullet reports hits in the order it visits objects, not along the ray.
    std::stable_sort(
        collector.hits.begin(), collector.hits.end(),
        [](const RayCollector::Hit& a, const RayCollector::Hit& b) { return a.fraction < b.fraction; });
    // Fractions refer to the ray as cast, after the cap, so the length is measured from its real
    // end. On a ray of 50, a fraction of 0.2 is a distance of 10.
    const float length = (*end - ToBt(origin)).length();
    std::vector<RayHit> hits;
    for (const RayCollector::Hit& hit : collector.hits) {
        Collider* collider = PhysicsWorld::Impl::ColliderAt(hit.object, hit.index);
        // Happens for a body that has no parts.
        if (!collider) continue;
        RayHit out;
        out.distance = hit.fraction * length;
        out.point = origin + unit * out.distance;
        out.normal = glm::normalize(ToGlm(hit.normal));
        out.collider = Handle<Collider>(collider);
        out.body = Handle<RigidBody>(collider->AttachedBody());
        hits.push_back(out);
    }
    return hits;
}

} // namespace

std::optional<RayHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, unsigned layerMask,
                                            TriggerQuery triggers) const {
    std::vector<RayHit> hits =
        RunRay(m_impl->world, origin, direction, maxDistance, layerMask, triggers, false);
    // With all off the collector holds at most one hit, the nearest.
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RayHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                             float maxDistance, unsigned layerMask,
                                             TriggerQuery triggers) const {
    return RunRay(m_impl->world, origin, direction, maxDistance, layerMask, triggers, true);
}

namespace {

// Tests a temporary object that is never added to the world, so it can't find itself and leaves
// nothing behind. The shape only has to outlive this call.
std::vector<Handle<Collider>> Overlap(btDiscreteDynamicsWorld& world, btCollisionShape& shape,
                                      const btTransform& pose, unsigned mask, TriggerQuery triggers) {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    OverlapCollector collector(probe, mask, triggers);
    world.contactTest(&probe, collector);
    std::vector<Handle<Collider>> out;
    out.reserve(collector.found.size());
    for (Collider* collider : collector.found)
        out.emplace_back(collider);
    return out;
}

} // namespace

std::vector<Handle<Collider>> PhysicsWorld::OverlapSphere(const glm::vec3& centre, float radius,
                                                          unsigned layerMask, TriggerQuery triggers) {
    // The negated comparison refuses zero, negative and NaN radii alike.
    if (!(radius > 0.0f) || !std::isfinite(radius) || !std::isfinite(centre.x + centre.y + centre.z))
        return {};
    btSphereShape shape(radius);
    return Overlap(m_impl->world, shape, btTransform(btQuaternion::getIdentity(), ToBt(centre)), layerMask,
                   triggers);
}

std::vector<Handle<Collider>> PhysicsWorld::OverlapBox(const glm::vec3& centre, const glm::vec3& halfExtents,
                                                       const glm::quat& rotation, unsigned layerMask,
                                                       TriggerQuery triggers) {
    // A flat or inverted box finds nothing; NaN extents fail here too.
    if (!(halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f)) return {};
    if (!std::isfinite(centre.x + centre.y + centre.z + halfExtents.x + halfExtents.y + halfExtents.z))
        return {};
    btBoxShape shape(ToBt(halfExtents));
    // The usual margin of 0.04 would be large against a thin box, so it is limited to a fifth of
    // the smallest half extent: 0.1 gives 0.02, while 0.2 and above give the full 0.04.
    shape.setMargin(std::min(0.04f, 0.2f * std::min({halfExtents.x, halfExtents.y, halfExtents.z})));
    return Overlap(m_impl->world, shape, btTransform(ToBt(glm::normalize(rotation)), ToBt(centre)), layerMask,
                   triggers);
}

// Tests the two colliders as if they stood at the given poses, whatever their present ones. Shapes
// and objects are temporary and the world only lends its pair test, so nothing in the simulation
// moves.
std::optional<Penetration> PhysicsWorld::ComputePenetration(const Collider& a, const glm::vec3& positionA,
                                                            const glm::quat& rotationA, const Collider& b,
                                                            const glm::vec3& positionB,
                                                            const glm::quat& rotationB) {
    // The absolute value makes a mirrored object's negative scale count as plain size. The shapes
    // are declared before the objects, which don't own them, so they outlive them.
    const auto shapeA = Impl::MakeShape(a, glm::abs(a.GetTransform().LossyScale()));
    const auto shapeB = Impl::MakeShape(b, glm::abs(b.GetTransform().LossyScale()));
    btCollisionObject objectA;
    btCollisionObject objectB;
    objectA.setCollisionShape(shapeA.get());
    objectB.setCollisionShape(shapeB.get());
    objectA.setWorldTransform(Impl::ShapeTransform(a, {positionA, glm::normalize(rotationA)}));
    objectB.setWorldTransform(Impl::ShapeTransform(b, {positionB, glm::normalize(rotationB)}));
    DeepestPoint deepest(objectA);
    m_impl->world.contactPairTest(&objectA, &objectB, deepest);
    // A direction of almost no length can't be normalised, so it is treated as no result.
    if (!(deepest.deepest < 0.0f) || deepest.direction.length2() < 1e-12f) return std::nullopt;
    // The direction points from b towards a and the depth is made positive: a deepest distance of
    // -0.05 means moving a by 0.05 that way clears the deepest point.
    return Penetration{glm::normalize(ToGlm(deepest.direction)), -deepest.deepest};
}

} // namespace eng
