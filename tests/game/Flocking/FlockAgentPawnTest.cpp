/*
 * Tests the soldier's body: how forces move it, how it takes damage and dies, and how its ragdoll
 * holds together. Force tests use small hand-built bodies of mass 1 without gravity, so an
 * expected velocity can be worked out from force and step time. Tests of dying and standing use
 * soldiers from the registered template, on the ground that the fixture adds. A force added in one
 * frame's update acts in the next frame's physics step, which is why these tests run an extra
 * frame before they read a velocity.
 */
#include "game/Flocking/FlockAgentPawn.hpp"
#include "../SoldierTestSupport.hpp"

#include "content/units/SoldierTemplates.hpp"
#include "content/units/WeaponTemplates.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/HumanoidPuppet.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/time/Time.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Gameplay/UnitSpawnData.hpp"
#include "game/Misc/MeshLook.hpp"
#include "tests/support/CleanStatics.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using gametest::FRAME;

class FlockAgentPawnTest : public ::testing::Test {
protected:
    FlockAgentPawnTest() { gametest::AddSoldierGround(); }

    // A bare body: a main body with no collider and no gravity, so only the force matching moves it.
    FlockAgentPawn& MakeBareBody() {
        eng::CreationBatch batch;
        eng::Object& object = eng::Object::Create("Bare");
        auto& body = object.AddComponent<eng::RigidBody>(1.0f);
        body.SetUseGravity(false);
        auto& pawn = object.AddComponent<FlockAgentPawn>();
        pawn.SetRigidbody(&body);
        return pawn;
    }

    // A body whose ragdoll stands beside it, high above the ground with gravity off, so nothing but the
    // test moves the bodies.
    FlockAgentPawn& MakeRagdollBody() {
        // World gravity is switched off as well as the main body's, because the ragdoll's bodies
        // would otherwise fall during the test.
        eng::Physics::SetGravity(glm::vec3(0.0f));
        eng::CreationBatch batch;
        eng::Object& root = eng::Object::Create("Unit");
        root.GetTransform().SetPosition({0.0f, 10.0f, 0.0f});
        eng::Object& object = eng::Object::Create("Pawn", &root);
        eng::Puppet& puppet = eng::BuildHumanoidPuppet(object);
        // The ragdoll is built under the pawn and then moved up beside it. As a sibling it stays
        // where it is when a test moves the pawn, which the drift test relies on.
        puppet.Owner().SetParent(&root, true);
        auto& body = object.AddComponent<eng::RigidBody>(1.0f);
        body.SetUseGravity(false);
        auto& pawn = object.AddComponent<FlockAgentPawn>();
        pawn.SetRigidbody(&body);
        pawn.SetPuppet(&puppet);
        return pawn;
    }

