/*
 * Checks behaviour of the physics world as a whole: repeatable results, solver settings, the
 * handling of step times, and transforms inherited from ancestors. The repeatability test builds
 * and tears down its own engine twice and compares one hash per run. The others use the fixture's
 * engine, stepping through its frames or, for the step times, by calling the world directly. The
 * ancestor tests share one body and are driven by a table of changes with the world positions
 * expected after each.
 */
#include "PhysicsTestSupport.hpp"

#include "engine/physics/HumanoidPuppet.hpp"
#include "engine/physics/Puppet.hpp"

#include <gmock/gmock.h>

#include <bit>
#include <cstdint>

namespace eng::testing {
namespace {

// Works on the bits of the float, so even a difference in the last digit changes the result. The
// multiplication after each value makes the order of the values count too.
std::uint64_t Mix(std::uint64_t hash, float value) {
    hash ^= std::bit_cast<std::uint32_t>(value);
    return hash * 1099511628211ull;
}

// Two puppets, one shoved and killed, running into each other over a pile of boxes; returns a hash of
// every body's final pose.
std::uint64_t RunScene() {
    // The engine lives only inside this function, so the second run starts from a fresh one and
    // inherits nothing from the first.
    Engine engine;
    Object& floor = Object::Create("Floor");
    floor.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    floor.AddComponent<BoxCollider>(glm::vec3(40.0f, 1.0f, 40.0f));
    std::vector<Puppet*> puppets;
    for (int i = 0; i < 2; ++i) {
        Object& root = Object::Create("Soldier");
        root.GetTransform().SetPosition({0.4f * static_cast<float>(i), 0.0f, 1.5f * static_cast<float>(i)});
        puppets.push_back(&BuildHumanoidPuppet(root));
    }
    for (int i = 0; i < 6; ++i) {
        Object& box = Object::Create("Box");
        // The boxes start at heights from 2.0 to 5.0, each shifted and tilted a little more than
        // the last, between the puppets at z = 0 and z = 1.5. They tumble instead of stacking,
        // which makes the outcome sensitive to small differences.
        box.GetTransform().SetPosition(
            {0.1f * static_cast<float>(i), 2.0f + 0.6f * static_cast<float>(i), 0.7f});
        box.GetTransform().SetEulerAngles(
            {7.0f * static_cast<float>(i), 13.0f * static_cast<float>(i), 0.0f});
        box.AddComponent<BoxCollider>(glm::vec3(0.5f));
        box.AddComponent<RigidBody>(3.0f);
    }
    puppets[0]->SetPinWeight(0.4f);
    engine.RunFrames(30, 0.01);
    puppets[1]->Kill();
    // The push along -z throws the killed puppet towards the first one.
    puppets[1]->Hips()->AddForce({0.0f, 0.0f, -300.0f}, ForceMode::Impulse);
    engine.RunFrames(120, 0.01);

    std::uint64_t hash = 14695981039346656037ull;
    // The hash follows the order in which the bodies are found, so that order has to repeat as
    // well as the poses.
    for (RigidBody* body : Object::FindAllOfType<RigidBody>()) {
        const glm::vec3 p = body->Position();
        const glm::quat q = body->Rotation();
        for (float value : {p.x, p.y, p.z, q.w, q.x, q.y, q.z})
            hash = Mix(hash, value);
    }
    return hash;
}

TEST(PhysicsDeterminism, SameSceneAndStepsGiveTheSameBodyPoses) {
    // Two runs in one process are compared, not a stored hash, so the test does not depend on the
    // platform's floating point results.
    const std::uint64_t first = RunScene();
    const std::uint64_t second = RunScene();
    EXPECT_EQ(first, second);
}

TEST_F(PhysicsFixture, SolverSettingsAreAppliedAndClamped) {
    SolverSettings settings;
    // Zero iterations would solve nothing; the world must raise the value to 1, which is read back
    // below.
    settings.iterations = 0;
    settings.warmStarting = false;
    settings.frictionDirectionCaching = true;
    world.SetSolver(settings);
    EXPECT_EQ(world.Solver().iterations, 1);
    EXPECT_FALSE(world.Solver().warmStarting);
    EXPECT_TRUE(world.Solver().frictionDirectionCaching);

    // The world still works with them.
    AddFloor();
    RigidBody& box = AddBox("Box", {0.0f, 1.0f, 0.0f});
    engine.RunFor(2.0, STEP);
    // The tolerance is wider than the usual 0.02 because a single iteration without warm starting
    // settles less exactly.
    EXPECT_NEAR(box.Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsFixture, StepIgnoresBadTimesAndReportsStats) {
    AddFloor();
    RigidBody& box = AddBox("Box", {0.0f, 3.0f, 0.0f});
    world.Step(0.0f);
    world.Step(-1.0f);
    // NaN makes every ordering comparison false, so it needs more than a test for zero or less.
    // After all three calls the box must be exactly where it started.
    world.Step(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(world.Stats().steps, 0u);
    EXPECT_EQ(box.Position().y, 3.0f);

    world.Step(0.01f);
    const PhysicsStats stats = world.Stats();
    EXPECT_EQ(stats.steps, 1u);
    EXPECT_EQ(stats.bodies, 1);
    EXPECT_EQ(stats.awakeBodies, 1);
    EXPECT_EQ(stats.staticColliders, 1);
    // One step of 0.01 s lowers the box by only about 1 mm, so the check is for any movement at
    // all.
    EXPECT_LT(box.Position().y, 3.0f);
}

// A body and a static collider two levels below a plain root, at rest: the world keeps their ancestors'
// matrices between steps, so each kind of code-made change to an ancestor must still reach them.
struct AncestorChange {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and get the three
    // objects as arguments.
    void (*change)(Object& root, Object& parent, Object& other);
    // Where the body and the wall should be in world space after the change.
    glm::vec3 body;
    glm::vec3 wall;
};

class AncestorChangeTest : public PhysicsFixture, public ::testing::WithParamInterface<AncestorChange> {};

TEST_P(AncestorChangeTest, ReachesTheBodiesAndCollidersBelow) {
    Object& root = Object::Create("Root");
    Object& other = Object::Create("Other");
    other.GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
    Object& parent = Object::Create("Parent", &root);
    parent.GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    Object& bodyObject = Object::Create("Body", &parent);
    bodyObject.GetTransform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    bodyObject.AddComponent<BoxCollider>();
    RigidBody& body = bodyObject.AddComponent<RigidBody>();
    // Without gravity, and barred from sleeping, the body stays simulated but still, so only the
    // ancestors can move it.
    body.SetUseGravity(false);
    body.SetSleepingAllowed(false);
    Object& wallObject = Object::Create("Wall", &parent);
    wallObject.GetTransform().SetLocalPosition({-1.0f, 0.0f, 0.0f});
    const Collider& wall = wallObject.AddComponent<BoxCollider>();
    // Lets the world settle on the ancestors' matrices first, so that the change below has
    // something outdated to replace.
    Steps(5);

    // The body is checked both in the physics and through its transform. The wall is found by a
    // ray from 5 m above, which misses if the collider stayed at its old x or z. A failed
    // assertion leaves only this lambda, not the test.
    const auto expectAt = [&](const glm::vec3& bodyAt, const glm::vec3& wallAt) {
        EXPECT_NEAR(glm::length(body.Position() - bodyAt), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(bodyObject.GetTransform().Position() - bodyAt), 0.0f, 1e-4f);
        const std::optional<RayHit> hit =
            world.Raycast(wallAt + glm::vec3(0.0f, 5.0f, 0.0f), {0.0f, -1.0f, 0.0f});
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider.Get(), &wall);
    };
    expectAt({1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f});
    GetParam().change(root, parent, other);
    Steps(1);
    expectAt(GetParam().body, GetParam().wall);
    // Then a plain move of whatever root the chain now hangs from, and steps at rest.
    Transform& top = parent.Root().GetTransform();
    top.SetLocalPosition(top.LocalPosition() + glm::vec3(0.0f, 3.0f, 0.0f));
    Steps(3);
    expectAt(GetParam().body + glm::vec3(0.0f, 3.0f, 0.0f), GetParam().wall + glm::vec3(0.0f, 3.0f, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AncestorChangeTest,
    ::testing::Values(AncestorChange{"MoveTheRoot",
                                     [](Object& root, Object&, Object&) {
                                         root.GetTransform().SetLocalPosition({5.0f, 0.0f, 0.0f});
                                     },
                                     {6.0f, 1.0f, 0.0f},
                                     {4.0f, 1.0f, 0.0f}},
                      AncestorChange{"TurnTheParent",
                                     [](Object&, Object& parent, Object&) {
                                         // A quarter turn about y takes +x to -z, so the body's
                                         // offset (1, 0, 0) becomes (0, 0, -1) and the wall's the
                                         // opposite.
                                         parent.GetTransform().SetLocalRotation(glm::angleAxis(
                                             glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
                                     },
                                     {0.0f, 1.0f, -1.0f},
                                     {0.0f, 1.0f, 1.0f}},
                      AncestorChange{"ScaleTheRoot",
                                     [](Object& root, Object&, Object&) {
                                         // Scaling doubles the parent's height from 1 to 2 as well
                                         // as the offsets of its children, which puts the body at
                                         // (2, 2, 0).
                                         root.GetTransform().SetLocalScale(glm::vec3(2.0f));
                                     },
                                     {2.0f, 2.0f, 0.0f},
                                     {-2.0f, 2.0f, 0.0f}},
                      AncestorChange{
                          "MoveTheParentToAnotherRoot",
                          [](Object&, Object& parent, Object& other) { parent.SetParent(&other, false); },
                          {1.0f, 1.0f, 10.0f},
                          {-1.0f, 1.0f, 10.0f}}),
    [](const ::testing::TestParamInfo<AncestorChange>& info) { return std::string(info.param.name); });

} // namespace
} // namespace eng::testing
