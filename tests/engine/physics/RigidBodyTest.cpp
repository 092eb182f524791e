/*
 * Checks rigid bodies against results that can be worked out by hand: a body is built, given
 * forces, velocities or a new transform, stepped at 100 Hz and read back. Data passes both ways
 * between object and body, as steps write the body's pose to its object, and a transform changed
 * by code is taken up by the next step. Forces gather until a step uses them, then they are
 * cleared. Many tests turn gravity off so that the velocity shows only the input under test.
 */
#include "PhysicsTestSupport.hpp"

#include <gmock/gmock.h>

namespace eng::testing {
namespace {

TEST_F(PhysicsFixture, DroppedBoxComesToRestOnTheFloor) {
    AddFloor();
    RigidBody& box = AddBox("Box", {0.3f, 3.0f, -0.2f});
    // The fall of 2.5 takes about 0.7 seconds, which leaves over three for the box to come to
    // rest. Its centre then lies half a box height, 0.5, above the floor.
    engine.RunFor(4.0, STEP);

    EXPECT_NEAR(box.Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(box.Position().x, 0.3f, 0.02f);
    EXPECT_LT(glm::length(box.Velocity()), 0.01f);
    // The object follows the body.
    EXPECT_NEAR(box.GetTransform().Position().y, box.Position().y, 1e-5f);
}

struct ModeCase {
    ForceMode mode;
    bool torque;
    float expected; // change of the matching velocity component after one step
};

class ForceModeTest : public PhysicsFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ForceModeTest, OneStepGivesTheExpectedVelocityChange) {
    // Mass 2, a unit sphere (inertia 0.4 m r^2 = 0.8), dt 0.01, input 10 along z.
    Object& object = Object::Create("Ball");
    object.AddComponent<SphereCollider>(1.0f);
    RigidBody& body = object.AddComponent<RigidBody>(2.0f);
    body.SetUseGravity(false);
    // Drag would take a little off the spin within the step and blur the torque results.
    body.SetAngularDrag(0.0f);
    const ModeCase& c = GetParam();
    if (c.torque) {
        body.AddTorque({0.0f, 0.0f, 10.0f}, c.mode);
    } else {
        body.AddForce({0.0f, 0.0f, 10.0f}, c.mode);
    }
    Steps(1);
    const glm::vec3 change = c.torque ? body.AngularVelocity() : body.Velocity();
    // The tolerance grows with the expected value once that passes 1, as float error does: 12.5 is
    // allowed 0.00125.
    EXPECT_NEAR(change.z, c.expected, 1e-4f * std::max(1.0f, c.expected));
    EXPECT_NEAR(change.x, 0.0f, 1e-6f);
}

// Force is divided by mass and multiplied by the step: 10 / 2 * 0.01 = 0.05. Acceleration skips
// the mass (0.1), Impulse skips the time (10 / 2 = 5) and VelocityChange skips both (10). Torques
// divide by the inertia of 0.8 instead, giving 0.125 and 12.5.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ModeCase{ForceMode::Force, false, 0.05f},
                                           ModeCase{ForceMode::Acceleration, false, 0.1f},
                                           ModeCase{ForceMode::Impulse, false, 5.0f},
                                           ModeCase{ForceMode::VelocityChange, false, 10.0f},
                                           ModeCase{ForceMode::Force, true, 0.125f},
                                           ModeCase{ForceMode::Acceleration, true, 0.1f},
                                           ModeCase{ForceMode::Impulse, true, 12.5f},
                                           ModeCase{ForceMode::VelocityChange, true, 10.0f}));

// Adds a force from its fixed-step callback on the chosen fixed steps.
class FixedStepPusher final : public Component {
public:
    void OnFixedStep() override {
        // Counted before the comparison, so the first step is number 1 and a pushOnStep of 0 never
        // pushes.
        ++steps;
        if (steps == pushOnStep) GetComponent<RigidBody>()->AddForce({100.0f, 0.0f, 0.0f}, ForceMode::Force);
    }
    int steps = 0;
    int pushOnStep = 0;
};

