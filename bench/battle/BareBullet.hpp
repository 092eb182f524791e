// The battle's physics with no game or engine code: the same humanoid ragdolls (bodies, 6-dof spring joints,
// masses, collision filtering, solver settings and fixed step as the engine builds them) and the same bodies
// beside them (movement capsules, held weapons, horse volumes) in a bare Bullet world, two armies pulled
// toward each other by plain velocity changes so they collide as in the game. Needs Bullet (private) and
// the public humanoid layout.
#pragma once

#include "engine/physics/HumanoidPuppet.hpp"
#include "engine/physics/PhysicsWorld.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace bench {

// The soldier's own moving body beside its ragdoll: a capsule (offset from the body's origin, so a compound
// as the engine builds it) that never turns and walks among the other capsules.
struct BareMover {
    float mass = 1.0f;
    float radius = 0.3f;
    float height = 1.8f;
    glm::vec3 centre{0.0f};
    int layer = 0;
    eng::SurfaceMaterial material{};
};

// A held weapon: a body with no collider of its own (its grab volume is off while held), locked to the
// right hand by a 6-dof joint.
struct BareWeapon {
    float mass = 0.25f;
    int layer = 0;
};

// A horse's contact volume: a trigger box that rides with its rider and is tested against the world each
// step.
struct BareHorse {
    glm::vec3 size{1.0f};
    glm::vec3 centre{0.0f};
    int layer = 0;
};

// What the game's world holds besides the ragdolls, per side.
struct BareExtras {
    std::optional<BareMover> mover; // one per ragdoll
    int kinematicMovers = 0;        // of those, moved by code (riders in the saddle)
    std::optional<BareWeapon> weapon;
    int weapons = 0;
    std::optional<BareHorse> horse;
    int horses = 0;
};

struct BareBattleSpec {
    int perSide = 33;
    float step = 0.01f;
    eng::SolverSettings solver{};
    // Layer collision matrix as the game world has it: bit b of masks[a] says layer a touches layer b.
    std::array<unsigned, 32> layerMasks = FullMasks();
    int aliveLayer = eng::Layers::RAGDOLL;
    int deadLayer = eng::Layers::RAGDOLL_DEAD;
    int floorLayer = eng::Layers::FLOOR;
    eng::HumanoidSpec humanoid{};
    float muscleDamping = 5.0f;  // per kilogram, as the puppet's default
    float runSpeed = 3.5f;       // metres per second of the pulled targets
    float startDistance = 24.0f; // between the two front rows
    std::uint64_t seed = 1;
    BareExtras extras;

    static std::array<unsigned, 32> FullMasks() {
        std::array<unsigned, 32> masks{};
        masks.fill(~0u);
        return masks;
    }
};

class BareBattle {
public:
    explicit BareBattle(const BareBattleSpec& spec);
    ~BareBattle();
    BareBattle(const BareBattle&) = delete;
    BareBattle& operator=(const BareBattle&) = delete;

    // One fixed step: targets advance, pins pull, the world steps.
    void Step();
    // Makes the front-most living ragdolls of `team` limp until only `living` remain (as a death in the
    // game does: pins and muscles off, hips and the bodies on them to the dead layer, sleeping allowed).
    void KillDownTo(int team, int living);

    [[nodiscard]] int Living(int team) const;
    [[nodiscard]] int Bodies() const;
    [[nodiscard]] int Joints() const;
    [[nodiscard]] int AwakeBodies() const;
    [[nodiscard]] int Manifolds() const;
    // Smallest distance between hips of living soldiers of opposite teams (the armies have met when small).
    [[nodiscard]] float FrontGap() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace bench
