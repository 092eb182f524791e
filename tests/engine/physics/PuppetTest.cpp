/*
 * Builds a humanoid puppet, a tree of rigid bodies joined by joints, and runs it in the physics
 * world to check how pose targets, muscles and body states act on each other. The fixture puts the
 * floor and the puppet in place, then each test steps the engine and reads bodies back by muscle
 * name. Targets come from the rest pose, which follows the root's transform, unless a pose source
 * edits or replaces them. A pose's targets and Muscles() share one index, so tests go from one to
 * the other by position.
 */
#include "PhysicsTestSupport.hpp"

#include "engine/physics/ConfigurableJoint.hpp"
#include "engine/physics/HumanoidPuppet.hpp"
#include "engine/physics/Puppet.hpp"

#include <gmock/gmock.h>

#include <numeric>

namespace eng::testing {
namespace {

class PuppetFixture : public PhysicsFixture {
protected:
    // Adds a floor as well as the puppet, so a test calls it once; a second call would put another
    // puppet on the same root.
    Puppet& Build(const HumanoidSpec& spec = {}) {
        AddFloor();
        return BuildHumanoidPuppet(root, spec);
    }
    // The name has to belong to a muscle, as the index found is used at once to subscript
    // Muscles().
    static RigidBody& Part(const Puppet& puppet, std::string_view name) {
        const int index = puppet.FindMuscle(name);
        EXPECT_GE(index, 0) << name;
        return *puppet.Muscles()[static_cast<std::size_t>(index)].body.Get();
    }
    // VelocityChange leaves mass out, so spine and head gain the same speed whatever they weigh.
    // Shoving only the upper body tips the puppet instead of sliding it along.
    static void Push(const Puppet& puppet, const glm::vec3& velocity) {
        for (const char* name : {"Spine", "Head"})
            Part(puppet, name).AddForce(velocity, ForceMode::VelocityChange);
    }

