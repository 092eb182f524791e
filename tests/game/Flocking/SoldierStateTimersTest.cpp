// The soldier's state timers and the forces its states write, one row per behaviour: each row sets a
// soldier up, then checks its state (and what the state wrote) at given moments of game time.
#include "game/Flocking/FlockAIController.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/physics/RigidBody.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double DT = 1.0 / 60.0;
// The largest finite float, used as a search radius that leaves no enemy out.
constexpr float INF = std::numeric_limits<float>::max();

// Plain pointers to engine objects, valid until the next row or trial destroys them. The feet are
// kept so that their mass can be checked.
struct Unit {
    FlockAgentPawn* pawn = nullptr;
    FlockAIController* controller = nullptr;
    std::vector<eng::RigidBody*> feet;
};

// The members are public because the rows' lambdas reach them through a reference to this class.
// From the subclass that TEST_F generates, protected members would not be accessible that way.
class SoldierStateTimersTest : public ::testing::Test {
public:
    SoldierStateTimersTest() { m_flock = &eng::Object::Create("Flock").AddComponent<FlockManager>(); }

    // A bare soldier (no ragdoll: its position is its object's, and nothing moves it) with two feet.
    Unit Soldier(glm::vec3 position, int team, AiType type = AiType::SOLDIER) {
        Unit unit;
        // Lives until the return, so the pawn, feet, controller and registration all fall within
        // one batch.
        eng::CreationBatch batch;
        eng::Object& object = eng::Object::Create("Soldier");
        object.GetTransform().SetPosition(position);
        unit.pawn = &object.AddComponent<FlockAgentPawn>();
        unit.pawn->SetTeam(team);
        // 2.5 is the mass a foot starts with, and the value it must return to after a jump.
        for (const char* name : {"FootLeft", "FootRight"})
            unit.feet.push_back(&eng::Object::Create(name, &object).AddComponent<eng::RigidBody>(2.5f));
        unit.controller = &object.AddComponent<FlockAIController>();
        unit.controller->SetPawn(unit.pawn);
        unit.controller->SetFeet(unit.feet);
        unit.controller->SetAiType(type);
        m_flock->AddFlockAgentPawn(unit.pawn);
        return unit;
    }

    // A soldier past its first charge, hunting an enemy `distance` ahead along +z, in `state`.
    Unit Hunting(float distance, BehaviourState state, bool firstCharge) {
        Unit hunter = Soldier({0.0f, 0.0f, 0.0f}, 0);
        Unit target = Soldier({0.0f, 0.0f, distance}, 1);
        // Kept so that a test can take the target out of the flock again after the hunter has
        // chosen it.
        m_target = target;
        m_engine.RunFrame(DT); // first frames: IDLE
        // Ends the first charge without playing one.
        if (!firstCharge) hunter.controller->SetAsCavalry(nullptr);
        // The target has to be registered by now, and the enemy has to be chosen before the state
        // is forced, because the attack states work against it.
        hunter.controller->ChooseNearestEnemy(INF);
        hunter.controller->ChangeStateRemotely(state);
        return hunter;
    }

    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
    FlockManager* m_flock = nullptr;
    Unit m_target;
};

// Moments of a row are listed in rising time, since the clock only runs forward. Without a check
// only the state is compared. A check may also move the soldier and so set up the next moment.
struct Moment {
    double at; // seconds of game time since the row's set-up
    BehaviourState state;
    std::function<void(const Unit&)> check;
};

// The set-up returns the soldier whose state is checked; other bodies it needs stay in the flock
// or in m_target.
struct Row {
    const char* name;
    std::function<Unit(SoldierStateTimersTest&)> setUp;
    std::vector<Moment> moments;
};

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectFeetMass(const Unit& unit, float mass) {
    for (const eng::RigidBody* foot : unit.feet)
        EXPECT_FLOAT_EQ(foot->Mass(), mass);
}

