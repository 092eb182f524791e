/*
 * Forwards each static call to the physics world of the current engine, looked up anew on every
 * call, so nothing is cached here and an engine must be current.
 */
#include "engine/physics/Physics.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace eng {

// Reads both objects' world poses from their transforms, not from the last physics step, so a
// collider moved a moment ago is tested where it is now.
std::optional<Penetration> Physics::ComputePenetration(const Collider& a, const Collider& b) {
    const Transform& ta = a.GetTransform();
    const Transform& tb = b.GetTransform();
    return ComputePenetration(a, ta.Position(), ta.Rotation(), b, tb.Position(), tb.Rotation());
}

std::optional<Penetration> Physics::ComputePenetration(const Collider& a, const glm::vec3& positionA,
                                                       const glm::quat& rotationA, const Collider& b,
                                                       const glm::vec3& positionB,
                                                       const glm::quat& rotationB) {
    return PhysicsWorld::Get().ComputePenetration(a, positionA, rotationA, b, positionB, rotationB);
}

std::optional<RayHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                       unsigned layerMask, TriggerQuery triggers) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<Handle<Collider>> Physics::OverlapSphere(const glm::vec3& centre, float radius,
                                                     unsigned layerMask, TriggerQuery triggers) {
    return PhysicsWorld::Get().OverlapSphere(centre, radius, layerMask, triggers);
}

// Layers outside 0 to 31 are ignored, and the pair is set both ways, so the order of a and b does
// not matter.
void Physics::SetLayerCollision(int a, int b, bool collide) {
    PhysicsWorld::Get().SetLayerCollision(a, b, collide);
}

// Gives false for a layer outside 0 to 31.
bool Physics::LayersCollide(int a, int b) {
    return PhysicsWorld::Get().LayersCollide(a, b);
}

glm::vec3 Physics::Gravity() {
    return PhysicsWorld::Get().Gravity();
}

void Physics::SetGravity(const glm::vec3& gravity) {
    PhysicsWorld::Get().SetGravity(gravity);
}

} // namespace eng
