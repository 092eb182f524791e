// Shortcuts to the current engine's physics world for gameplay code: ray casts, overlaps, the layer
// matrix and the penetration test of two colliders. Needs eng_core; main thread.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/physics/PhysicsTypes.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <vector>

namespace eng {

class Collider;

class Physics {
public:
    Physics() = delete;

    // Overlap of two colliders where their objects stand now (centres, sizes and scales applied):
    // the direction and distance to move `a` so they no longer overlap; none when they do not.
    [[nodiscard]] static std::optional<Penetration> ComputePenetration(const Collider& a, const Collider& b);
    // The same with the objects placed at the given world poses instead.
    [[nodiscard]] static std::optional<Penetration>
    ComputePenetration(const Collider& a, const glm::vec3& positionA, const glm::quat& rotationA,
                       const Collider& b, const glm::vec3& positionB, const glm::quat& rotationB);

    [[nodiscard]] static std::optional<RayHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                       float maxDistance = 1e5f,
                                                       unsigned layerMask = ALL_LAYERS,
                                                       TriggerQuery triggers = TriggerQuery::Ignore);
    [[nodiscard]] static std::vector<Handle<Collider>>
    OverlapSphere(const glm::vec3& centre, float radius, unsigned layerMask = ALL_LAYERS,
                  TriggerQuery triggers = TriggerQuery::Ignore);

    static void SetLayerCollision(int a, int b, bool collide);
    [[nodiscard]] static bool LayersCollide(int a, int b);
    [[nodiscard]] static glm::vec3 Gravity();
    static void SetGravity(const glm::vec3& gravity);
};

} // namespace eng
