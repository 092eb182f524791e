/*
 * Runs an AnimatorHelper beside a three-state Animator on engine time and counts the calls of the
 * callback given to Play. The fixture puts both components on one object and gives the helper its
 * state names before a test plays anything. Each test then moves time on and checks the counters.
 */
#include "kit/ZVGameCore/Animation/AnimatorHelper.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/animation/AnimatorController.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ZVGameCore::AnimatorHelper;

std::shared_ptr<const eng::AnimatorController> Controller() {
    auto controller = std::make_shared<eng::AnimatorController>();
    for (const auto& [name, length, loop] :
         {std::tuple{"Idle", 1.0f, true}, std::tuple{"Wave", 0.5f, false}, std::tuple{"Jump", 0.5f, false}}) {
        eng::StateSpec state;
        state.name = name;
        state.length = length;
        state.loop = loop;
        controller->AddState(std::move(state));
    }
    return controller;
}

class AnimatorHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        object.AddComponent<eng::Animator>(Controller());
        helper = &object.AddComponent<AnimatorHelper>();
        // Missing is listed here but absent from the controller, while Jump is in the controller
        // but not listed; the test of unknown states needs both.
        helper->SetStates({"Idle", "Wave", "Missing"});
        engine.RunFrame(0.01);
    }

    eng::test::CleanStatics clean;
    eng::Engine engine;
    eng::Object& object = eng::Object::Create("Animated");
    AnimatorHelper* helper = nullptr;
};

TEST_F(AnimatorHelperTest, ALoopingStateCompletesOnceAtTheEndOfItsFirstPass) {
    int done = 0;
    helper->Play("Idle", [&] { ++done; });
    engine.RunFor(0.9, 0.1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(helper->GetCurrentStateName(0), "Idle");
    engine.RunFor(0.3, 0.1);
    EXPECT_EQ(done, 1);
    // Time goes from 1.2 s to 3.2 s, past the loop ends at 2.0 and 3.0, without another call.
    engine.RunFor(2.0, 0.1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(helper->IsTracking(0));
}

TEST_F(AnimatorHelperTest, UnknownOrMissingStatesDoNothingAndNeverCallBack) {
    int done = 0;
    helper->Play("Jump", [&] { ++done; });    // not in the list
    helper->Play("Missing", [&] { ++done; }); // not in the animator
    engine.RunFor(1.0, 0.1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(helper->GetCurrentStateName(0), "");
    object.SetActive(false);
    helper->Play("Wave", [&] { ++done; });
    // The request made while inactive is dropped, not kept: 1 s after waking is twice Wave's
    // length and still nothing is called.
    object.SetActive(true);
    engine.RunFor(1.0, 0.1);
    EXPECT_EQ(done, 0);
}

TEST_F(AnimatorHelperTest, ANewRequestReplacesTheOldOneWithoutItsCallback) {
    int first = 0;
    int second = 0;
    helper->Play("Idle", [&] { ++first; });
    engine.RunFrame(0.1);
    helper->Play("Wave", [&] { ++second; });
    // Idle would have passed its 1.0 s end by now, so a zero shows that its callback was dropped.
    engine.RunFor(1.0, 0.1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Already playing with the check: nothing new.
    helper->Play(
        "Wave", [&] { ++second; }, 0.0f, true);
    engine.RunFor(1.0, 0.1);
    EXPECT_EQ(second, 1);
}

} // namespace
