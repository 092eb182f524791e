/*
 * Checks the flock manager's registry and the two questions asked of it: how hard neighbours push
 * a body, and which enemy a body should hunt. Pawns are placed by hand, given a team and added to
 * the manager, and the queries are then called directly, so most checks need no frame. A frame is
 * run where an object has been destroyed, to see that the answers hold once the engine has dealt
 * with it. The fixture's manager pointer is what the pawn helper registers with, so it has to
 * point at a live manager before a pawn is made.
 */
#include "game/Flocking/FlockManager.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "game/Flocking/FlockAIController.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/UI/UnitHUD.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

class FlockManagerTest : public ::testing::Test {
protected:
    // The body runs after the members are initialised, so the engine already exists when the
    // manager is created.
    FlockManagerTest() { m_flock = &eng::Object::Create("Flock").AddComponent<FlockManager>(); }

    // A bare body at a spot (no rigid body: its position is its object's).
    FlockAgentPawn& Pawn(glm::vec3 position, int team, bool registered = true) {
        eng::Object& object = eng::Object::Create("Pawn");
        object.GetTransform().SetPosition(position);
        FlockAgentPawn& pawn = object.AddComponent<FlockAgentPawn>();
        pawn.SetTeam(team);
        if (registered) m_flock->AddFlockAgentPawn(&pawn);
        return pawn;
    }

    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
    FlockManager* m_flock = nullptr;
};

TEST_F(FlockManagerTest, RepulsionFallsOffWithDistanceAndStopsAtTenRanges) {
    struct Case {
        float distance;
        float expectedPush;
    };
    // The push is 1 / distance below the limit: 1 / 5 = 0.2 and 1 / 2 = 0.5. At exactly 10 it is
    // already 0, where the formula would still give 0.1.
    for (const Case c : {Case{5.0f, 0.2f}, Case{2.0f, 0.5f}, Case{10.0f, 0.0f}, Case{12.0f, 0.0f}}) {
        SCOPED_TRACE(c.distance);
        eng::ResetAllStatics();
        FlockManager& flock = eng::Object::Create("Flock").AddComponent<FlockManager>();
        // Pawn() registers through m_flock, so it must be switched to this case's manager before
        // the bodies are made.
        m_flock = &flock;
        FlockAgentPawn& a = Pawn({0.0f, 0.0f, 0.0f}, 0);
        // With the height counted, the first case would be sqrt(25 + 9) = 5.83 apart and push by
        // 0.17 instead of 0.2.
        FlockAgentPawn& b = Pawn({c.distance, 3.0f, 0.0f}, 1); // height ignored
        const glm::vec3 onA = flock.CumulativeRepulsiveForce(a);
        const glm::vec3 onB = flock.CumulativeRepulsiveForce(b);
        EXPECT_NEAR(onA.x, -c.expectedPush, 1e-5f);
        EXPECT_NEAR(onB.x, c.expectedPush, 1e-5f);
        EXPECT_FLOAT_EQ(onA.y, 0.0f);
        EXPECT_FLOAT_EQ(onA.z, 0.0f);
    }
}

// Two bodies at distance 0 have no direction between them. A plain division would give NaN, which
// fails these comparisons.
TEST_F(FlockManagerTest, BodiesOnOneSpotAddNothing) {
    FlockAgentPawn& a = Pawn({1.0f, 0.0f, 1.0f}, 0);
    Pawn({1.0f, 0.0f, 1.0f}, 1);
    const glm::vec3 push = m_flock->CumulativeRepulsiveForce(a);
    EXPECT_FLOAT_EQ(push.x, 0.0f);
    EXPECT_FLOAT_EQ(push.z, 0.0f);
}

// The steps build on each other: hunters set in one step stay set for the next, so their order
// matters.
TEST_F(FlockManagerTest, TargetSearchPrefersUnhuntedThenArchersThenNearest) {
    FlockAgentPawn& hunter = Pawn({0.0f, 0.0f, 0.0f}, 0);
    FlockAgentPawn& otherHunter = Pawn({0.0f, 0.0f, -1.0f}, 0);
    FlockAgentPawn& nearSoldier = Pawn({0.0f, 0.0f, 2.0f}, 1);
    FlockAgentPawn& archer = Pawn({0.0f, 0.0f, 30.0f}, 1);
    archer.SetAiControllerType(AiType::ARCHER);
    m_flock->AddArcher(&archer);
    for (FlockAgentPawn* pawn : {&hunter, &otherHunter, &nearSoldier})
        pawn->SetBattleCentre(glm::vec3(0.0f));
    archer.SetBattleCentre(glm::vec3(0.0f)); // 30 from its centre: outside any radius below

    // Nobody hunts the soldier inside the radius: it wins over the far archer.
    EXPECT_EQ(m_flock->FindNearestEnemy(hunter, 5.0f), &nearSoldier);
    // Hunted: an unhunted archer anywhere comes first.
    nearSoldier.SetHunter(&otherHunter);
    EXPECT_EQ(m_flock->FindNearestEnemy(hunter, 5.0f), &archer);
    // Archer hunted too: the nearest enemy inside the radius, hunted or not.
    archer.SetHunter(&otherHunter);
    EXPECT_EQ(m_flock->FindNearestEnemy(hunter, 5.0f), &nearSoldier);
    // Nobody inside the radius: any archer.
    EXPECT_EQ(m_flock->FindNearestEnemy(hunter, 1.0f), &archer);
    // Own team never.
    EXPECT_EQ(m_flock->FindNearestEnemy(nearSoldier, 100.0f), &hunter);
}

TEST_F(FlockManagerTest, RegistryQueriesByTeamSkipDestroyedBodies) {
    FlockAgentPawn& a = Pawn({0.0f, 0.0f, 0.0f}, 0);
    FlockAgentPawn& b = Pawn({1.0f, 0.0f, 0.0f}, 1);
    FlockAgentPawn& c = Pawn({2.0f, 0.0f, 0.0f}, 0);
    EXPECT_EQ(m_flock->FlockSize(), 3);
    // The index counts within the team and starts at 0, so 1 is the second team 0 body added. Team
    // 1 has a single body, and an index past the end gives null.
    EXPECT_EQ(m_flock->GetTeamMember(0, 1, false), &c);
    EXPECT_EQ(m_flock->GetTeamMember(1, 1, false), nullptr);
    // The count drops at once, before a frame has run; the frame below must not change it again.
    eng::Destroy(&a.Owner());
    EXPECT_EQ(m_flock->FlockSize(), 2);
    EXPECT_EQ(m_flock->GetPawnsInTeam(0), std::vector<FlockAgentPawn*>{&c});
    // The argument is the team to leave out. With one body left outside team 0, the random pick
    // has a single possible result.
    EXPECT_EQ(m_flock->GetRandomAlivePawn(0), &b);
    m_engine.RunFrame(0.01);
    EXPECT_EQ(m_flock->FlockSize(), 2);
}

TEST_F(FlockManagerTest, InstanceIsClearedWhenDestroyed) {
    EXPECT_EQ(FlockManager::Instance(), m_flock);
    eng::Destroy(&m_flock->Owner());
    m_engine.RunFrame(0.01);
    EXPECT_EQ(FlockManager::Instance(), nullptr);
}

} // namespace
