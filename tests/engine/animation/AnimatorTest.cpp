/*
 * Checks how an Animator keeps time and holds its current state. A test attaches an animator to
 * the fixture's object, steps the engine by fixed frames and compares the normalised time, where 1
 * is one pass of the clip, with a value worked out by hand. Further tests cover Play, the one-shot
 * signal from WhenStateEnds, disabling, and two animators on one controller. The controller holds
 * the shared description, while the current state, speed and parameter values belong to each
 * animator.
 */
#include "engine/animation/Animator.hpp"
#include "engine/core/Log.hpp"
#include "engine/time/Time.hpp"
#include "tests/engine/animation/AnimatorTestSupport.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace eng {
namespace {

using testing::AnimatorFixture;
using testing::ControllerWith;

class AnimatorTest : public AnimatorFixture {};

TEST_F(AnimatorTest, NormalisedTimeFollowsSpeedsAndTheTimeMode) {
    struct Case {
        const char* what;
        float animatorSpeed;
        float stateSpeed;
        float timeScale;
        AnimatorTimeMode mode;
        float expected; // after 0.5 s of frames on a 2 s clip
    };
    // The base value is 0.5 s / 2 s = 0.25, and the factors multiply: speeds 2 and 3 give 1.5,
    // which is not clamped although the state doesn't loop. Unscaled mode leaves the time scale
    // out, so a pause has no effect on it.
    const Case cases[] = {
        {"plain", 1.0f, 1.0f, 1.0f, AnimatorTimeMode::Scaled, 0.25f},
        {"animator speed", 2.0f, 1.0f, 1.0f, AnimatorTimeMode::Scaled, 0.5f},
        {"state speed", 1.0f, 0.5f, 1.0f, AnimatorTimeMode::Scaled, 0.125f},
        {"both speeds", 2.0f, 3.0f, 1.0f, AnimatorTimeMode::Scaled, 1.5f},
        {"slow motion", 1.0f, 1.0f, 0.4f, AnimatorTimeMode::Scaled, 0.1f},
        {"paused", 1.0f, 1.0f, 0.0f, AnimatorTimeMode::Scaled, 0.0f},
        {"paused, unscaled UI", 1.0f, 1.0f, 0.0f, AnimatorTimeMode::Unscaled, 0.25f},
        {"negative speed stops", -1.0f, 1.0f, 1.0f, AnimatorTimeMode::Scaled, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animator& animator =
            Attach(ControllerWith({{.name = "Walk", .length = 2.0f, .speed = c.stateSpeed}}));
        animator.SetSpeed(c.animatorSpeed);
        animator.SetTimeMode(c.mode);
        Time::SetTimeScale(c.timeScale);
        engine.RunFrames(5, 0.1);
        EXPECT_NEAR(TimeOf(animator), c.expected, 1e-4f);
        DestroyImmediate(&animator);
        // The time scale is global rather than part of the animator, so it is put back to keep it
        // from leaking into later tests.
        Time::SetTimeScale(1.0f);
    }
}

TEST_F(AnimatorTest, PlayStartsAtOnceFromAGivenTimeAndKeepsAStateThatIsAlreadyPlaying) {
    Animator& animator = Attach(ControllerWith(
        {{.name = "Idle", .length = 1.0f, .loop = true}, {.name = "Run", .length = 0.5f, .loop = true}}));
    // The first state is current as soon as the animator is attached, before any frame has run.
    EXPECT_EQ(StateOf(animator), "Idle");
    EXPECT_TRUE(animator.HasState(0, Animator::StringToHash("Run")));
    EXPECT_FALSE(animator.HasState(0, Animator::StringToHash("Fly")));
    // Asking about a layer that doesn't exist is answered with false.
    EXPECT_FALSE(animator.HasState(1, Animator::StringToHash("Run")));

    EXPECT_TRUE(animator.Play(Animator::StringToHash("Run"), 0, 0.5f));
    EXPECT_EQ(StateOf(animator), "Run");
    EXPECT_FLOAT_EQ(TimeOf(animator), 0.5f);

    // Looping time is unclamped: two and a half passes later it reads 3.
    engine.RunFrames(5, 0.25);
    // Five frames of 0.25 s make 1.25 s, or 2.5 passes of the 0.5 s clip, on top of the start at
    // 0.5.
    EXPECT_NEAR(TimeOf(animator), 3.0f, 1e-4f);
    const auto info = animator.CurrentState();
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->Is("Run"));
    EXPECT_EQ(info->hash, Animator::StringToHash("Run"));
    EXPECT_FLOAT_EQ(info->length, 0.5f);
    EXPECT_TRUE(info->loop);

    EXPECT_TRUE(animator.Play("Run")); // already current: keeps going
    EXPECT_NEAR(TimeOf(animator), 3.0f, 1e-4f);
    // Giving a start time restarts even the current state, unlike the call without one above.
    EXPECT_TRUE(animator.Play("Run", 0, 0.0f));
    EXPECT_FLOAT_EQ(TimeOf(animator), 0.0f);

    LogCapture log;
    // An unknown state or layer makes Play return false and log a warning, and what was playing
    // stays current.
    EXPECT_FALSE(animator.Play("Fly"));
    EXPECT_FALSE(animator.Play("Run", 4));
    EXPECT_TRUE(log.Contains("no state", LogLevel::Warning));
    EXPECT_EQ(StateOf(animator), "Run");
}

TEST_F(AnimatorTest, ANonLoopingStateEndsAndSignalsOnce) {
    Animator& animator = Attach(ControllerWith({{.name = "Outro", .length = 0.3f}}));
    std::vector<bool> signals;
    EXPECT_TRUE(animator.WhenStateEnds(0, [&](bool reachedEnd) { signals.push_back(reachedEnd); }));

    // 0.2 s of a 0.3 s clip is about 0.67, short of the end.
    engine.RunFrames(2, 0.1);
    EXPECT_TRUE(signals.empty());
    EXPECT_FALSE(animator.CurrentState()->HasEnded());

    // The total is now 0.7 s, about 2.33 clip lengths. The state stays current and its time runs
    // on, but the callback has been called just once.
    engine.RunFrames(5, 0.1);
    EXPECT_EQ(signals, std::vector<bool>{true});
    EXPECT_TRUE(animator.CurrentState()->HasEnded());
    EXPECT_GT(TimeOf(animator), 2.0f); // unclamped past the end

    // Asked after the end: told at the next update.
    animator.WhenStateEnds(0, [&](bool reachedEnd) { signals.push_back(reachedEnd); });
    // Three frames, to show that the late callback is also called once and then dropped.
    engine.RunFrames(3, 0.1);
    EXPECT_EQ(signals, (std::vector<bool>{true, true}));
}

TEST_F(AnimatorTest, TheEndSignalSaysSoWhenAnotherPlayCutsTheStateShort) {
    Animator& animator = Attach(ControllerWith({{.name = "Outro", .length = 1.0f}, {.name = "Intro"}}));
    std::vector<bool> signals;
    animator.WhenStateEnds(0, [&](bool reachedEnd) { signals.push_back(reachedEnd); });
    engine.RunFrame(0.5);
    // Replacing the state signals false from within Play itself; no frame has to run first.
    animator.Play("Intro");
    EXPECT_EQ(signals, std::vector<bool>{false});

    // A zero-length state is over at its first update.
    animator.WhenStateEnds(0, [&](bool reachedEnd) { signals.push_back(reachedEnd); });
    engine.RunFrame(0.01);
    EXPECT_EQ(signals, (std::vector<bool>{false, true}));
}

TEST_F(AnimatorTest, ADisabledAnimatorIsFrozen) {
    auto controller =
        ControllerWith({{.name = "Idle", .length = 1.0f, .loop = true, .events = {{0.5f, "Step"}}},
                        {.name = "Attack", .length = 1.0f}});
    // The trigger has to exist before the transition, since a condition on an unknown parameter is
    // refused.
    controller->AddTrigger("Attack");
    controller->AddAnyStateTransition({.destination = "Attack", .conditions = {{"Attack"}}});
    Animator& animator = Attach(controller);
    int steps = 0;
    animator.AddEventHandler("Step", [&] { ++steps; });
    // Stops at 0.25, ahead of the event at 0.5, so any step counted later would have to come from
    // the time spent disabled.
    engine.RunFrame(0.25);

    animator.SetEnabled(false);
    // Parameters can still be set while disabled. The trigger stays pending, as nothing evaluates
    // transitions, and the first frame after enabling takes it.
    animator.SetTrigger("Attack");
    engine.RunFrames(10, 0.1);
    animator.Update(1.0f); // a manual step does nothing either
    EXPECT_EQ(StateOf(animator), "Idle");
    EXPECT_FLOAT_EQ(TimeOf(animator), 0.25f);
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(animator.GetTrigger("Attack"));

    animator.SetEnabled(true);
    engine.RunFrame(0.1);
    EXPECT_EQ(StateOf(animator), "Attack");
}

TEST_F(AnimatorTest, InstancesSharingAControllerPlayIndependently) {
    auto controller =
        ControllerWith({{.name = "Idle", .length = 1.0f, .loop = true}, {.name = "Run", .length = 1.0f}});
    controller->AddBool("Running");
    Animator& first = Attach(controller);
    // A second object with the same controller instance, not a copy of it.
    Animator& second = Object::Create("other").AddComponent<Animator>(controller);
    first.Play("Run");
    first.SetBool("Running", true);
    second.SetSpeed(2.0f);
    engine.RunFrame(0.25);
    EXPECT_EQ(StateOf(first), "Run");
    EXPECT_EQ(StateOf(second), "Idle");
    EXPECT_TRUE(first.GetBool("Running"));
    EXPECT_FALSE(second.GetBool("Running"));
    EXPECT_FLOAT_EQ(TimeOf(first), 0.25f);
    // Both ran for 0.25 s on a 1 s clip; the doubled speed applies to the second animator alone.
    EXPECT_FLOAT_EQ(TimeOf(second), 0.5f);
}

} // namespace
} // namespace eng