    // Instantiates the whole unit at the given position without rotation (glm takes w first, so 1,
    // 0, 0, 0 is the identity) and returns the pawn inside it. The unit's root is the pawn's
    // parent.
    FlockAgentPawn& SpawnSoldier(const glm::vec3& position, int team) {
        eng::Object* root = eng::Templates::Instantiate(content::SOLDIER_TEMPLATE, nullptr, position,
                                                        glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        auto* pawn = root->GetComponentInChildren<FlockAgentPawn>();
        pawn->SetTeam(team);
        return *pawn;
    }

    static float HeadHeight(const FlockAgentPawn& pawn) {
        eng::Puppet* puppet = pawn.GetPuppet();
        return puppet->MuscleAt(puppet->FindMuscle("Head"))->body->Position().y;
    }

    // How far the bodies have pulled away from their joints (the distance to the parent body beyond the
    // rest distance), worst muscle.
    static float WorstStretch(FlockAgentPawn& pawn) {
        float worst = 0.0f;
        const auto muscles = pawn.GetPuppet()->Muscles();
        // Starts at 1 because the first muscle is the root of the skeleton and has no parent to be
        // measured against.
        for (std::size_t i = 1; i < muscles.size(); ++i) {
            const auto& parent = muscles[static_cast<std::size_t>(muscles[i].parent)];
            const float rest = glm::distance(muscles[i].restPosition, parent.restPosition);
            const float now = glm::distance(muscles[i].body->Position(), parent.body->Position());
            // Only pulling apart counts: bones 0.4 apart at rest and 0.5 now give 0.1, while bones
            // pushed together give a negative value that never beats the starting 0.
            worst = std::max(worst, now - rest);
        }
        return worst;
    }

    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
};

TEST_F(FlockAgentPawnTest, MatchesTheTargetVelocityWithAForceOfTheVelocityError) {
    FlockAgentPawn& pawn = MakeBareBody();
    m_engine.RunFrame(FRAME);
    // The body is at rest, so the velocity error is the full 3 along x.
    pawn.SetTargetVelocity({3.0f, 5.0f, 0.0f}); // y is never matched
    m_engine.RunFrame(FRAME);                   // the update adds the force
    m_engine.RunFrame(FRAME);                   // the next step applies it
    // F = 3 x 500 x FM(2) x (1/60) = 50 N on 1 kg for one 0.01 s step.
    const glm::vec3 velocity = pawn.GetVelocity();
    EXPECT_NEAR(velocity.x, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(velocity.z, 0.0f);
    // Facing turns at once to the heading of the target velocity (+x).
    EXPECT_NEAR(pawn.GetTransform().Forward().x, 1.0f, 1e-4f);
}

// The threshold is compared with the squared force. At 0.1 it takes a force of about 0.32, a
// velocity error of about 0.019, before the body is pushed at all. A body that is nearly at its
// target velocity is therefore left alone, and the speed stays exactly 0.
TEST_F(FlockAgentPawnTest, SkipsForcesBelowTheThreshold) {
    FlockAgentPawn& pawn = MakeBareBody();
    m_engine.RunFrame(FRAME);
    // |F|^2 = (0.005 x 500 x 2 / 60)^2 ~ 0.007, below the default 0.1.
    pawn.SetTargetVelocity({0.005f, 0.0f, 0.0f});
    m_engine.RunFrames(3, FRAME);
    EXPECT_FLOAT_EQ(pawn.GetVelocity().x, 0.0f);
}

TEST_F(FlockAgentPawnTest, DriftFromTheHipsOverridesTheBehaviourWithinOneFrame) {
    FlockAgentPawn& pawn = MakeRagdollBody();
    m_engine.RunFrame(FRAME);
    pawn.SetPinWeight(0.0f);
    const glm::vec3 hips = pawn.Hips()->GetTransform().Position();
    // The root 1 unit from its hips; the behaviour wants the other way.
    pawn.GetTransform().SetPosition({hips.x + 1.0f, 10.0f, hips.z});
    // Followed alone, this target would push the body to about +1.7 m/s (10 x 500 x 2 / 60 = 167 N
    // for 0.01 s). The result of -6 shows that the pull to the hips replaces it rather than being
    // added to it.
    pawn.SetTargetVelocity({10.0f, 0.0f, 0.0f});
    m_engine.RunFrame(FRAME);
    m_engine.RunFrame(FRAME);
    // Wanted: back to 0.4 from the hips in a frame, (0.4 - 1) / (1/60) = -36 m/s; the force
    // -36 x 500 x 2 / 60 = -600 N acts on 1 kg for a 0.01 s step.
    EXPECT_NEAR(pawn.GetVelocity().x, -6.0f, 0.05f);
}

// One run of the timed push: the physics step, the requested duration and the number of steps in
// which the push must act.
struct TimedForceCase {
    float step;
    float duration;
    int steps;
};

class TimedForceTest : public FlockAgentPawnTest, public ::testing::WithParamInterface<TimedForceCase> {};

TEST_P(TimedForceTest, PushesEveryRagdollBodyForWholeFixedSteps) {
    const TimedForceCase& param = GetParam();
    // Set before the body is built and the first frame runs, so the whole test uses one step
    // length.
    eng::Time::SetFixedDeltaTime(param.step);
    FlockAgentPawn& pawn = MakeRagdollBody();
    m_engine.RunFrame(FRAME);
    // Without pinning nothing holds the ragdoll to a pose from outside, so its total momentum can
    // come only from the pushes.
    pawn.SetPinWeight(0.0f);
    const std::size_t bodies = pawn.RagdollBodies().size();
    ASSERT_EQ(bodies, static_cast<std::size_t>(eng::HumanoidBone::COUNT));
    pawn.ApplyForceToWholeRagdollOverDuration({1.0f, 0.0f, 0.0f}, param.duration);
    // Three times the longest duration used, so the push has ended and its timer has run out
    // before the sums are taken.
    m_engine.RunFor(0.3, FRAME);
    // Joints only move momentum between the bodies: the total is the pushes' sum.
    float momentum = 0.0f;
    for (const auto& body : pawn.RagdollBodies())
        momentum += body->Mass() * body->Velocity().x;
    // Each body gets a force of 1 for the given steps whatever its mass: 11 steps of 0.01 s give
    // 0.11 per body, 5 steps of 0.02 s give 0.10.
    EXPECT_NEAR(momentum, static_cast<float>(bodies) * param.step * static_cast<float>(param.steps), 2e-3f);
    EXPECT_LE(pawn.ForceOverDurationTimer(), 0.0f);
}

// The count is not always duration over step: 0.1 s in steps of 0.01 s pushes 11 times, but in
// steps of 0.02 s 5 times, and 0.01 s in one such step once.
INSTANTIATE_TEST_SUITE_P(Steps, TimedForceTest,
                         ::testing::Values(TimedForceCase{0.01f, 0.1f, 11}, TimedForceCase{0.02f, 0.1f, 5},
                                           TimedForceCase{0.01f, 0.01f, 1}));

TEST_F(FlockAgentPawnTest, ArchersDieFromAnyHitOthersWhenHealthRunsOut) {
    FlockAgentPawn& soldier = MakeBareBody();
    FlockAgentPawn& archer = MakeBareBody();
    m_engine.RunFrame(FRAME);
    archer.SetAiControllerType(AiType::ARCHER);
    soldier.SetHealth(25.0f);
    EXPECT_FALSE(archer.IsDead());
    // DoDamage is called on the attacker and returns whether the victim died. Half a point kills
    // the archer, whose health is otherwise untouched.
    EXPECT_TRUE(soldier.DoDamage(&archer, 0.5f));
    EXPECT_TRUE(archer.IsDead());
    // 25 - 20 leaves 5, so the soldier lives. The 10 that follows would take it to -5, but health
    // stops at 0.
    EXPECT_FALSE(archer.DoDamage(&soldier, 20.0f));
    EXPECT_FLOAT_EQ(soldier.Health(), 5.0f);
    // The behaviour passes -1: the body's own attack power (10) applies.
    EXPECT_TRUE(archer.DoDamage(&soldier, -1.0f));
    EXPECT_TRUE(soldier.IsDead());
    EXPECT_FLOAT_EQ(soldier.Health(), 0.0f);
    // A missing victim is accepted and counts as no kill.
    EXPECT_FALSE(soldier.DoDamage(nullptr, 10.0f));
}

TEST_F(FlockAgentPawnTest, SettingsWithoutHealthOrAttackKeepTheTemplateValues) {
    FlockAgentPawn& pawn = MakeBareBody();
    // Zero, negative and NaN values must all be ignored, leaving health at 100 and attack power at
    // 10.
    for (const float bad : {0.0f, -5.0f, std::nanf("")}) {
        pawn.SetHealth(bad);
        pawn.SetDamagePower(bad);
    }
    EXPECT_FLOAT_EQ(pawn.MaxHealth(), 100.0f);
    EXPECT_FLOAT_EQ(pawn.AttackPower(), 10.0f);
    // NaN damage has to be refused before the subtraction: health would become NaN, and a
    // comparison with 0 would then never find the soldier dead.
    EXPECT_FALSE(pawn.TakeDamage(std::nanf("")));
    EXPECT_FLOAT_EQ(pawn.Health(), 100.0f);
}

// The events are logged in order, since the order is what is tested. An ordinary death reports the
// team member at once. The death that empties a team sends the final blow first and holds back the
// team's report, and with it the end of the round, until the zoom is over.
TEST_F(FlockAgentPawnTest, TheLastDeathOfATeamCountsOnlyOnceTheZoomEnds) {
    std::vector<std::string> log;
    GameplayEvents::FinalBlow.Subscribe([&] { log.push_back("final blow"); });
    GameplayEvents::PawnDied.Subscribe([&](FlockAgentPawn&) { log.push_back("pawn died"); });
    GameplayEvents::TeamMemberDied.Subscribe(
        [&](int team) { log.push_back("died " + std::to_string(team)); });
    GameplayEvents::RoundOver.Subscribe([&](bool win) { log.push_back(win ? "won" : "lost"); });

    TeamsManager* teams = TeamsManager::Instance();
    eng::Object& start = eng::Object::Create("EnemyStart");
    start.GetTransform().SetPosition({0.0f, 0.0f, 8.0f});
    teams->SetTeamSpawnPoint(1, &start);
    UnitSpawnData record;
    record.UnitType = TeamsManager::SOLDIER_CLIENT_ID;
    record.UnitPrefab = eng::Template::FromPath(content::SOLDIER_TEMPLATE);
    record.Health = 30.0f;
    record.Strength = 5.0f;
    // Two equal enemies, so the first death is an ordinary one and the second empties the team.
    // Their health and strength come from the record and not from the template.
    teams->SpawnEnemies(std::vector<UnitSpawnData>{record, record});
    m_engine.RunFrame(FRAME);
    std::vector<FlockAgentPawn*> enemies = FlockManager::Instance()->GetPawnsInTeam(1);
    ASSERT_EQ(enemies.size(), 2u);
    EXPECT_FLOAT_EQ(enemies[0]->MaxHealth(), 30.0f);
    EXPECT_FLOAT_EQ(enemies[0]->AttackPower(), 5.0f);

    enemies[0]->Die();
    enemies[0]->Die(); // once only
    EXPECT_EQ(log, (std::vector<std::string>{"died 1", "pawn died"}));
    EXPECT_EQ(GameManager::DeathIconCount(), 1);
    EXPECT_EQ(enemies[0]->Hips()->Layer(), eng::Layers::RAGDOLL_DEAD);
    EXPECT_EQ(enemies[0]->BodyMaterial().colour, enemies[0]->DeadMaterial().colour);

    log.clear();
    // 100 damage against 30 health. The team's "died 1" must be missing from the log at this
    // point, and no second death icon is counted.
    enemies[1]->TakeDamage(100.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"final blow", "pawn died"}));
    EXPECT_GT(enemies[1]->ForceOverDurationTimer(), 0.0f);
    EXPECT_EQ(GameManager::DeathIconCount(), 1);
    // Stops as soon as the two held-back entries arrive, and gives up after 10 s so that a zoom
    // that never ends fails the check below instead of hanging.
    for (double t = 0.0; t < 10.0 && log.size() < 4; t += FRAME)
        m_engine.RunFrame(FRAME);
    EXPECT_EQ(log, (std::vector<std::string>{"final blow", "pawn died", "died 1", "won"}));
}

