// The game's side of the battle benchmark: the headless battle, with the figures the benchmark and the
// snapshot read. Needs the engine and the game's content.
#pragma once

#include "bench/battle/BareBullet.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace eng {
class Engine;
class Object;
class PhysicsWorld;
} // namespace eng

namespace bench {

struct GameRunSpec {
    int soldiers = 30; // per side
    int archers = 2;
    int cavalry = 1;
    std::uint64_t seed = 1;
    // Off: the same battle with the physics savings undone (every corpse stays an ordinary body).
    bool savings = true;
};

// How the snapshot draws a body: whose it is and whether it still fights.
struct SoldierLook {
    int team = 0; // 0 friendly, 1 enemy
    bool dead = false;
    bool mover = false; // the soldier's own moving body beside its ragdoll (not drawn)
};

class GameRun {
public:
    explicit GameRun(const GameRunSpec& spec);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // What is being run ("game battle"), for the printouts.
    [[nodiscard]] static std::string_view Kind();

    void Start();
    void RunFrame(double dt);
    // A side is gone (the round is over).
    [[nodiscard]] bool Over() const;
    [[nodiscard]] bool FriendlyWon() const;
    [[nodiscard]] int Living(int team) const;
    [[nodiscard]] double SimulatedSeconds() const;
    [[nodiscard]] eng::Engine& GetEngine();
    [[nodiscard]] eng::PhysicsWorld& World();

    // What the world holds besides the ragdolls (per side), for the bare world to build alike. Read after
    // Start, when every unit has its battle bodies.
    [[nodiscard]] BareExtras Extras() const;

    // The soldier a scene object belongs to, if any (in whatever scene is loaded).
    [[nodiscard]] static std::optional<SoldierLook> LookOf(const eng::Object& object);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace bench
