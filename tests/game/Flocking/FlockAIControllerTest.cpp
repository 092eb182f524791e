/*
 * Drives the soldier behaviour in a live engine without ragdolls or rigid bodies, so the results
 * come from target choice, steering and state changes alone. Soldier builds a pawn with its
 * controller and enters it in the flock manager, where the controller looks for enemies and
 * neighbours. Steering tests call the controller directly and read the target velocity it leaves
 * on the pawn. State tests request a state or send a gameplay event and then run frames, because a
 * change takes effect in a later frame rather than in the call.
 */
#include "game/Flocking/FlockAIController.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/UI/UnitHUD.hpp"
#include "tests/support/CleanStatics.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double DT = 1.0 / 60.0;

class FlockAIControllerTest : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the engine exists before the flock object is
    // created in it.
    FlockAIControllerTest() { m_flock = &eng::Object::Create("Flock").AddComponent<FlockManager>(); }

    // Plain pointers are enough here, as no test of this fixture destroys an object.
    struct Unit {
        FlockAgentPawn* pawn;
        FlockAIController* controller;
    };

    Unit Soldier(glm::vec3 position, int team, bool registered = true) {
        eng::Object& object = eng::Object::Create("Soldier");
        object.GetTransform().SetPosition(position);
        FlockAgentPawn& pawn = object.AddComponent<FlockAgentPawn>();
        pawn.SetTeam(team);
        FlockAIController& controller = object.AddComponent<FlockAIController>();
        controller.SetPawn(&pawn);
        // The team and the controller's pawn are set first, so the flock never holds a half-built
        // soldier.
        if (registered) m_flock->AddFlockAgentPawn(&pawn);
        return {&pawn, &controller};
    }

    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
    FlockManager* m_flock = nullptr;
};

// The radius shrinks with the share of soldiers still alive but keeps a quarter of its base: with
// 5 + 4 of 10 alive it is (0.75 x 0.9 + 0.25) x 5 = 4.625, with 2 + 3 alive 3.125. Here inf is the
// largest float and means no limit, which holds while nobody has died, when one enemy is left and
// when there is no initial count.
TEST(FlockAIControllerSearchRadius, ShrinksAsTheBattleThinsOut) {
    const float inf = std::numeric_limits<float>::max();
    struct Case {
        int own, other, initial;
        float expected;
    };
    for (const Case c : {
             Case{5, 5, 10, inf}, // nobody died yet
             Case{5, 4, 10, (0.75f * 0.9f + 0.25f) * 5.0f}, Case{2, 3, 10, (0.75f * 0.5f + 0.25f) * 5.0f},
             Case{4, 1, 10, inf}, // one enemy left
             Case{1, 0, 0, inf},  // no initial count (dismounted rider): no division
         }) {
        EXPECT_FLOAT_EQ(FlockAIController::SearchRadius(c.own, c.other, c.initial, 5.0f), c.expected);
    }
}

TEST_F(FlockAIControllerTest, ChasingAStandingEnemyGivesTheUnitVector) {
    Unit chaser = Soldier({0.0f, 0.0f, 0.0f}, 0);
    Unit target = Soldier({0.0f, 0.0f, 3.0f}, 1);
    chaser.controller->ChooseNearestEnemy(std::numeric_limits<float>::max());
    ASSERT_EQ(chaser.controller->GetTargetPawn(), target.pawn);
    EXPECT_EQ(target.pawn->GetHunter(), chaser.pawn);
    // The controller keeps its chosen target although the flock no longer lists it, so attraction
    // alone shapes the velocity.
    m_flock->RemoveControlledPawn(target.pawn); // no neighbours to push
    // The target is 3 away, yet the pull has length 1: distance gives the direction and not the
    // speed. The limit does not stretch the result either.
    chaser.controller->RunTowardsEnemy(m_flock->MaxVelocity(), 1.0f);
    const glm::vec3 v = chaser.pawn->GetTargetVelocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    EXPECT_NEAR(v.z, 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(v), 1.0f, 1e-5f);
}