TEST_F(SoldierStateTimersTest, StatesKeepTheirTimesAndWriteTheirForces) {
    // The expected forces carry the game's own multiplier, so the rows hold the plain numbers.
    const float fm = GameManager::FORCE_MULTIPLIER();
    const Row rows[] = {
        {"a first charge jumps from 4 units, forward and up, then falls over",
         [](SoldierStateTimersTest& t) {
             Unit hunter = t.Hunting(3.5f, BehaviourState::CHARGE, true);
             // The forward part of the jump follows this heading; along +z it shows up in z alone.
             hunter.pawn->SetTargetVelocity({0.0f, 0.0f, 5.0f}); // heading for the target
             return hunter;
         },
         {{2 * DT, BehaviourState::JUMP_ATTACK,
           [fm](const Unit& u) {
               ExpectNear(u.pawn->ForceOverDuration(), {0.0f, 236.0f * fm, 75.0f * fm});
               EXPECT_FLOAT_EQ(u.pawn->ForceOverDurationTimer(), 0.1f);
               ExpectFeetMass(u, 6.0f);
               // The first charge still counts during the jump and is over once he is knocked
               // down.
               EXPECT_TRUE(u.controller->FirstCharge());
           }},
          {0.38, BehaviourState::JUMP_ATTACK, nullptr},
          {0.45, BehaviourState::KNOCKED_DOWN,
           [](const Unit& u) {
               EXPECT_FALSE(u.controller->FirstCharge());
               ExpectFeetMass(u, 2.5f);
               EXPECT_TRUE(u.pawn->IsLyingDown());
           }}}},
        {"a later jump attack pushes straight up; feet given after creation get their mass back",
         [](SoldierStateTimersTest& t) {
             // The state is set directly, so the random choice of a later charge plays no part.
             // The body heads along +z as in the row above, yet the expected force has no z part.
             Unit hunter = t.Hunting(1.7f, BehaviourState::JUMP_ATTACK, false);
             hunter.pawn->SetTargetVelocity({0.0f, 0.0f, 5.0f});
             // The new feet replace the old ones in the returned unit too, so the checks read the
             // boots. Their mass must come back as 3.0; a 2.5 would mean that the mass of the
             // first pair had been kept.
             hunter.feet.clear();
             for (const char* name : {"BootLeft", "BootRight"})
                 hunter.feet.push_back(
                     &eng::Object::Create(name, &hunter.pawn->Owner()).AddComponent<eng::RigidBody>(3.0f));
             hunter.controller->SetFeet(hunter.feet);
             return hunter;
         },
         {{DT, BehaviourState::JUMP_ATTACK,
           [fm](const Unit& u) {
               ExpectNear(u.pawn->ForceOverDuration(), {0.0f, 175.0f * fm, 0.0f});
               ExpectFeetMass(u, 6.0f);
           }},
          {0.45, BehaviourState::KNOCKED_DOWN, [](const Unit& u) { ExpectFeetMass(u, 3.0f); }}}},
        {"a plain attack lasts 0.8 s, then a wait of 0.1 s, then the retreat",
         [](SoldierStateTimersTest& t) {
             // At 1.2 units the enemy is in striking range. The 0.8 s attack and 0.1 s wait add up
             // to 0.9 s, but the wait is still expected at frame 56 (0.933 s), as changes of state
             // take frames of their own. By frame 60 the retreat must have begun.
             Unit hunter = t.Hunting(1.2f, BehaviourState::ATTACK, false);
             hunter.pawn->SetBattleCentre({50.0f, 0.0f, 0.0f}); // far: the retreat stays a retreat
             return hunter;
         },
         {{0.75, BehaviourState::ATTACK, nullptr},
          {0.85, BehaviourState::WAIT,
           [](const Unit& u) {
               // Standing, only pushed back from the enemy 1.2 ahead.
               const glm::vec3 v = u.pawn->GetTargetVelocity();
               // The enemy stands straight ahead on z, so the push has no sideways part.
               EXPECT_FLOAT_EQ(v.x, 0.0f);
               EXPECT_LT(v.z, 0.0f);
           }},
          {0.93, BehaviourState::WAIT, nullptr},
          {1.0, BehaviourState::RETREAT, nullptr}}},
        {"a knock-down ramps the velocity back up over 1 s, then the soldier gets up and waits",
         [](SoldierStateTimersTest& t) {
             Unit unit = t.Soldier({0.0f, 0.0f, 0.0f}, 0);
             unit.pawn->SetBattleCentre({50.0f, 0.0f, 0.0f});
             t.m_engine.RunFrame(DT);
             // Set right before the fall, because this is the velocity the ramp climbs back to.
             unit.pawn->SetTargetVelocity({2.0f, 0.0f, 0.0f});
             unit.controller->KnockDown();
             return unit;
         },
         {{DT, BehaviourState::KNOCKED_DOWN,
           [](const Unit& u) {
               ExpectNear(u.pawn->GetTargetVelocity(), glm::vec3(0.0f));
               EXPECT_TRUE(u.pawn->IsLyingDown());
           }},
          {0.5 + DT, BehaviourState::KNOCKED_DOWN,
           [](const Unit& u) {
               // The first frame writes 0, so frame 31 is 30 steps up the ramp: 2 * 30 / 60 = 1.
               // One step is 0.033, more than the tolerance, so being a frame off would fail.
               ExpectNear(u.pawn->GetTargetVelocity(), {1.0f, 0.0f, 0.0f}, 0.02f);
           }},
          {1.0, BehaviourState::KNOCKED_DOWN,
           [](const Unit& u) {
               // Frame 60 is 59 steps up: 2 * 59 / 60 = 1.967, which the wider tolerance of 0.04
               // lets through.
               ExpectNear(u.pawn->GetTargetVelocity(), {2.0f, 0.0f, 0.0f}, 0.04f);
           }},
          {1.04, BehaviourState::WAIT, nullptr},
          // The wait is 0.05 to 0.1 s.
          {1.06, BehaviourState::WAIT, nullptr},
          {1.17, BehaviourState::RETREAT, nullptr}}},
        {"an archer shoots after 0.75 s, walks to its front line for 1 s, then shoots at its fire time",
         [](SoldierStateTimersTest& t) {
             // Archer and enemy share x = 2, so a walk that drifted sideways would show in the
             // position check.
             Unit archer = t.Soldier({2.0f, 0.0f, -10.0f}, 0, AiType::ARCHER);
             t.m_target = t.Soldier({2.0f, 0.0f, 20.0f}, 1);
             t.m_engine.RunFrame(DT);
             // The controller's own handler: no teams manager here to end the round at once.
             archer.controller->OnBattleStart();
             return archer;
         },
         {{0.7, BehaviourState::FIND_DISTANT_TARGET, nullptr},
          {0.85, BehaviourState::MOVE_UP, nullptr},
          {1.75, BehaviourState::MOVE_UP, nullptr},
          {1.9, BehaviourState::FIND_DISTANT_TARGET,
           [](const Unit& u) {
               // Straight along z to its team's front line, placed there, not pushed.
               const TeamsManager* teams = TeamsManager::ExistingInstance();
               // Leaves just this lambda when it fails; the row then goes on to its next moment.
               ASSERT_NE(teams, nullptr);
               ExpectNear(u.pawn->Owner().GetTransform().Position(), {2.0f, 0.0f, teams->GetFrontLine(0).z});
           }},
          // Then one shot per fire time: the shots of one second.
          {1.95, BehaviourState::FIND_DISTANT_TARGET,
           [this](const Unit& u) {
               int shots = 0;
               // These 60 frames are run by the check itself and are not added to the row's clock,
               // so this has to be the last moment of the row.
               for (int frame = 0; frame < 60; ++frame) {
                   m_engine.RunFrame(DT);
                   if (u.controller->GetState() == BehaviourState::FIRE_AT_TARGET) ++shots;
               }
               // Each cycle: the fire time, plus the frame the shot takes and the frame it is seen in.
               const float cycle = u.controller->ArcherFireTime() + static_cast<float>(2 * DT);
               // With a fire time of 0.3 s, for example, a cycle would be 0.333 s and one second
               // would hold about 3 shots. The tolerance covers the cycles cut off at both ends of
               // the second.
               EXPECT_NEAR(shots, 1.0f / cycle, 1.5f);
           }}}},
        {"team 0 runs to the castle door, then to its centre, then stands",
         [](SoldierStateTimersTest& t) {
             Unit unit = t.Soldier({0.0f, 0.0f, 0.0f}, 0);
             FlockManager::Tuning tuning;
             tuning.attractionWeighting = 100.0f; // so the speed limit shows
             // Goes to the manager made for this row; the next row starts with a new one and its
             // default tuning.
             t.m_flock->SetTuning(tuning);
             t.m_engine.RunFrame(DT);
             GameplayEvents::SendRunToCastle({0.0f, 0.0f, 40.0f});
             return unit;
         },
         {{2 * DT, BehaviourState::RUN_TO_CASTLE,
           [](const Unit& u) {
               // The first goal is the door, 18 units short of the castle's centre at z = 40.
               ExpectNear(u.controller->CastlePosition(), {0.0f, 0.0f, 22.0f});
               ExpectNear(u.pawn->GetTargetVelocity(), {0.0f, 0.0f, 20.0f});
               // Nothing moves a bare soldier, so the check carries him to within 1 unit of the
               // door, and the next moment expects the centre as his goal.
               u.pawn->Owner().GetTransform().SetPosition({0.0f, 0.0f, 21.0f}); // at the door
           }},
          {4 * DT, BehaviourState::RUN_TO_CASTLE,
           [](const Unit& u) {
               ExpectNear(u.controller->CastlePosition(), {0.0f, 0.0f, 40.0f});
               u.pawn->Owner().GetTransform().SetPosition({0.0f, 0.0f, 39.5f}); // inside
           }},
          {6 * DT, BehaviourState::IDLE,
           [](const Unit& u) { ExpectNear(u.pawn->GetTargetVelocity(), glm::vec3(0.0f)); }}}},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty world: the old objects go first, then the statics, then a
        // new manager is made. The set-up must come after that, because it registers its soldiers
        // through m_flock.
        m_engine.DestroyAllNonPersistent(true);
        eng::ResetAllStatics();
        m_flock = &eng::Object::Create("Flock").AddComponent<FlockManager>();
        const Unit unit = row.setUp(*this);
        double elapsed = 0.0;
        for (const Moment& moment : row.moments) {
            // Adding DT up leaves small rounding errors. Without the margin, a sum a hair below
            // 1.0 would run one frame too many. Times between two frames round up: 0.38 s is
            // checked at frame 23.
            while (elapsed + 1e-9 < moment.at) {
                m_engine.RunFrame(DT);
                elapsed += DT;
            }
            EXPECT_EQ(unit.controller->GetState(), moment.state) << "at " << moment.at << " s";
            if (moment.check) moment.check(unit);
        }
    }
}

