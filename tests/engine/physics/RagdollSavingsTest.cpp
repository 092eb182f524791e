#include "PhysicsTestSupport.hpp"

#include "engine/physics/ConfigurableJoint.hpp"
#include "engine/physics/HumanoidPuppet.hpp"
#include "engine/physics/Puppet.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace eng::testing {
namespace {

RagdollSavings AllSavings() {
    RagdollSavings savings;
    savings.pinnedIgnorePinned = true;
    savings.corpsesIgnoreCorpses = true;
    savings.settle = true;
    return savings;
}

class RagdollSavingsTest : public PhysicsFixture {
protected:
    // A two-box corpse lying on the floor, the first box its hips.
    std::vector<RigidBody*> LyingCorpse(float x = 0.0f) {
        std::vector<RigidBody*> bodies{&AddBox("Hips", {x, 0.5f, 0.0f}),
                                       &AddBox("Leg", {x + 1.2f, 0.5f, 0.0f})};
        world.AddCorpse(bodies);
        return bodies;
    }
    [[nodiscard]] int Settled() const { return world.Stats().settledBodies; }
};

TEST_F(RagdollSavingsTest, ACorpseAtRestSettlesAndWakesWhenHit) {
    world.SetRagdollSavings(AllSavings());
    AddFloor();
    const std::vector<RigidBody*> corpse = LyingCorpse();
    engine.RunFor(1.5, STEP);
    EXPECT_EQ(Settled(), 2);
    EXPECT_TRUE(corpse[0]->IsSleeping());
    const int awake = world.Stats().awakeBodies;
    EXPECT_EQ(awake, 0);

    // A crate thrown into the hips: the whole corpse takes part again, and is shoved.
    RigidBody& crate = AddBox("Crate", {-2.0f, 0.5f, 0.0f}, 20.0f);
    crate.SetVelocity({8.0f, 0.0f, 0.0f});
    bool woke = false;
    for (int i = 0; i < 100 && !woke; ++i) {
        Steps(1);
        woke = Settled() == 0;
    }
    EXPECT_TRUE(woke);
    EXPECT_FALSE(corpse[1]->IsSleeping());
    // Once all is still again it settles again.
    engine.RunFor(3.0, STEP);
    EXPECT_EQ(Settled(), 2);
}

TEST_F(RagdollSavingsTest, CodeThatPushesOrMovesASettledCorpseWakesIt) {
    world.SetRagdollSavings(AllSavings());
    AddFloor();
    const std::vector<RigidBody*> corpse = LyingCorpse();
    engine.RunFor(1.5, STEP);
    ASSERT_EQ(Settled(), 2);
    corpse[1]->AddForce({0.0f, 0.0f, 4.0f}, ForceMode::VelocityChange);
    Steps(10);
    EXPECT_EQ(Settled(), 0);
    EXPECT_GT(corpse[1]->Position().z, 0.1f);

    engine.RunFor(3.0, STEP);
    ASSERT_EQ(Settled(), 2);
    corpse[0]->GetTransform().SetPosition({5.0f, 0.5f, 0.0f});
    Steps(1);
    EXPECT_EQ(Settled(), 0);
    EXPECT_NEAR(corpse[0]->Position().x, 5.0f, 0.05f);
}

TEST_F(RagdollSavingsTest, ACorpseHeldUpByALivingBodyDoesNotSettleInTheAir) {
    world.SetRagdollSavings(AllSavings());
    AddFloor();
    RigidBody& living = AddBox("Living", {0.0f, 0.5f, 0.0f}, 50.0f);
    living.SetSleepingAllowed(false); // as the living in a battle
    RigidBody& hips = AddBox("Hips", {0.0f, 1.5f, 0.0f});
    const std::array<RigidBody*, 1> corpse{&hips};
    world.AddCorpse(corpse);
    engine.RunFor(2.0, STEP);
    EXPECT_EQ(Settled(), 0);
    // The support goes: the corpse falls to the ground, and rests there.
    Destroy(&living.Owner());
    engine.RunFor(2.0, STEP);
    EXPECT_LT(hips.Position().y, 0.6f);
    EXPECT_EQ(Settled(), 1);
}

TEST_F(RagdollSavingsTest, WithoutTheSavingsCorpsesStayOrdinaryBodies) {
    AddFloor();
    const std::vector<RigidBody*> corpse = LyingCorpse();
    engine.RunFor(3.0, STEP);
    EXPECT_EQ(Settled(), 0);
    EXPECT_EQ(world.Stats().awakeBodies,
              2 - (corpse[0]->IsSleeping() ? 1 : 0) - (corpse[1]->IsSleeping() ? 1 : 0));

    // Turning settling off wakes the settled.
    world.SetRagdollSavings(AllSavings());
    engine.RunFor(1.5, STEP);
    ASSERT_EQ(Settled(), 2);
    world.SetRagdollSavings(RagdollSavings{});
    EXPECT_EQ(Settled(), 0);
    EXPECT_FALSE(corpse[0]->IsSleeping());
}

// A settled corpse of two 30 kg boxes and a living box touching it: only a touch that could shift the
// whole corpse wakes it. What presses it into the ground the ground would take.
struct TouchCase {
    const char* name;
    glm::vec3 start;
    glm::vec3 velocity;
    float mass;
    glm::vec3 force; // pushed with this every step
    bool wakes;
};

class SettledCorpseTouchTest : public RagdollSavingsTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(SettledCorpseTouchTest, OnlyATouchThatCouldShiftTheWholeCorpseWakesIt) {
    const TouchCase& touch = GetParam();
    world.SetRagdollSavings(AllSavings());
    AddFloor();
    std::vector<RigidBody*> bodies{&AddBox("Hips", {0.0f, 0.5f, 0.0f}, 30.0f),
                                   &AddBox("Leg", {1.2f, 0.5f, 0.0f}, 30.0f)};
    world.AddCorpse(bodies);
    engine.RunFor(1.5, STEP);
    ASSERT_EQ(Settled(), 2);