TEST_F(FlockAgentPawnTest, ABodyLeavesTheRegistriesWhenDestroyed) {
    FlockAgentPawn& pawn = SpawnSoldier({0.0f, 0.0f, 0.0f}, 0);
    // Only the flock is told about the soldier by hand; its entry among the alive pawns appears
    // without a call from this test. Destroying the unit's root must clear both lists.
    FlockManager::Instance()->AddFlockAgentPawn(&pawn);
    m_engine.RunFrame(FRAME);
    ASSERT_EQ(TeamsManager::Instance()->GetAlivePawns().size(), 1u);
    ASSERT_EQ(FlockManager::Instance()->FlockSize(), 1);
    eng::Destroy(pawn.Owner().Parent());
    m_engine.RunFrame(FRAME);
    EXPECT_TRUE(TeamsManager::Instance()->GetAlivePawns().empty());
    EXPECT_TRUE(FlockManager::Instance()->AllPawns().empty());
}

TEST_F(FlockAgentPawnTest, ASoldierStandsAtPinWeightNineTenthsAndCollapsesWhenKilled) {
    FlockAgentPawn& pawn = SpawnSoldier({0.0f, 0.0f, 0.0f}, 1);
    // Tells whether the soldier still exists after three seconds, before the plain reference is
    // used again.
    const eng::Handle<FlockAgentPawn> handle(pawn);
    m_engine.RunFrame(FRAME);
    pawn.SetPinWeight(FlockAgentPawn::STANDAR_WEIGHT);
    m_engine.RunFor(3.0, FRAME);
    ASSERT_TRUE(handle);
    EXPECT_GT(HeadHeight(pawn), 1.5f);
    EXPECT_GT(pawn.Hips()->GetTransform().Position().y, 0.8f);
    EXPECT_EQ(pawn.BodyMaterial().colour, pawn.TeamMaterial(1).colour);

    // The same head that stayed above 1.5 while pinned must end below 0.5, so death has to release
    // the ragdoll and let it fall.
    pawn.Die();
    m_engine.RunFor(3.0, FRAME);
    EXPECT_LT(HeadHeight(pawn), 0.5f);
}

// Away from the origin, a body or joint placed without the unit's offset would be torn metres from
// its parent and show up as stretch.
TEST_F(FlockAgentPawnTest, ASoldierPlacedAwayFromTheOriginHoldsTogetherThroughAJump) {
    FlockAgentPawn& pawn = SpawnSoldier({6.0f, 0.0f, -9.0f}, 0);
    m_engine.RunFrame(FRAME);
    pawn.SetPinWeight(FlockAgentPawn::STANDAR_WEIGHT);
    m_engine.RunFor(0.5, FRAME);
    pawn.DoJumpAttack();
    // A first charge's push: forward 75 x FM, up 236 x FM on every body.
    pawn.ApplyForceToWholeRagdollOverDuration({0.0f, 472.0f, 150.0f}, 0.1f);
    float worst = 0.0f;
    // The worst stretch is taken over a whole second and not just at the end, because joints could
    // part during the 0.1 s push and close again later.
    for (int frame = 0; frame < 60; ++frame) {
        m_engine.RunFrame(FRAME);
        worst = std::max(worst, WorstStretch(pawn));
    }
    EXPECT_LT(worst, 0.35f);
}

} // namespace