// The raised weighting makes the pull far longer than the limit of 2, so the result must come out
// at exactly 2. Together with the unit vector of the test before, this shows that the limit cuts
// long velocities and leaves short ones alone.
TEST_F(FlockAIControllerTest, SpeedLimitOnlyCaps) {
    Unit chaser = Soldier({0.0f, 0.0f, 0.0f}, 0);
    FlockManager::Tuning tuning;
    tuning.attractionWeighting = 9.0f;
    m_flock->SetTuning(tuning);
    Unit target = Soldier({4.0f, 0.0f, 0.0f}, 1);
    chaser.controller->ChooseNearestEnemy(std::numeric_limits<float>::max());
    m_flock->RemoveControlledPawn(target.pawn);
    chaser.controller->RunTowardsEnemy(2.0f, 1.0f);
    EXPECT_NEAR(glm::length(chaser.pawn->GetTargetVelocity()), 2.0f, 1e-5f);
}

TEST_F(FlockAIControllerTest, VeerTurnsTheTargetVelocityKeepingItsLength) {
    Unit unit = Soldier({0.0f, 0.0f, 0.0f}, 0);
    unit.pawn->SetTargetVelocity({2.0f, 0.0f, 0.0f});
    m_engine.RunFrame(0.1); // frame dt 0.1 s
    // The turn is rate times frame time, 1 rad/s x 0.1 s = 0.1 rad, out of the quarter turn
    // between +x and the goal. The frame above is needed because the call reads its duration.
    unit.controller->VeerTowardsPosition({0.0f, 0.0f, 5.0f}, 1.0f);
    const glm::vec3 v = unit.pawn->GetTargetVelocity();
    EXPECT_NEAR(glm::length(v), 2.0f, 1e-4f);
    EXPECT_NEAR(std::atan2(v.z, v.x), 0.1f, 1e-4f); // turned 0.1 rad towards +z
}

// A turn normally ends in a charge. With the target on the ground the hunter has to stay in TURN
// however long it has waited, and go on as soon as the target stands.
TEST_F(FlockAIControllerTest, TurnWaitsWhileTheTargetLiesDown) {
    Unit hunter = Soldier({0.0f, 0.0f, 0.0f}, 0);
    Unit target = Soldier({0.0f, 0.0f, 6.0f}, 1);
    m_engine.RunFrame(DT); // first frames: IDLE
    hunter.controller->ChooseNearestEnemy(std::numeric_limits<float>::max());
    target.pawn->KnockDown();
    ASSERT_TRUE(target.pawn->IsLyingDown());
    hunter.controller->ChangeStateRemotely(BehaviourState::TURN);
    m_engine.RunFrames(60, DT); // far past the longest turn
    EXPECT_EQ(hunter.controller->GetState(), BehaviourState::TURN);
    target.controller->ChangeStateRemotely(BehaviourState::IDLE);
    target.pawn->PlayCelebrateAnim(); // stands it up
    // The turn time ran out long ago, so two frames are enough to reach CHARGE.
    m_engine.RunFrames(2, DT);
    EXPECT_EQ(hunter.controller->GetState(), BehaviourState::CHARGE);
}

// The soldier is alone, so it has no target to turn to. It must fall back to SEARCH within half a
// second instead of waiting in TURN for good.
TEST_F(FlockAIControllerTest, TurnWithoutTargetSearchesAgain) {
    Unit hunter = Soldier({0.0f, 0.0f, 0.0f}, 0);
    m_engine.RunFrame(DT);
    hunter.controller->ChangeStateRemotely(BehaviourState::TURN);
    m_engine.RunFrames(30, DT);
    EXPECT_EQ(hunter.controller->GetState(), BehaviourState::SEARCH);
}

