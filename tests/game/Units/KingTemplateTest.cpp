/*
 * Exercises the king built from his registered template: his parts, his idle and panic animation,
 * and the change from a pinned puppet to a limp body. The fixture lays a floor and instantiates
 * him anew for each test, and time advances in frames of 1/60 s. Pose checks compare the puppet's
 * muscle targets, which show what the animation asks for, while the standing and falling checks
 * read the simulated head body.
 */
#include "content/units/KingTemplates.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/animation/AnimatorController.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/scenes/Templates.hpp"
#include "tests/support/CleanStatics.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

constexpr double FRAME = 1.0 / 60.0;

class KingTemplateTest : public ::testing::Test {
protected:
    KingTemplateTest() {
        eng::Object& ground = eng::Object::Create("Ground");
        ground.SetLayer(eng::Layers::FLOOR);
        // The box is 1 unit high and centred at y -0.5, so its top face lies at y 0, where the
        // king is placed.
        ground.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        ground.AddComponent<eng::BoxCollider>(glm::vec3(50.0f, 1.0f, 50.0f));
        // Registration has to come first, because Instantiate finds the template by its name.
        content::RegisterKingTemplate();
        m_root = eng::Templates::Instantiate(content::KING_TEMPLATE, nullptr, glm::vec3(0.0f),
                                             glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }

    content::KingParts Parts() const { return content::FindKingParts(*m_root); }

    // Adding 0.5 rounds to the nearest whole frame, so 2.5 s gives 150 frames. Plain truncation
    // could lose one when the division lands just under a whole number.
    void Run(double seconds) { m_engine.RunFrames(static_cast<int>(seconds / FRAME + 0.5), FRAME); }

    // Where the puppet is asked to put every body this step.
    std::vector<glm::vec3> Targets() const {
        std::vector<glm::vec3> out;
        for (const eng::PuppetMuscle& muscle : Parts().puppet->Muscles())
            out.push_back(muscle.target.position);
        return out;
    }

    // Gives the largest distance between matching entries, not an average, so one limb that moves
    // far is enough to count as a new pose. Extra entries in the longer list are ignored, and two
    // empty lists give 0.
    static float Difference(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
        float worst = 0.0f;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            worst = std::max(worst, glm::distance(a[i], b[i]));
        return worst;
    }

    // Reads the body's simulated position and not the muscle's target, so the value follows the
    // fall once the puppet stops holding him up.
    float HeadHeight() const {
        const eng::Puppet& puppet = *Parts().puppet;
        return puppet.Muscles()[static_cast<std::size_t>(puppet.FindMuscle("Head"))].body->Position().y;
    }

    // Members are destroyed in reverse order, so the engine goes before this object does; swapping
    // the two would turn that round.
    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
    eng::Object* m_root = nullptr;
};

TEST_F(KingTemplateTest, BuildsTheParts) {
    ASSERT_NE(m_root, nullptr);
    const content::KingParts parts = Parts();
    ASSERT_NE(parts.puppet, nullptr);
    ASSERT_NE(parts.rootBody, nullptr);
    ASSERT_NE(parts.animator, nullptr);
    ASSERT_NE(parts.particleObject, nullptr);
    EXPECT_EQ(parts.hips, parts.puppet->Hips());
    EXPECT_NE(parts.hips, nullptr);
    // A kinematic root and full pin weight make up the standing state; the last test releases the
    // root before it kills the puppet.
    EXPECT_TRUE(parts.rootBody->IsKinematic());
    EXPECT_FALSE(parts.particleObject->ActiveSelf());
    EXPECT_EQ(parts.puppet->MuscleCount(), 15);
    EXPECT_EQ(parts.puppet->Mode(), eng::PuppetMode::Active);
    EXPECT_FLOAT_EQ(parts.puppet->PinWeight(), 1.0f);

    const eng::AnimatorController& controller = *parts.animator->Controller();
    const int parameter = controller.FindParameter(eng::AnimationNameHash(content::KING_IDLE_ANIM_PARAM));
    // A negative index means the parameter was not found, so the test stops here before the index
    // is cast to an unsigned type.
    ASSERT_GE(parameter, 0);
    EXPECT_EQ(controller.Parameters()[static_cast<std::size_t>(parameter)].kind, eng::ParameterKind::Int);
    for (const char* state : {content::KING_STATE_IDLE_ARMS_CROSSED, content::KING_STATE_IDLE_WAVE,
                              content::KING_STATE_IDLE_FIST_SHAKE, content::KING_STATE_PANIC})
        EXPECT_TRUE(parts.animator->HasState(0, eng::AnimationNameHash(state))) << state;
    ASSERT_TRUE(parts.animator->CurrentState());
    EXPECT_TRUE(parts.animator->CurrentState()->Is(content::KING_STATE_IDLE_ARMS_CROSSED));
}

TEST_F(KingTemplateTest, IdleAnimPicksThreeDifferentPoses) {
    const std::array<const char*, 3> states = {content::KING_STATE_IDLE_ARMS_CROSSED,
                                               content::KING_STATE_IDLE_WAVE,
                                               content::KING_STATE_IDLE_FIST_SHAKE};
    std::array<std::vector<glm::vec3>, 3> poses;
    // Each value is also the index into states and poses. The king starts in state 0, so 0 comes
    // last: each round is then a real change of state, and the last one proves the way back.
    for (int value : {1, 2, 0}) {
        Parts().animator->SetInt(content::KING_IDLE_ANIM_PARAM, value);
        Run(0.5); // past the cross-fade
        ASSERT_TRUE(Parts().animator->CurrentState()->Is(states[static_cast<std::size_t>(value)])) << value;
        poses[static_cast<std::size_t>(value)] = Targets();
    }
    EXPECT_GT(Difference(poses[0], poses[1]), 0.2f);
    EXPECT_GT(Difference(poses[0], poses[2]), 0.2f);
    EXPECT_GT(Difference(poses[1], poses[2]), 0.2f);
}

TEST_F(KingTemplateTest, PanicChangesThePoseAndIgnoresIdleAnim) {
    Run(0.5);
    const std::vector<glm::vec3> idle = Targets();
    // Play enters the panic state directly, without the idle parameter, and the pose has to differ
    // after only 0.1 s.
    EXPECT_TRUE(Parts().animator->Play(content::KING_STATE_PANIC));
    Run(0.1);
    const std::vector<glm::vec3> panic = Targets();
    EXPECT_GT(Difference(idle, panic), 0.2f);
    Run(0.25);
    EXPECT_GT(Difference(panic, Targets()), 0.1f); // the arms keep flailing

    Parts().animator->SetInt(content::KING_IDLE_ANIM_PARAM, 2);
    // Half a second was enough for an idle switch in the test above, so still being in panic shows
    // that the parameter does not lead out of it.
    Run(0.5);
    EXPECT_TRUE(Parts().animator->CurrentState()->Is(content::KING_STATE_PANIC));
}

TEST_F(KingTemplateTest, StandsPinnedThenGoesLimpWhenKilled) {
    Run(0.1);
    const float standing = HeadHeight();
    EXPECT_GT(standing, 1.6f);
    Run(2.0);
    // Two more seconds may shift the head by at most 0.1, which rules out slow sagging as well as
    // a fall.
    EXPECT_NEAR(HeadHeight(), standing, 0.1f);

    const content::KingParts parts = Parts();
    // A kinematic body does not respond to gravity, so the root must be released for the whole
    // figure to drop.
    parts.rootBody->SetKinematic(false);
    parts.puppet->Kill();
    // Allows time to fall and settle: the head has to go from above 1.6 to below 0.6.
    Run(2.5);
    EXPECT_TRUE(parts.puppet->IsDead());
    EXPECT_LT(HeadHeight(), 0.6f);
}

} // namespace
