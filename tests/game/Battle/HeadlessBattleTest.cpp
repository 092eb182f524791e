/*
 * Runs whole battles between two small armies with no rendering and checks how they end. A
 * BattleSetup describes both armies, HeadlessBattle builds them from it, RunUntilOver steps the
 * fight up to a limit in simulated seconds, and the returned BattleOutcome is compared with the
 * living counts left in the battle. The cases cover a clear win, its mirrored loss, mixed unit
 * types, repeatability under one seed and a stage without enemies.
 */
#include "content/battle/HeadlessBattle.hpp"

#include "game/Flocking/FlockAIController.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

namespace {

using content::BattleOutcome;
using content::BattleSetup;
using content::HeadlessBattle;

// The gap in health and strength is wide enough to make the winner certain, so tests may assert
// the result and not merely that a battle ended.
BattleSetup StrongVersusWeak() {
    BattleSetup setup;
    setup.friendly.soldiers = 5;
    setup.friendly.health = 100.0f;
    setup.friendly.strength = 60.0f;
    setup.enemy.soldiers = 3;
    setup.enemy.health = 20.0f;
    setup.enemy.strength = 1.0f;
    return setup;
}

// Works on its own copy, so the caller's setup keeps its sides.
BattleSetup Reversed(BattleSetup setup) {
    std::swap(setup.friendly, setup.enemy);
    return setup;
}

class HeadlessBattleTest : public ::testing::Test {
protected:
    // Belongs to the fixture, so it exists before a test body builds its battle and outlives that
    // battle.
    eng::test::CleanStatics m_clean;
};

TEST_F(HeadlessBattleTest, StrongArmyWinsOnceAndTimeScaleReturns) {
    HeadlessBattle battle(StrongVersusWeak());
    EXPECT_EQ(battle.LivingCount(0), 5);
    EXPECT_EQ(battle.LivingCount(1), 3);
    int zooms = 0;
    // Subscribed before the run, since the first clash already raises the event.
    GameplayEvents::ZoomSlowDownActivated.Subscribe([&] { ++zooms; });
    const BattleOutcome outcome = battle.RunUntilOver(120.0);
    // The first clash and the final blow; no other attack zooms.
    EXPECT_EQ(zooms, 2);
    // The slow-down was used during the fight, while the time scale checked below must still be
    // back at 1.
    EXPECT_TRUE(FlockAIController::SlowedDown());
    EXPECT_TRUE(outcome.over);
    EXPECT_TRUE(outcome.win);
    EXPECT_EQ(outcome.roundOverCount, 1);
    EXPECT_EQ(outcome.deaths[1], 3);
    EXPECT_EQ(battle.LivingCount(1), 0);
    EXPECT_FLOAT_EQ(outcome.timeScale, 1.0f);
}

TEST_F(HeadlessBattleTest, WeakArmyLoses) {
    HeadlessBattle battle(Reversed(StrongVersusWeak()));
    const BattleOutcome outcome = battle.RunUntilOver(120.0);
    EXPECT_TRUE(outcome.over);
    EXPECT_FALSE(outcome.win);
    EXPECT_EQ(outcome.roundOverCount, 1);
    EXPECT_EQ(outcome.deaths[0], 3);
    EXPECT_FLOAT_EQ(outcome.timeScale, 1.0f);
}

TEST_F(HeadlessBattleTest, BattlesWithArchersAndCavalryEnd) {
    struct Case {
        const char* name;
        int archers;
        int cavalry;
        bool lowEnd;
    };
    // Both armies get the same extra units, so either side may win these cases.
    for (const Case c :
         {Case{"archers", 2, 0, false}, Case{"cavalry", 0, 1, false}, Case{"low end", 1, 1, true}}) {
        SCOPED_TRACE(c.name);
        BattleSetup setup = StrongVersusWeak();
        setup.friendly.archers = c.archers;
        setup.friendly.cavalry = c.cavalry;
        setup.enemy.archers = c.archers;
        setup.enemy.cavalry = c.cavalry;
        setup.lowEnd = c.lowEnd;
        HeadlessBattle battle(setup);
        EXPECT_EQ(battle.LivingCount(0), 5 + c.archers + c.cavalry);
        EXPECT_EQ(battle.LivingCount(1), 3 + c.archers + c.cavalry);
        const BattleOutcome outcome = battle.RunUntilOver(180.0);
        EXPECT_TRUE(outcome.over);
        EXPECT_EQ(outcome.roundOverCount, 1);
        EXPECT_FLOAT_EQ(outcome.timeScale, 1.0f);
        // Team 0 is the friendly side and team 1 the enemy, so a win makes 1 the loser.
        const int loser = outcome.win ? 1 : 0;
        EXPECT_EQ(battle.LivingCount(loser), 0);
        // The loser must have lost its whole army: if the enemy loses the archers case, that is 3
        // + 2 + 0 = 5 deaths.
        EXPECT_EQ(outcome.deaths[loser], (loser == 1 ? 3 : 5) + c.archers + c.cavalry);
    }
}

TEST_F(HeadlessBattleTest, SameSeedGivesTheSameBattle) {
    BattleSetup setup = StrongVersusWeak();
    setup.seed = 7;
    setup.formation = "wedge";
    // Each call builds a fresh battle from the same setup and takes the body hash before that
    // battle goes out of scope.
    auto run = [&] {
        HeadlessBattle battle(setup);
        const BattleOutcome outcome = battle.RunUntilOver(120.0);
        return std::make_pair(outcome, battle.BodyHash());
    };
    const auto [first, firstHash] = run();
    const auto [second, secondHash] = run();
    EXPECT_EQ(first.win, second.win);
    EXPECT_EQ(first.deaths[0], second.deaths[0]);
    EXPECT_EQ(first.deaths[1], second.deaths[1]);
    EXPECT_DOUBLE_EQ(first.simulatedSeconds, second.simulatedSeconds);
    // Equal hashes compare the bodies themselves, which catches a drift that leaves winner, deaths
    // and duration unchanged.
    EXPECT_EQ(firstHash, secondHash);
}

TEST_F(HeadlessBattleTest, EmptyEnemyStageIsWonAtOnce) {
    BattleSetup setup = StrongVersusWeak();
    setup.enemy.soldiers = 0;
    HeadlessBattle battle(setup);
    const BattleOutcome outcome = battle.RunUntilOver(10.0);
    EXPECT_TRUE(outcome.over);
    EXPECT_TRUE(outcome.win);
    EXPECT_EQ(outcome.roundOverCount, 1);
    // Far below the 10 s limit, so the win comes from the empty stage and not from the run timing
    // out.
    EXPECT_LT(outcome.simulatedSeconds, 2.0);
}

} // namespace