TEST_F(SoldierStateTimersTest, ALaterChargeJumpsOnAQuarterOfItsChancesAndAFirstChargeAlways) {
    struct Case {
        float distance;
        bool firstCharge;
        // Shares of the outcomes one frame after the charge looked: jump attack, plain attack, running on.
        float jump, attack, charge;
    };
    // The shares of a case add up to 1. A later charge beyond 2.0 runs on, and a first charge has
    // its limit at 4: it jumps at 3.9 and runs on at 4.5.
    const Case cases[] = {
        {1.2f, false, 0.25f, 0.75f, 0.0f}, // within 1.4: always strikes
        {1.7f, false, 0.25f, 0.0f, 0.75f}, // between 1.4 and 2.0: jumps or keeps running
        {2.5f, false, 0.0f, 0.0f, 1.0f},   {3.9f, true, 1.0f, 0.0f, 0.0f}, {4.5f, true, 0.0f, 0.0f, 1.0f},
    };
    constexpr int TRIALS = 200;
    eng::Random::Seed(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << (c.firstCharge ? " first" : " later"));
        int jumps = 0, attacks = 0, charges = 0;
        for (int trial = 0; trial < TRIALS; ++trial) {
            m_engine.DestroyAllNonPersistent(true);
            eng::ResetAllStatics();
            // Seeded after the statics are reset and before the hunter is made. Every case goes
            // through the same 200 seeds, so the counts repeat from run to run.
            eng::Random::Seed(1000 + trial);
            m_flock = &eng::Object::Create("Flock").AddComponent<FlockManager>();
            const Unit hunter = Hunting(c.distance, BehaviourState::CHARGE, c.firstCharge);
            // Has to wait until Hunting() is done, since the hunter finds its enemy through the
            // flock.
            m_flock->RemoveControlledPawn(m_target.pawn); // no push from it: a run reads as the pull alone
            m_engine.RunFrames(2, DT);                    // the charge looks, then its choice takes effect
            switch (hunter.controller->GetState()) {
            case BehaviourState::JUMP_ATTACK:
                ++jumps;
                break;
            case BehaviourState::ATTACK:
                ++attacks;
                break;
            case BehaviourState::CHARGE:
                ++charges;
                break;
            default:
                // Such a trial counts towards none of the three shares, so they would add up to
                // less than 1.
                ADD_FAILURE() << "state " << static_cast<int>(hunter.controller->GetState());
            }
            // Checks the two cases that run on every time, at 2.5 and 4.5; the runs at 1.7 are
            // left out.
            if (hunter.controller->GetState() == BehaviourState::CHARGE && c.distance > 2.0f) {
                // Running on at 2 (first charge) or 1.4 times the flock's speed, capped, never scaled up.
                EXPECT_NEAR(glm::length(hunter.pawn->GetTargetVelocity()), 1.0f, 1e-3f);
            }
        }
        // The cast comes before the division, because dividing two ints would turn each share
        // below 1 into 0.
        const auto share = [&](int n) { return static_cast<float>(n) / TRIALS; };
        // A share of 0.25 is 50 of 200 trials, and the tolerance accepts about 30 to 70. The
        // spread of such a count is about 6, so chance alone rarely leaves that range.
        EXPECT_NEAR(share(jumps), c.jump, 0.1f);
        EXPECT_NEAR(share(attacks), c.attack, 0.1f);
        EXPECT_NEAR(share(charges), c.charge, 0.1f);
    }
}

} // namespace