// The first frame after the request enters RETREAT and widens the radius from 5 to 6. The next
// finds the soldier at distance 0 from its centre and sends it back to SEARCH, and the wider
// radius stays.
TEST_F(FlockAIControllerTest, RetreatLeavesTheBattleRadiusAtSix) {
    Unit unit = Soldier({0.0f, 0.0f, 0.0f}, 0);
    m_engine.RunFrame(DT);
    EXPECT_FLOAT_EQ(unit.controller->BattleRadius(), 5.0f);
    unit.controller->ChangeStateRemotely(BehaviourState::RETREAT);
    m_engine.RunFrame(DT);
    EXPECT_FLOAT_EQ(unit.controller->BattleRadius(), FlockAIController::RETREAT_BATTLE_RADIUS);
    // Inside the radius of its battle centre (the origin): back to SEARCH.
    m_engine.RunFrame(DT);
    EXPECT_EQ(unit.controller->GetState(), BehaviourState::SEARCH);
    EXPECT_FLOAT_EQ(unit.controller->BattleRadius(), FlockAIController::RETREAT_BATTLE_RADIUS);
}

// Round over reaches both controllers, so DEAD has to hold against the change to CELEBRATE.
TEST_F(FlockAIControllerTest, RoundOverCelebratesButTheDeadStayDead) {
    Unit alive = Soldier({0.0f, 0.0f, 0.0f}, 0);
    Unit dead = Soldier({5.0f, 0.0f, 0.0f}, 1);
    m_engine.RunFrame(DT);
    dead.pawn->Die();
    m_engine.RunFrame(DT);
    GameplayEvents::SendRoundOver(true);
    m_engine.RunFrames(2, DT);
    EXPECT_EQ(alive.controller->GetState(), BehaviourState::CELEBRATE);
    EXPECT_EQ(dead.controller->GetState(), BehaviourState::DEAD);
}

// The target still counts right after its death and at 0.5 s, but no longer at 0.5 + 0.6 = 1.1 s.
// The hunter stays idle and no other enemy exists, so nothing can replace the target meanwhile.
TEST_F(FlockAIControllerTest, ADeadTargetCountsForOneSecond) {
    Unit hunter = Soldier({0.0f, 0.0f, 0.0f}, 0);
    Unit target = Soldier({0.0f, 0.0f, 6.0f}, 1);
    m_engine.RunFrame(DT);
    hunter.controller->ChooseNearestEnemy(std::numeric_limits<float>::max());
    target.pawn->Die();
    EXPECT_TRUE(hunter.controller->IHaveAnEnemy());
    m_engine.RunFor(0.5, DT);
    EXPECT_TRUE(hunter.controller->IHaveAnEnemy());
    m_engine.RunFor(0.6, DT);
    EXPECT_FALSE(hunter.controller->IHaveAnEnemy());
}

TEST_F(FlockAIControllerTest, BattleStartSendsSoldiersSearchingAndArchersAiming) {
    Unit soldier = Soldier({0.0f, 0.0f, 0.0f}, 0);
    Unit archer = Soldier({0.0f, 0.0f, -10.0f}, 0);
    // The type is set before the first frame and decides where the same battle start event sends
    // the soldier.
    archer.controller->SetAiType(AiType::ARCHER);
    m_engine.RunFrame(DT);
    EXPECT_EQ(soldier.controller->GetState(), BehaviourState::IDLE);
    GameplayEvents::SendBattleStart();
    m_engine.RunFrame(DT);
    EXPECT_EQ(soldier.controller->GetState(), BehaviourState::SEARCH);
    EXPECT_EQ(archer.controller->GetState(), BehaviourState::FIND_DISTANT_TARGET);
    // No settings: the fire time is guarded, not 0.
    EXPECT_GE(archer.controller->ArcherFireTime(), FlockAIController::MIN_ARCHER_FIRE_TIME);
}

} // namespace
