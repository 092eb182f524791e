// A whole battle without a window: its own engine on virtual time with the game's fixed step, the
// battle chunk built, both armies spawned from a seeded setup. Used by tests, benchmarks and the
// snapshot tool. Needs the game and the unit templates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace eng {
class Engine;
}

namespace content {

struct ArmySpec {
    int soldiers = 5;       // formation soldiers
    float health = 100.0f;  // per soldier (UnitSpawnData Health)
    float strength = 10.0f; // attack power (UnitSpawnData Strength)
    int archers = 0;
    int cavalry = 0;
};

struct BattleSetup {
    ArmySpec friendly, enemy;
    std::uint64_t seed = 1;        // seeds every random draw of the battle
    std::string formation = "box"; // friendly formation id; the enemy draws its own from the seed
    bool lowEnd = false;           // force multiplier 1 and 0.02 s step instead of 2 and 0.01 s
};

struct BattleOutcome {
    bool over = false; // a RoundOver was raised
    bool win = false;  // its argument
    int roundOverCount = 0;
    int deaths[2] = {0, 0};        // TeamMemberDied per team
    float timeScale = 1.0f;        // engine time scale at the end
    double simulatedSeconds = 0.0; // scaled game time run
};

class HeadlessBattle {
public:
    // Own eng::Engine on virtual time, scene built, armies spawned. Resets the process-wide statics
    // (hubs, singletons, random) first and again when it goes: one battle at a time.
    explicit HeadlessBattle(const BattleSetup& setup);
    ~HeadlessBattle();
    HeadlessBattle(const HeadlessBattle&) = delete;
    HeadlessBattle& operator=(const HeadlessBattle&) = delete;

    // Raises BattleStart as the start button would.
    void Start();
    // One engine frame.
    void RunFrame(double dt = 1.0 / 60.0);
    // Frames of dt until round over and its follow-up (zoom, time scale back to 1) settle, or maxSeconds.
    BattleOutcome RunUntilOver(double maxSeconds = 120.0, double dt = 1.0 / 60.0);
    [[nodiscard]] BattleOutcome Outcome() const;
    // Hash of every rigid body's position (rounded to 1e-4).
    [[nodiscard]] std::uint64_t BodyHash() const;
    [[nodiscard]] eng::Engine& GetEngine();
    [[nodiscard]] int LivingCount(int team) const;
    [[nodiscard]] const BattleSetup& Setup() const noexcept;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace content