    Object& root = Object::Create("Soldier");
};

TEST_F(PuppetFixture, BuilderMakesAJointedRagdollOnTheRagdollLayer) {
    Puppet& puppet = Build();
    Steps(1);
    ASSERT_EQ(puppet.MuscleCount(), static_cast<int>(HumanoidBone::COUNT));
    EXPECT_EQ(puppet.Hips(), &Part(puppet, "Hips"));
    EXPECT_EQ(puppet.Owner().GetChild(0), &puppet.Hips()->Owner());
    EXPECT_EQ(puppet.TargetRoot(), &root);
    float mass = 0.0f;
    for (const PuppetMuscle& muscle : puppet.Muscles()) {
        mass += muscle.body->Mass();
        EXPECT_EQ(muscle.body->Owner().Layer(), Layers::RAGDOLL) << muscle.name;
        // Joint and parent go together: the root muscle has a negative parent and no joint, and
        // every other muscle needs both.
        EXPECT_EQ(muscle.joint.Get() != nullptr, muscle.parent >= 0) << muscle.name;
        if (muscle.joint) {
            EXPECT_TRUE(muscle.joint->IsActive()) << muscle.name;
        }
    }
    // The default spec's parts add up to 70; the tolerance only covers rounding in the float sum.
    EXPECT_NEAR(mass, 70.0f, 1e-3f);
    EXPECT_EQ(puppet.Bodies().size(), puppet.Muscles().size());
    // Nested like a skeleton: every body lies under the hips.
    for (const RigidBody* body : puppet.Bodies())
        EXPECT_TRUE(body->Owner().IsChildOf(puppet.Hips()->Owner())) << body->Owner().Name();
}

struct PinCase {
    float pinWeight;
    bool standsAfterAShove;
};

class PinWeightTest : public PuppetFixture, public ::testing::WithParamInterface<PinCase> {};

TEST_P(PinWeightTest, PinWeightDecidesWhetherAShovedPuppetStays) {
    Puppet& puppet = Build();
    puppet.SetPinWeight(GetParam().pinWeight);
    // Read before the first step, so it is the height as built, which the standing cases must come
    // back to.
    const float headRest = Part(puppet, "Head").Position().y;
    Steps(20);
    Push(puppet, {0.0f, 0.0f, 2.0f});
    engine.RunFor(3.0, STEP);
    const float head = Part(puppet, "Head").Position().y;
    if (GetParam().standsAfterAShove) {
        EXPECT_NEAR(head, headRest, 0.05f);
        EXPECT_NEAR(Part(puppet, "Hips").Position().z, 0.0f, 0.05f);
    } else {
        EXPECT_LT(head, 0.8f);
    }
}

// Weights of 0.9 and up must recover from a 2 m/s shove to within 5 cm, while 0.1 must end with
// the head below 0.8. Nothing is fixed about the weights in between.
INSTANTIATE_TEST_SUITE_P(Weights, PinWeightTest,
                         ::testing::Values(PinCase{1.0f, true}, PinCase{0.9f, true}, PinCase{0.1f, false}));

TEST_F(PuppetFixture, KillMakesItLimpForGood) {
    Puppet& puppet = Build();
    engine.RunFor(0.5, STEP);
    puppet.Kill();
    // These setters come after Kill on purpose, as death must win over them. Pin weight reads back
    // 0, the mode stays Active, and the zero drive springs at the end show that the muscle weight
    // had no effect either.
    puppet.SetPinWeight(1.0f);
    puppet.SetMuscleWeight(1.0f);
    puppet.SetMode(PuppetMode::Kinematic);
    EXPECT_TRUE(puppet.IsDead());
    EXPECT_EQ(puppet.PinWeight(), 0.0f);
    EXPECT_EQ(puppet.Mode(), PuppetMode::Active);

    // A nudge of 0.5 m/s, a quarter of the shove in the pin weight test, has to be enough to bring
    // a limp puppet down.
    Push(puppet, {0.0f, 0.0f, 0.5f});
    engine.RunFor(3.0, STEP);
    EXPECT_LT(Part(puppet, "Head").Position().y, 0.6f);
    for (const PuppetMuscle& muscle : puppet.Muscles()) {
        if (muscle.joint) {
            EXPECT_EQ(muscle.joint->DriveSpring(), 0.0f) << muscle.name;
        }
    }
}

struct ModeCase {
    PuppetMode mode;
    bool kinematic;
    bool inWorld;
};

class PuppetModeTest : public PuppetFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PuppetModeTest, NonActiveModesSnapTheBodiesToThePose) {
    Puppet& puppet = Build();
    Steps(10);
    puppet.SetMode(GetParam().mode);
    root.GetTransform().SetPositionAndRotation({3.0f, 0.5f, 2.0f}, EulerToQuat({0.0f, 90.0f, 0.0f}));
    Steps(1);
    // Taken after the root has moved and turned, so the bodies are compared with the pose at its
    // new place, not where they were built.
    const PuppetPose pose = puppet.RestPose();
    for (std::size_t i = 0; i < pose.targets.size(); ++i) {
        const RigidBody& body = *puppet.Muscles()[i].body.Get();
        EXPECT_EQ(body.IsKinematic(), GetParam().kinematic);
        EXPECT_EQ(body.InWorld(), GetParam().inWorld);
        EXPECT_LT(glm::length(body.Position() - pose.targets[i].position), 1e-4f) << puppet.Muscles()[i].name;
        // q and -q are the same rotation, hence the absolute value. The dot product is the cosine
        // of half the angle between them, so 1 - 1e-6 allows about 0.0028 radians, or 0.16
        // degrees.
        EXPECT_GT(std::abs(glm::dot(body.Rotation(), pose.targets[i].rotation)), 1.0f - 1e-6f);
    }