TEST_F(PhysicsFixture, PerFrameForcesAccumulateIntoTheNextStepAndThenClear) {
    RigidBody& body = AddBox("Box", {0.0f, 0.0f, 0.0f}, 1.0f);
    body.SetUseGravity(false);

    // Half a step per frame: the first frame runs no step, so both forces wait for the second.
    body.AddForce({100.0f, 0.0f, 0.0f});
    engine.RunFrame(0.005);
    EXPECT_EQ(body.Velocity().x, 0.0f);
    body.AddForce({100.0f, 0.0f, 0.0f});
    engine.RunFrame(0.005);
    // Both forces act together in one step: 200 / 1 * 0.01 = 2.
    EXPECT_NEAR(body.Velocity().x, 2.0f, 1e-4f);

    // Cleared after use: a frame of two steps adds nothing, and a force added before it acts once.
    body.AddForce({100.0f, 0.0f, 0.0f});
    engine.RunFrame(0.02);
    // One more push adds 1. Had the force acted in both steps of the frame, the speed would be 4.
    EXPECT_NEAR(body.Velocity().x, 3.0f, 1e-4f);
}

TEST_F(PhysicsFixture, ForceFromAFixedStepCallbackActsInThatStep) {
    RigidBody& body = AddBox("Box", {0.0f, 0.0f, 0.0f}, 1.0f);
    body.SetUseGravity(false);
    auto& pusher = body.Owner().AddComponent<FixedStepPusher>();
    Steps(1); // its fixed steps start after its first frame
    EXPECT_EQ(body.Velocity().x, 0.0f);
    // Set relative to the count so far, so it names the very next fixed step however many have
    // already run. The push must show in that step's velocity, not one step later.
    pusher.pushOnStep = pusher.steps + 1;
    Steps(1);
    EXPECT_NEAR(body.Velocity().x, 1.0f, 1e-4f);
}