    RigidBody& living = AddBox("Living", touch.start, touch.mass);
    living.SetSleepingAllowed(false);
    living.SetVelocity(touch.velocity);
    bool woke = false;
    for (int i = 0; i < 150 && !woke; ++i) {
        living.AddForce(touch.force);
        Steps(1);
        woke = Settled() == 0;
    }
    EXPECT_EQ(woke, touch.wakes);
    if (!touch.wakes) {
        EXPECT_NEAR(bodies[1]->Position().x, 1.2f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Touches, SettledCorpseTouchTest,
    ::testing::Values(TouchCase{"stood_on", {1.2f, 1.55f, 0.0f}, {}, 40.0f, {}, false},
                      TouchCase{"landed_on", {1.2f, 4.0f, 0.0f}, {0.0f, -8.0f, 0.0f}, 40.0f, {}, false},
                      TouchCase{"leant_on", {2.21f, 0.5f, 0.0f}, {}, 10.0f, {-300.0f, 0.0f, 0.0f}, false},
                      TouchCase{"walked_over", {1.2f, 1.55f, 0.0f}, {2.0f, 0.0f, 0.0f}, 40.0f, {}, false},
                      TouchCase{"kicked", {3.5f, 0.5f, 0.0f}, {-8.0f, 0.0f, 0.0f}, 10.0f, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A living body keeps shoving a corpse's leg along while the corpse comes to rest: the leg it pushes does
// not keep the rest of the corpse from settling, and once settled the leg is an obstacle it leans on.
TEST_F(RagdollSavingsTest, ACorpseTroddenByTheLivingStillSettles) {
    world.SetRagdollSavings(AllSavings());
    AddFloor();
    RigidBody& leg = AddBox("Leg", {1.2f, 0.5f, 0.0f}, 10.0f);
    world.AddCorpse(std::vector<RigidBody*>{&AddBox("Hips", {-1.0f, 0.5f, 0.0f}, 30.0f), &leg});
    RigidBody& living = AddBox("Living", {2.21f, 0.5f, 0.0f}, 5.0f);
    living.SetSleepingAllowed(false);
    for (int i = 0; i < 150; ++i) {
        living.SetVelocity({-0.5f, living.Velocity().y, 0.0f});
        Steps(1);
    }
    EXPECT_EQ(Settled(), 2);
    EXPECT_LT(leg.Position().x, 1.1f);
}

// Corpses whose hips do not touch the ground: they rest all the same once half their bodies and mass do.
TEST_F(RagdollSavingsTest, ACorpseLyingOnLimbsSettles) {
    RagdollSavings savings = AllSavings();
    savings.corpsesIgnoreCorpses = false;
    world.SetRagdollSavings(savings);
    AddFloor();
    // Hips lying across its own legs (their bodies collide here), then another's hips across the first
    // one's leg.
    RigidBody& ownHips = AddBox("OwnHips", {0.0f, 1.5f, 0.0f});
    world.AddCorpse(std::vector<RigidBody*>{&ownHips, &AddBox("LegL", {-0.55f, 0.5f, 0.0f}),
                                            &AddBox("LegR", {0.55f, 0.5f, 0.0f})});
    RigidBody& otherHips = AddBox("OtherHips", {6.0f, 1.5f, 0.0f});
    world.AddCorpse(std::vector<RigidBody*>{&AddBox("Lower", {6.0f, 0.5f, 0.0f})});
    world.AddCorpse(std::vector<RigidBody*>{&otherHips, &AddBox("Leg", {7.2f, 0.5f, 0.0f}),
                                            &AddBox("Arm", {4.8f, 0.5f, 0.0f})});
    engine.RunFor(2.0, STEP);
    EXPECT_EQ(Settled(), 7);
    EXPECT_GT(ownHips.Position().y, 1.3f);
    EXPECT_GT(otherHips.Position().y, 1.3f);
}

// Two boxes dropped onto each other: whether they collide follows their kinds and the savings.
struct PairCase {
    const char* name;
    bool corpses; // both are corpse bodies (else both pinned)
    bool savingsOn;
    bool collide;
};

class RagdollPairTest : public RagdollSavingsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(RagdollPairTest, PairsOfCorpsesOrOfPinnedBodiesAreFilteredOnlyWithTheSavings) {
    const PairCase& pair = GetParam();
    RagdollSavings savings = AllSavings();
    savings.settle = false;
    if (pair.savingsOn) world.SetRagdollSavings(savings);
    AddFloor();
    RigidBody& below = AddBox("Below", {0.0f, 0.5f, 0.0f});
    RigidBody& above = AddBox("Above", {0.0f, 2.0f, 0.0f});
    if (pair.corpses) {
        world.AddCorpse(std::array<RigidBody*, 1>{&below});
        world.AddCorpse(std::array<RigidBody*, 1>{&above});
    } else {
        world.SetPinned(below, true);
        world.SetPinned(above, true);
    }
    engine.RunFor(2.0, STEP);
    if (pair.collide) {
        EXPECT_GT(above.Position().y, 1.3f);
    } else {
        EXPECT_LT(above.Position().y, 0.7f);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RagdollPairTest,
                         ::testing::Values(PairCase{"corpses_saving", true, true, false},
                                           PairCase{"corpses_plain", true, false, true},
                                           PairCase{"pinned_saving", false, true, false},
                                           PairCase{"pinned_plain", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pendulum under a kinematic pivot, limited to 30 degrees either way about z and sprung towards the
// middle like a muscle, pushed sideways: its swing angle (degrees) step by step.
std::vector<float> Swing(Engine& engine, float push) {
    Object& pivotObject = Object::Create("Pivot");
    pivotObject.GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    pivotObject.AddComponent<BoxCollider>();
    pivotObject.AddComponent<RigidBody>().SetKinematic(true);
    Object& bobObject = Object::Create("Bob");
    bobObject.GetTransform().SetPosition({0.0f, 1.5f, 0.0f});
    bobObject.AddComponent<BoxCollider>(glm::vec3(0.3f));
    RigidBody& bob = bobObject.AddComponent<RigidBody>();
    auto& joint = bobObject.AddComponent<ConfigurableJoint>();
    joint.SetWorldAnchor({0.0f, 3.0f, 0.0f});
    joint.SetAngularMotion(0, AxisMotion::Locked);
    joint.SetAngularMotion(1, AxisMotion::Locked);
    joint.SetAngularMotion(2, AxisMotion::Limited, -30.0f, 30.0f);
    joint.SetAngularDrive(2.0f, 0.1f);
    joint.Connect(*pivotObject.GetComponent<RigidBody>());
    bob.AddForce({push, 0.0f, 0.0f}, ForceMode::VelocityChange);
    std::vector<float> angles;
    for (int i = 0; i < 200; ++i) {
        engine.RunFrames(1, STEP);
        angles.push_back(joint.CurrentAngles().z);
    }
    Destroy(&pivotObject);
    Destroy(&bobObject);
    engine.RunFrames(1, STEP);
    return angles;
}

// Limits far out of reach sit out the solver; the joint must swing as with them, and still stop at them.
// A box at rest beside a sliding one, 6 cm apart: their padded bounds overlap, they do not touch.
class TouchIslandsTest : public RagdollSavingsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TouchIslandsTest, ABodyNearAMovingOneSleepsOnlyWhenIslandsFollowTouch) {
    const bool touchIslands = GetParam();
    RagdollSavings savings;
    savings.touchIslands = touchIslands;
    world.SetRagdollSavings(savings);
    world.SetWorkerThreads(2);
    AddFloor();
    RigidBody& resting = AddBox("Resting", {0.0f, 0.5f, 0.0f});
    RigidBody& sliding = AddBox("Sliding", {1.06f, 0.5f, 0.0f});
    for (int i = 0; i < 300; ++i) {
        sliding.SetVelocity({0.0f, sliding.Velocity().y, 0.15f});
        Steps(1);
    }
    EXPECT_FALSE(sliding.IsSleeping());
    EXPECT_EQ(resting.IsSleeping(), touchIslands);

    // Pushed into it, the sliding box wakes and shoves the resting one.
    const glm::vec3 before = resting.Position();
    for (int i = 0; i < 60; ++i) {
        sliding.SetVelocity({-1.0f, sliding.Velocity().y, 0.0f});
        Steps(1);
    }
    EXPECT_FALSE(resting.IsSleeping());
    EXPECT_LT(resting.Position().x, before.x - 0.2f);
}

INSTANTIATE_TEST_SUITE_P(RagdollSavings, TouchIslandsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "TouchOnly" : "PaddedBounds";
                         });

TEST_F(RagdollSavingsTest, FarLimitsLeaveTheSolverWithoutChangingTheSwing) {
    RagdollSavings far;
    far.farLimits = true;
    for (const float push : {1.0f, 3.0f, 8.0f}) {
        const std::vector<float> plain = Swing(engine, push);
        world.SetRagdollSavings(far);
        const std::vector<float> saving = Swing(engine, push);
        world.SetRagdollSavings(RagdollSavings{});
        float widest = 0.0f;
        float apart = 0.0f;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            widest = std::max(widest, std::abs(saving[i]));
            apart = std::max(apart, std::abs(saving[i] - plain[i]));
        }
        EXPECT_LT(apart, 0.5f) << "push " << push;
        EXPECT_GT(widest, 5.0f) << "push " << push;
    }
}

TEST_F(RagdollSavingsTest, AKilledRagdollSettlesOnTheGround) {
    world.SetRagdollSavings(AllSavings());
    AddFloor();
    Object& root = Object::Create("Soldier");
    Puppet& puppet = BuildHumanoidPuppet(root);
    engine.RunFor(0.5, STEP);
    EXPECT_EQ(Settled(), 0);
    puppet.Kill();
    engine.RunFor(6.0, STEP);
    EXPECT_EQ(Settled(), puppet.MuscleCount());
    for (const RigidBody* body : puppet.Bodies())
        EXPECT_LT(body->Position().y, 0.5f) << body->Owner().Name();
}

} // namespace
} // namespace eng::testing