    // Back to active it stands where the pose is, joints formed again.
    root.GetTransform().SetPosition({3.0f, 0.0f, 2.0f});
    // This step still runs in the non-active mode, so the bodies snap to the lowered root before
    // the switch to Active hands them back to the solver.
    Steps(1);
    puppet.SetMode(PuppetMode::Active);
    engine.RunFor(1.0, STEP);
    EXPECT_NEAR(Part(puppet, "Hips").Position().x, 3.0f, 0.05f);
    // Relies on the head being muscle 2, since targets are in muscle order.
    EXPECT_NEAR(Part(puppet, "Head").Position().y, puppet.RestPose().targets[2].position.y, 0.05f);
    for (const PuppetMuscle& muscle : puppet.Muscles()) {
        if (muscle.joint) {
            EXPECT_TRUE(muscle.joint->IsActive()) << muscle.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PuppetModeTest,
                         ::testing::Values(ModeCase{PuppetMode::Kinematic, true, true},
                                           ModeCase{PuppetMode::Disabled, false, false}));

TEST_F(PuppetFixture, MusclesAloneDriveJointsToThePoseSourcesRotations) {
    Puppet& puppet = Build();
    // With no gravity and no pinning, only the joint drives are left to turn the forearm.
    world.SetGravity(glm::vec3(0.0f));
    puppet.SetPinWeight(0.0f);
    const int forearm = puppet.FindMuscle("ForearmRight");
    const glm::quat bend = EulerToQuat({-70.0f, 0.0f, 0.0f});
    // Captures by value because the puppet keeps the source and calls it during later steps. The
    // bend is applied to the rest rotation afresh on each call; if the pose kept the last edit,
    // the bends would pile up and miss the wanted rotation below.
    puppet.SetPoseSource([forearm, bend](const Puppet&, PuppetPose& pose) {
        PuppetTarget& target = pose.targets[static_cast<std::size_t>(forearm)];
        target.localRotation = target.localRotation * bend;
    });
    engine.RunFor(1.5, STEP);
    const RigidBody& upper = Part(puppet, "UpperArmRight");
    const RigidBody& lower = Part(puppet, "ForearmRight");
    const glm::quat relative = glm::inverse(upper.Rotation()) * lower.Rotation();
    const glm::quat wanted = puppet.Muscles()[static_cast<std::size_t>(forearm)].restLocalRotation * bend;
    // Half of 5 degrees is 2.5, so the dot product must exceed about 0.99905.
    EXPECT_GT(std::abs(glm::dot(relative, wanted)), std::cos(glm::radians(5.0f) / 2.0f));
}

TEST_F(PuppetFixture, AFullPoseSourcesTargetsAreTakenAsWrittenOrTheRestPoseWhenItHasNone) {
    Puppet& puppet = Build();
    bool has = true;
    int calls = 0;
    const glm::vec3 lift(0.0f, 0.0f, 5.0f);
    // Writes targets even when it returns false, with positions of -99 that would show up at once
    // if the puppet used them in place of the rest pose.
    puppet.SetFullPoseSource([&](const Puppet& self, PuppetPose& pose) {
        ++calls;
        const PuppetPose rest = self.RestPose();
        for (std::size_t i = 0; i < pose.targets.size(); ++i)
            pose.targets[i] = {has ? rest.targets[i].position + lift : glm::vec3(-99.0f),
                               rest.targets[i].rotation, rest.targets[i].localRotation};
        return has;
    });
    const auto targetsAre = [&](const glm::vec3& offset) {
        const PuppetPose rest = puppet.RestPose();
        for (std::size_t i = 0; i < rest.targets.size(); ++i)
            EXPECT_EQ(puppet.Muscles()[i].target.position, rest.targets[i].position + offset) << i;
    };
    Steps(2); // the first frame starts the components
    ASSERT_GT(calls, 0);
    targetsAre(lift);
    has = false;
    Steps(1);
    targetsAre(glm::vec3(0.0f));

    // A dead puppet follows no pose: the source is not asked any more.
    puppet.Kill();
    // Counted after Kill, so only calls made during the following five steps would fail the test.
    const int before = calls;
    Steps(5);
    EXPECT_EQ(calls, before);
}

} // namespace
} // namespace eng::testing