TEST_F(PhysicsFixture, KinematicBodyFollowsItsObjectAndPushesDynamicOnes) {
    AddFloor();
    RigidBody& pusher = AddBox("Pusher", {-2.0f, 0.5f, 0.0f}, 5.0f);
    RigidBody& crate = AddBox("Crate", {0.0f, 0.5f, 0.0f}, 1.0f);
    pusher.SetKinematic(true);
    Steps(5);

    // Moved by code at 2 m/s along x: it ignores gravity, reports the speed and shoves the crate.
    for (int i = 0; i < 150; ++i) {
        // 0.02 per step of 0.01 seconds is 2 m/s, and 150 steps cover 3, from -2 to 1. The
        // pusher's front face ends at 1.5, so a crate pushed ahead of it has its centre near 2.
        pusher.GetTransform().Translate({0.02f, 0.0f, 0.0f});
        Steps(1);
    }
    EXPECT_NEAR(pusher.Position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(pusher.Position().y, 0.5f, 1e-4f);
    EXPECT_NEAR(pusher.Velocity().x, 2.0f, 1e-3f);
    EXPECT_GT(crate.Position().x, 1.9f);

    // Dynamic again: at rest, then gravity takes it (it starts on the floor, so lift it first).
    pusher.SetKinematic(false);
    // Checked before any step runs: the 2 m/s reported while kinematic must not carry over into
    // the dynamic body.
    EXPECT_EQ(pusher.Velocity(), glm::vec3(0.0f));
    pusher.GetTransform().SetPosition({-5.0f, 3.0f, 0.0f});
    engine.RunFor(2.0, STEP);
    EXPECT_NEAR(pusher.Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsFixture, MassCanBeChangedAndRestored) {
    RigidBody& body = AddBox("Box", {0.0f, 0.0f, 0.0f}, 2.0f);
    body.SetUseGravity(false);
    // Returns the difference because the body keeps its speed from one call to the next. The same
    // impulse of 12 gives 6 at mass 2 and 2 at mass 6.
    const auto impulseGain = [&] {
        const float before = body.Velocity().x;
        body.AddForce({12.0f, 0.0f, 0.0f}, ForceMode::Impulse);
        Steps(1);
        return body.Velocity().x - before;
    };
    EXPECT_NEAR(impulseGain(), 6.0f, 1e-4f);
    body.SetMass(6.0f);
    EXPECT_EQ(body.Mass(), 6.0f);
    EXPECT_NEAR(impulseGain(), 2.0f, 1e-4f);
    body.RestoreMass();
    EXPECT_EQ(body.Mass(), 2.0f);
    EXPECT_NEAR(impulseGain(), 6.0f, 1e-4f);

    // Masses that make no sense are ignored and the old one stays. NaN needs its own case, since
    // every ordering comparison with it is false and a plain test for a negative mass would let it
    // through.
    body.SetMass(-1.0f);
    body.SetMass(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(body.Mass(), 2.0f);
}

TEST_F(PhysicsFixture, MovingADynamicBodysObjectTeleportsItKeepingItsVelocity) {
    RigidBody& body = AddBox("Box", {0.0f, 0.0f, 0.0f});
    body.SetUseGravity(false);
    body.SetVelocity({1.0f, 0.0f, 0.0f});
    Steps(10);
    body.GetTransform().SetPosition({10.0f, 2.0f, 0.0f});
    Steps(1);
    // The new place is taken up before the step moves the body, so one step at 1 m/s adds 0.01 to
    // it.
    EXPECT_NEAR(body.Position().x, 10.01f, 1e-4f);
    EXPECT_NEAR(body.Position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(body.Velocity().x, 1.0f, 1e-5f);
}

TEST_F(PhysicsFixture, NestedBodiesMoveOnTheirOwnUntilCodeMovesTheParent) {
    RigidBody& parent = AddBox("Parent", {0.0f, 5.0f, 0.0f});
    Object& childObject = Object::Create("Child", &parent.Owner());
    // Local to the parent, so the child starts at (3, 5, 0) in the world.
    childObject.GetTransform().SetLocalPosition({3.0f, 0.0f, 0.0f});
    childObject.AddComponent<BoxCollider>();
    RigidBody& child = childObject.AddComponent<RigidBody>();
    child.SetUseGravity(false);
    engine.RunFor(0.5, STEP);
    // The parent fell; its write-back did not drag the weightless child along.
    EXPECT_LT(parent.Position().y, 4.0f);
    EXPECT_NEAR(child.Position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(childObject.GetTransform().Position().y, 5.0f, 1e-4f);

    // Unlike the write-back after a step, a move made by code carries the child along: 3 + 10 =
    // 13.
    parent.Owner().GetTransform().Translate({10.0f, 0.0f, 0.0f});
    Steps(1);
    EXPECT_NEAR(child.Position().x, 13.0f, 1e-3f);
    EXPECT_NEAR(parent.Position().x, 10.0f, 1e-3f);
}

TEST_F(PhysicsFixture, FrozenRotationAndDragShapeTheMotion) {
    RigidBody& body = AddBox("Box", {0.0f, 0.0f, 0.0f});
    body.SetUseGravity(false);
    body.SetFreezeRotation({true, true, false});
    body.SetDrag(1.0f);
    body.SetVelocity({1.0f, 0.0f, 0.0f});
    body.AddTorque({5.0f, 5.0f, 5.0f}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_EQ(body.AngularVelocity().x, 0.0f);
    EXPECT_EQ(body.AngularVelocity().y, 0.0f);
    // Frozen axes must read exactly zero, while the free one keeps nearly all of its 5, with some
    // room for angular drag.
    EXPECT_GT(body.AngularVelocity().z, 4.9f);
    // Drag 1 at 100 Hz: the speed falls by 1 / (1 + 0.01) a step.
    EXPECT_NEAR(body.Velocity().x, 1.0f / 1.01f, 1e-4f);
}

TEST_F(PhysicsFixture, BodyAtRestFallsAsleepUnlessSleepingIsOff) {
    AddFloor();
    RigidBody& sleeper = AddBox("Sleeper", {-2.0f, 0.5f, 0.0f});
    RigidBody& awake = AddBox("Awake", {2.0f, 0.5f, 0.0f});
    awake.SetSleepingAllowed(false);
    engine.RunFor(4.0, STEP);
    EXPECT_TRUE(sleeper.IsSleeping());
    EXPECT_FALSE(awake.IsSleeping());
    sleeper.AddForce({0.0f, 5.0f, 0.0f}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_FALSE(sleeper.IsSleeping());
    // The push also has to wake the body in the same step. Gravity takes only about 0.1 off the 5
    // it was given.
    EXPECT_GT(sleeper.Velocity().y, 4.0f);
}

} // namespace
} // namespace eng::testing
