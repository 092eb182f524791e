/*
 * Each test adds a joint to one body, sets its motions, drive, anchor or break force, and only
 * then connects it to the world or to a second body. It then pushes the body or lets gravity act,
 * and checks the resulting pose against simple geometry. The drive tests also set a target after
 * connecting, because that target is built from the relative rotation the joint holds at that
 * moment. Bodies that serve as a fixed end are made kinematic so that the joint cannot pull them
 * along.
 */
#include "PhysicsTestSupport.hpp"

#include "engine/physics/ConfigurableJoint.hpp"

#include <gmock/gmock.h>

#include <cmath>

namespace eng::testing {
namespace {

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// doubling: 0.7071 gives 45, so 90 degrees. The absolute value is needed because q and -q are the
// same rotation, and the minimum keeps a dot product rounded above 1 from turning acos into NaN.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(2.0f *
                        std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

TEST_F(PhysicsFixture, LockedAxisHoldsFreeAxisMovesAndDisconnectReleases) {
    RigidBody& slider = AddBox("Slider", {0.0f, 2.0f, 0.0f});
    auto& joint = slider.Owner().AddComponent<ConfigurableJoint>();
    joint.SetLinearMotion(0, AxisMotion::Locked);
    joint.SetLinearMotion(1, AxisMotion::Free);
    joint.SetLinearMotion(2, AxisMotion::Locked);
    for (int axis = 0; axis < 3; ++axis)
        joint.SetAngularMotion(axis, AxisMotion::Locked);
    joint.ConnectToWorld();
    EXPECT_TRUE(joint.IsActive());

    // Unhindered, 3 m/s would carry the box 1.5 m along x and z in half a second. Along y it falls
    // about 1.2 m, from 2.0 to below 1.0.
    slider.AddForce({3.0f, 0.0f, 3.0f}, ForceMode::VelocityChange);
    slider.AddTorque({2.0f, 2.0f, 2.0f}, ForceMode::VelocityChange);
    engine.RunFor(0.5, STEP);
    EXPECT_LT(slider.Position().y, 1.0f); // free: it fell along y
    EXPECT_NEAR(slider.Position().x, 0.0f, 0.01f);
    EXPECT_NEAR(slider.Position().z, 0.0f, 0.01f);
    EXPECT_LT(AngleBetween(slider.Rotation(), glm::quat(1, 0, 0, 0)), 1.0f);

    joint.Disconnect();
    EXPECT_FALSE(joint.IsActive());
    // The same push now moves it about 0.6 m in 0.2 s, since nothing holds x any longer.
    slider.AddForce({3.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
    engine.RunFor(0.2, STEP);
    EXPECT_GT(slider.Position().x, 0.5f);
}

TEST_F(PhysicsFixture, AWorldAnchorMovesWithItsObjectWhenPlacedBeforeTheJointIsBuilt) {
    // Templates are built first and placed afterwards: the pivot must travel with the body.
    RigidBody* bob = nullptr;
    {
        // The move to x = 5 happens while this scope is open, before the joint is built. The
        // anchor was given as a world point above the old place, so it must shift by the same 5 m,
        // to (5, 3, 0).
        const CreationBatch batch;
        bob = &AddBox("Bob", {0.0f, 1.5f, 0.0f});
        auto& joint = bob->Owner().AddComponent<ConfigurableJoint>();
        joint.SetWorldAnchor({0.0f, 3.0f, 0.0f});
        for (int axis = 0; axis < 3; ++axis)
            joint.SetAngularMotion(axis, AxisMotion::Free);
        joint.ConnectToWorld();
        bob->Owner().GetTransform().SetPosition({5.0f, 1.5f, 0.0f});
    }
    bob->AddForce({2.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
    engine.RunFor(1.0, STEP);
    // The bob is swinging by now, so its position varies but its distance to the pivot does not. A
    // pivot left at x = 0 would be metres away.
    EXPECT_NEAR(glm::distance(bob->Position(), glm::vec3(5.0f, 3.0f, 0.0f)), 1.5f, 0.05f);
}

TEST_F(PhysicsFixture, LimitedAngularAxisStopsAtItsLimit) {
    // A pendulum under a kinematic pivot: swing about z only, within 30 degrees either way.
    RigidBody& pivot = AddBox("Pivot", {0.0f, 3.0f, 0.0f});
    pivot.SetKinematic(true);
    RigidBody& bob = AddBox("Bob", {0.0f, 1.5f, 0.0f});
    auto& joint = bob.Owner().AddComponent<ConfigurableJoint>();
    joint.SetWorldAnchor({0.0f, 3.0f, 0.0f});
    joint.SetAngularMotion(0, AxisMotion::Locked);
    joint.SetAngularMotion(1, AxisMotion::Locked);
    joint.SetAngularMotion(2, AxisMotion::Limited, -30.0f, 30.0f);
    joint.Connect(pivot);
    ASSERT_EQ(joint.ConnectedBody(), &pivot);

    // The x part of the push would swing a free bob to nearly 80 degrees, so it surely meets the
    // 30 degree limit. The z part tries to turn it about x, which is locked.
    bob.AddForce({5.0f, 0.0f, 2.0f}, ForceMode::VelocityChange);
    // The bob swings back after reaching the limit, so the largest angle is gathered step by step.
    // The bounds of 25 and 34 show that it got there and overshot only a little.
    float widest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        const glm::vec3 angles = joint.CurrentAngles();
        widest = std::max(widest, std::abs(angles.z));
        EXPECT_LT(std::abs(angles.x), 3.0f);
        EXPECT_LT(std::abs(angles.y), 3.0f);
    }
    EXPECT_GT(widest, 25.0f);
    EXPECT_LT(widest, 34.0f);
    // The anchor stays 1.5 m above the bob's centre.
    EXPECT_NEAR(glm::length(bob.Position() - glm::vec3(0.0f, 3.0f, 0.0f)), 1.5f, 0.01f);
}

struct DriveCase {
    glm::vec3 bodyEuler;
    std::optional<glm::vec3> connectedEuler; // none: connected to the world
    glm::vec3 turnEuler;                     // wanted turn from the rest relative rotation
};

class DriveTest : public PhysicsFixture, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveTest, SpringDriveReachesTheTargetRelativeRotation) {
    const DriveCase& c = GetParam();
    // Without gravity the drive alone turns the body, so its centre should stay at the origin.
    world.SetGravity(glm::vec3(0.0f));
    RigidBody& body = AddBox("Body", {0.0f, 0.0f, 0.0f});
    body.GetTransform().SetEulerAngles(c.bodyEuler);
    auto& joint = body.Owner().AddComponent<ConfigurableJoint>();
    joint.SetAngularDrive(200.0f, 20.0f);
    glm::quat connected(1, 0, 0, 0);
    if (c.connectedEuler) {
        RigidBody& base = AddBox("Base", {0.0f, 0.0f, 3.0f});
        base.GetTransform().SetEulerAngles(*c.connectedEuler);
        base.SetKinematic(true);
        connected = base.GetTransform().Rotation();
        // The pivot sits at the body's own centre, not at the base 3 m away, so turning does not
        // shift the body.
        joint.SetWorldAnchor({0.0f, 0.0f, 0.0f});
        joint.Connect(base);
    } else {
        joint.ConnectToWorld();
    }
    // Before any target is set, the joint aims at the relative rotation it was connected with: the
    // body's rotation seen from the connected body, or from the world when there is none.
    const glm::quat rest = joint.TargetLocalRotation();
    EXPECT_LT(AngleBetween(rest, glm::inverse(connected) * body.GetTransform().Rotation()), 0.01f);

    // Multiplying on the right applies the turn in the body's own resting frame, after the rest
    // rotation.
    const glm::quat wanted = rest * EulerToQuat(c.turnEuler);
    joint.SetTargetLocalRotation(wanted);
    engine.RunFor(2.0, STEP);
    EXPECT_LT(AngleBetween(glm::inverse(connected) * body.Rotation(), wanted), 1.0f);
    EXPECT_LT(glm::length(body.Position()), 0.01f);
}

// The first three cases turn about a single axis, one of them negatively, and the fourth mixes all
// axes. The last two start with both bodies rotated, which exposes a target taken in the wrong
// frame.
INSTANTIATE_TEST_SUITE_P(Targets, DriveTest,
                         ::testing::Values(DriveCase{{0, 0, 0}, std::nullopt, {40, 0, 0}},
                                           DriveCase{{0, 0, 0}, std::nullopt, {0, 30, 0}},
                                           DriveCase{{0, 0, 0}, std::nullopt, {0, 0, -50}},
                                           DriveCase{{0, 0, 0}, std::nullopt, {20, 30, 40}},
                                           DriveCase{{0, 90, 0}, glm::vec3{45, 0, 0}, {0, 0, 30}},
                                           DriveCase{{10, 20, 30}, glm::vec3{-30, 60, 0}, {25, -15, 10}}));

TEST_F(PhysicsFixture, JointBreaksAboveItsBreakForce) {
    struct Case {
        float breakForce;
        bool breaks;
    };
    // The boxes weigh 1 kg, so each joint carries about 9.8 N: more than 5 and far less than 100.
    // A broken one lets its box fall about 1.2 m in half a second, well below the 1.5 line.
    const Case cases[] = {{5.0f, true}, {100.0f, false}};
    float x = 0.0f;
    std::vector<std::pair<Case, RigidBody*>> bodies;
    for (const Case& c : cases) {
        RigidBody& body = AddBox("Hanging", {x, 2.0f, 0.0f});
        // Keeps the boxes 3 m apart so that they cannot touch.
        x += 3.0f;
        auto& joint = body.Owner().AddComponent<ConfigurableJoint>();
        joint.SetBreakForce(c.breakForce);
        joint.ConnectToWorld();
        bodies.emplace_back(c, &body);
    }
    engine.RunFor(0.5, STEP);
    for (const auto& [c, body] : bodies) {
        const auto* joint = body->GetComponent<ConfigurableJoint>();
        EXPECT_EQ(joint->IsBroken(), c.breaks) << c.breakForce;
        EXPECT_EQ(body->Position().y < 1.5f, c.breaks) << c.breakForce;
    }
}

TEST_F(PhysicsFixture, JointWaitsForItsBodiesAndSurvivesTheirAbsence) {
    // Connected before the other body is in the world: it forms once both are.
    RigidBody& a = AddBox("A", {0.0f, 2.0f, 0.0f});
    a.SetKinematic(true);
    RigidBody& b = AddBox("B", {0.0f, 1.0f, 0.0f});
    // Takes the first body out of the simulation before connecting, so the joint has to remember
    // the connection and form later.
    a.SetSimulated(false);
    auto& joint = b.Owner().AddComponent<ConfigurableJoint>();
    joint.Connect(a);
    EXPECT_FALSE(joint.IsActive());
    a.SetSimulated(true);
    Steps(1);
    EXPECT_TRUE(joint.IsActive());

    // The connected body destroyed: the joint goes slack and the body falls, nothing dangles.
    Destroy(&a.Owner());
    // From y = 1, half a second of fall ends at about -0.2. Only the joint and the second body are
    // used after the destruction; the reference to the first is no longer valid.
    engine.RunFor(0.5, STEP);
    EXPECT_FALSE(joint.IsActive());
    EXPECT_LT(b.Position().y, 0.0f);
}

} // namespace
} // namespace eng::testing
