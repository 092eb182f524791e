// Builder of the standard humanoid ragdoll puppet: 15 bodies (hips, spine, head, upper arms, forearms,
// hands, thighs, shins, feet) with capsule, sphere and box colliders, masses in human proportions and
// joint limits, standing on the root's origin and facing its +Z. The layout is public so a benchmark
// can build the same bodies without the engine. Needs eng_core.
#pragma once

#include "engine/core/Layers.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsTypes.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

class Object;
class Puppet;

struct HumanoidSpec {
    float height = 1.8f; // feet to crown, metres; the whole layout scales with it
    float mass = 70.0f;  // kilograms over all bodies
    int layer = Layers::RAGDOLL;
    // Whether the puppet's bodies touch each other (jointed neighbours never do). Off is cheaper.
    bool selfCollision = false;
    float muscleStrength = 100.0f;
    SurfaceMaterial material{};
};

enum class HumanoidBone : std::uint8_t {
    Hips,
    Spine,
    Head,
    UpperArmLeft,
    ForearmLeft,
    HandLeft,
    UpperArmRight,
    ForearmRight,
    HandRight,
    ThighLeft,
    ShinLeft,
    FootLeft,
    ThighRight,
    ShinRight,
    FootRight,
    COUNT,
};

struct HumanoidPart {
    std::string_view name;
    HumanoidBone bone = HumanoidBone::Hips;
    int parent = -1; // index into the layout, -1 for the hips
    ColliderShape shape = ColliderShape::Capsule;
    // Box: full size. Sphere: x is the radius. Capsule: x radius, y full height, along `axis`.
    glm::vec3 size{0.0f};
    int axis = 1;
    float mass = 0.0f;
    glm::vec3 centre{0.0f};      // body origin relative to the root (feet on the origin, +Z forward)
    glm::vec3 jointAnchor{0.0f}; // where it hangs from its parent, same frame
    // Angular joint limits in degrees per joint axis (x pitch, y twist, z roll).
    glm::vec3 angularLow{0.0f};
    glm::vec3 angularHigh{0.0f};
};

// The parts in muscle order (parents before children; the hips first).
[[nodiscard]] std::vector<HumanoidPart> HumanoidLayout(const HumanoidSpec& spec = {});

// Builds the ragdoll under `root`: a "Ragdoll" child holding the Puppet (target root: `root`) and the
// body objects, named after the parts and nested like a skeleton (Hips first; Spine and thighs under
// it, and so on). The puppet starts active with pin weight 1.
Puppet& BuildHumanoidPuppet(Object& root, const HumanoidSpec& spec = {});

} // namespace eng
