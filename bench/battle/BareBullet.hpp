// The battle's physics with no game or engine code: the same humanoid ragdolls (bodies, 6-dof spring joints,
// masses, collision filtering, solver settings and fixed step as the engine builds them) in a bare Bullet
// world, two armies pulled toward each other by plain velocity changes so they collide as in the game.
// Needs Bullet (private) and the public humanoid layout.
#pragma once

#include "engine/physics/HumanoidPuppet.hpp"
#include "engine/physics/PhysicsWorld.hpp"

#include <array>
#include <cstdint>
#include <memory>

namespace bench {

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
    // game does: pins and muscles off, dead layer, sleeping allowed).
    void KillDownTo(int team, int living);

    [[nodiscard]] int Living(int team) const;
    [[nodiscard]] int Bodies() const;
    [[nodiscard]] int Joints() const;
    [[nodiscard]] int AwakeBodies() const;
    // Smallest distance between hips of living soldiers of opposite teams (the armies have met when small).
    [[nodiscard]] float FrontGap() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace bench
