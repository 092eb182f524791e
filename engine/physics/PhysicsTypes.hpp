// Value types shared by the physics components and queries: force modes, surface materials, ray hits,
// penetrations and contact reports. Needs GLM and engine handles only.
#pragma once

#include "engine/core/Handle.hpp"

#include <glm/vec3.hpp>

#include <cstdint>

namespace eng {

class Object;
class Collider;
class RigidBody;

// How AddForce/AddTorque interpret their vector (all take effect in the next physics step).
enum class ForceMode : std::uint8_t {
    Force,          // newtons (or newton-metres), applied over the step: dv = F / m * dt
    Acceleration,   // metres per second squared, mass ignored: dv = a * dt
    Impulse,        // newton-seconds, at once: dv = J / m
    VelocityChange, // metres per second, at once, mass ignored: dv = v
};

// Whether queries report trigger colliders.
enum class TriggerQuery : std::uint8_t { Ignore, Include };

// Layer masks are bit sets of layer numbers (see Layers::MaskOf).
inline constexpr unsigned ALL_LAYERS = ~0u;

// Friction and bounciness of a collider's surface. Two touching surfaces multiply their values.
struct SurfaceMaterial {
    float friction = 0.6f;
    float bounciness = 0.0f; // 0 no bounce, 1 keeps the full normal speed
};

struct RayHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Handle<Collider> collider;
    Handle<RigidBody> body; // empty for a static collider
};

// How far and along which direction the first collider must move to stop overlapping the second.
struct Penetration {
    glm::vec3 direction{0.0f}; // unit length
    float depth = 0.0f;
};

// One side's view of a new contact between two colliders.
struct ContactEvent {
    Handle<Object> other;
    Handle<Collider> otherCollider;
    Handle<RigidBody> otherBody; // empty when the other side is static
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};           // points from the other side towards this one
    glm::vec3 relativeVelocity{0.0f}; // this side's velocity minus the other's, before the step resolved it
};

} // namespace eng
