/*
 * Checks how an Animator leaves one state for another: by a transition rule of its controller, by
 * an any-state rule, or by a direct CrossFade or Play. A test adds the states first, then the
 * parameters, then the rules that name them, because a rule with an unknown name is refused. After
 * attaching, it sets parameters and runs frames, since rules are evaluated in an update and not
 * when a parameter changes. The new state counts as current from the moment of the switch, even
 * while the old one is still fading out.
 */
#include "engine/animation/Animator.hpp"
#include "tests/engine/animation/AnimatorTestSupport.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace eng {
namespace {

using testing::AnimatorFixture;
using testing::ControllerWith;

class AnimatorTransitionTest : public AnimatorFixture {};

TEST_F(AnimatorTransitionTest, ATriggerTakesItsTransitionOnceAndIsConsumed) {
    auto controller =
        ControllerWith({{.name = "Idle", .length = 1.0f, .loop = true}, {.name = "Attack", .length = 0.5f}});
    controller->AddTrigger("Attack");
    controller->AddTransition("Idle", {.destination = "Attack", .conditions = {{"Attack"}}});
    // Without conditions the rule waits for the end of the clip, so Attack plays through before it
    // returns to Idle.
    controller->AddTransition("Attack", {.destination = "Idle"}); // at the end
    Animator& animator = Attach(controller);

    engine.RunFrame(0.1);
    EXPECT_EQ(StateOf(animator), "Idle");
    animator.SetTrigger("Attack");
    EXPECT_TRUE(animator.GetTrigger("Attack"));
    // A single frame takes the rule and clears the trigger.
    engine.RunFrame(0.1);
    EXPECT_EQ(StateOf(animator), "Attack");
    EXPECT_FALSE(animator.GetTrigger("Attack"));

    // 0.6 s is enough to finish the 0.5 s Attack and fall back to Idle. The three frames after
    // that would start a second attack if the trigger were still set.
    engine.RunFrames(6, 0.1);
    EXPECT_EQ(StateOf(animator), "Idle");
    engine.RunFrames(3, 0.1);
    EXPECT_EQ(StateOf(animator), "Idle"); // the trigger went with the first attack

    // Reset before an update: nothing happens.
    animator.SetTrigger("Attack");
    // Takes back a trigger that no update has seen yet.
    animator.ResetTrigger("Attack");
    engine.RunFrame(0.1);
    EXPECT_EQ(StateOf(animator), "Idle");
}

TEST_F(AnimatorTransitionTest, ABoolWithAnExitTimeWaitsForThatPointOfTheLoop) {
    auto controller =
        ControllerWith({{.name = "Running", .length = 1.0f, .loop = true}, {.name = "Stop", .length = 1.0f}});
    // Starts as true, so the IsFalse condition blocks the rule until the test clears it.
    controller->AddBool("HasTarget", true);
    controller->AddTransition(
        "Running",
        {.destination = "Stop", .conditions = {{"HasTarget", ConditionMode::IsFalse}}, .exitTime = 0.75f});
    Animator& animator = Attach(controller);

    engine.RunFrames(8, 0.1); // 0.8: past the exit point, but the bool still holds it
    EXPECT_EQ(StateOf(animator), "Running");
    engine.RunFrames(4, 0.1); // 1.2: the next pass
    // Cleared at 1.2, after the exit point of the first pass at 0.75. That one no longer counts,
    // so the switch waits for 1.75, which the frame from 1.7 to 1.8 crosses.
    animator.SetBool("HasTarget", false);
    engine.RunFrames(4, 0.1); // 1.6
    EXPECT_EQ(StateOf(animator), "Running");
    engine.RunFrame(0.1); // 1.7
    EXPECT_EQ(StateOf(animator), "Running");
    engine.RunFrame(0.1); // 1.8
    EXPECT_EQ(StateOf(animator), "Stop");
    // The new state starts at zero; the 0.05 s by which the frame overshot the exit point are not
    // carried over.
    EXPECT_FLOAT_EQ(TimeOf(animator), 0.0f);
}

TEST_F(AnimatorTransitionTest, ConditionsCompareParametersWithTheirThreshold) {
    struct Case {
        const char* what;
        ConditionMode mode;
        float threshold;
        // Declares the parameter P with the kind and default value the case needs.
        std::function<void(AnimatorController&)> declare;
        // Runs after attaching; an empty body leaves P at its declared default.
        std::function<void(Animator&)> set;
        bool taken;
    };
    auto declareInt = [](AnimatorController& c) { c.AddInt("P", 1); };
    auto declareFloat = [](AnimatorController& c) { c.AddFloat("P", 0.5f); };
    auto declareBool = [](AnimatorController& c) { c.AddBool("P"); };
    // Above and Below are strict: an int of 1 is not above 1. Rows that set nothing compare the
    // defaults, so the float 0.5 is below 0.7 and the int 1 differs from 2. In the last row,
    // SetFloat on a bool parameter changes nothing, so the condition stays unmet.
    const Case cases[] = {
        {"int greater", ConditionMode::Above, 1.0f, declareInt, [](Animator& a) { a.SetInt("P", 2); }, true},
        {"int not greater", ConditionMode::Above, 1.0f, declareInt, [](Animator&) {}, false},
        {"int less", ConditionMode::Below, 1.0f, declareInt, [](Animator& a) { a.SetInt("P", 0); }, true},
        {"int equals", ConditionMode::EqualTo, 2.0f, declareInt, [](Animator& a) { a.SetInt("P", 2); }, true},
        {"int differs", ConditionMode::EqualTo, 2.0f, declareInt, [](Animator&) {}, false},
        {"int not equal", ConditionMode::NotEqualTo, 2.0f, declareInt, [](Animator&) {}, true},
        {"float greater", ConditionMode::Above, 0.7f, declareFloat,
         [](Animator& a) { a.SetFloat("P", 0.8f); }, true},
        {"float less", ConditionMode::Below, 0.7f, declareFloat, [](Animator&) {}, true},
        {"float not less", ConditionMode::Below, 0.7f, declareFloat,
         [](Animator& a) { a.SetFloat("P", 0.9f); }, false},
        {"bool", ConditionMode::IsTrue, 0.0f, declareBool, [](Animator& a) { a.SetBool("P", true); }, true},
        {"bool off", ConditionMode::IsTrue, 0.0f, declareBool, [](Animator&) {}, false},
        {"bool not", ConditionMode::IsFalse, 0.0f, declareBool, [](Animator&) {}, true},
        {"other kind ignored", ConditionMode::IsTrue, 0.0f, declareBool,
         [](Animator& a) { a.SetFloat("P", 1.0f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto controller = ControllerWith(
            {{.name = "Idle", .length = 1.0f, .loop = true}, {.name = "Target", .length = 1.0f}});
        c.declare(*controller);
        // Stops here if the rule is refused; otherwise the rows that expect no switch would pass
        // without testing the comparison.
        ASSERT_TRUE(controller->AddAnyStateTransition(
            {.destination = "Target", .conditions = {{"P", c.mode, c.threshold}}}));
        Animator& animator = Attach(controller);
        c.set(animator);
        engine.RunFrame(0.1);
        EXPECT_EQ(StateOf(animator), c.taken ? "Target" : "Idle");
        // Frees the shared object for the next case, which attaches an animator with its own
        // controller.
        DestroyImmediate(&animator);
    }
}

TEST_F(AnimatorTransitionTest, CrossFadeSwitchesTheCurrentStateAndFadesThePreviousOut) {
    auto controller = ControllerWith({{.name = "Idle", .length = 1.0f, .loop = true},
                                      {.name = "Walk", .length = 2.0f, .loop = true},
                                      {.name = "Run", .length = 1.0f, .loop = true}});
    controller->AddTrigger("Sprint");
    controller->AddTransition("Walk",
                              {.destination = "Run", .conditions = {{"Sprint"}}, .fadeSeconds = 0.2f});
    Animator& animator = Attach(controller);
    engine.RunFrame(0.25);

    EXPECT_TRUE(animator.CrossFade("Walk", 0.5f));
    // The switch happens inside CrossFade, before any frame; Idle moves to the previous state.
    EXPECT_EQ(StateOf(animator), "Walk");
    EXPECT_TRUE(animator.IsFading());
    EXPECT_EQ(animator.PreviousState()->name, "Idle");

    engine.RunFrame(0.25);
    // Half of the 0.5 s fade has passed, so the weight is 0.5. Walk has run 0.25 s of its 2 s
    // clip, which is 0.125, and Idle has gone on from 0.25 to 0.5.
    EXPECT_FLOAT_EQ(animator.BlendWeight(), 0.5f);
    EXPECT_FLOAT_EQ(TimeOf(animator), 0.125f);
    EXPECT_FLOAT_EQ(animator.PreviousState()->normalisedTime, 0.5f); // it plays on while fading
    engine.RunFrame(0.25);
    // At 0.5 s the fade is over: the previous state is gone and the current one has full weight.
    EXPECT_FALSE(animator.IsFading());
    EXPECT_FALSE(animator.PreviousState());
    EXPECT_FLOAT_EQ(animator.BlendWeight(), 1.0f);

    // A transition with a fadeSeconds cross-fades as well.
    animator.SetTrigger("Sprint");
    // Shorter than the 0.2 s fade, so Walk is still there as the previous state.
    engine.RunFrame(0.1);
    EXPECT_EQ(StateOf(animator), "Run");
    EXPECT_EQ(animator.PreviousState()->name, "Walk");

    // Play cuts a fade short.
    animator.Play("Idle");
    EXPECT_FALSE(animator.IsFading());
}

TEST_F(AnimatorTransitionTest, AnAnyStateTransitionRestartsItsOwnStateOnlyWhenAllowed) {
    // The only state is also the destination, so the rule can do nothing but restart it. When
    // allowed, time goes back to 0 and the trigger is used up. When not, time runs on to 0.5 + 0.1
    // = 0.6 and the trigger stays set, because the rule was not taken.
    for (const bool toSelf : {false, true}) {
        SCOPED_TRACE(toSelf);
        auto controller = ControllerWith({{.name = "Hit", .length = 1.0f}});
        controller->AddTrigger("Hit");
        controller->AddAnyStateTransition(
            {.destination = "Hit", .conditions = {{"Hit"}}, .restartsSelf = toSelf});
        Animator& animator = Attach(controller);
        engine.RunFrame(0.5);
        animator.SetTrigger("Hit");
        engine.RunFrame(0.1);
        EXPECT_FLOAT_EQ(TimeOf(animator), toSelf ? 0.0f : 0.6f);
        EXPECT_EQ(animator.GetTrigger("Hit"), !toSelf);
        DestroyImmediate(&animator);
    }
}

} // namespace
} // namespace eng
