/*
 * Runs an engine frame by frame with chosen durations and reads the results back through the
 * static Time calls. Each test builds its own Engine before it touches Time. Frame time feeds two
 * paths: scaled time, which is cut into fixed steps, and unscaled or wall-clock time, which
 * ignores the scale. Tests that count steps run a zero-length frame first, so the component has
 * started before time moves.
 */
#include "engine/time/Time.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eng {
namespace {

// Keeps the delta seen from inside a fixed step, which is the step length and not the frame
// length.
struct StepCounter : Component {
    int steps = 0;
    float lastDelta = 0.0f;
    void OnFixedStep() override {
        ++steps;
        lastDelta = Time::DeltaTime();
    }
};

TEST(TimeTest, FixedStepsFollowScaledTime) {
    struct Case {
        float scale;
        double dt;
        int frames;
        int steps;
    };
    // Steps are frames * dt * scale / 0.01. For example 60 frames of 1/60 s at scale 0.2 give 0.2
    // s, hence 20 steps.
    for (const Case& c : {Case{1.0f, 0.02, 50, 100}, Case{0.5f, 0.02, 50, 50}, Case{0.2f, 1.0 / 60.0, 60, 20},
                          Case{1.0f, 1.0 / 60.0, 60, 100}, Case{0.0f, 0.02, 50, 0}}) {
        // A new engine per case starts the clocks and the step remainder from zero.
        Engine engine;
        StepCounter& counter = Object::Create("c").AddComponent<StepCounter>();
        engine.RunFrame(0.0); // first frame: the counter starts
        Time::SetTimeScale(c.scale);
        engine.RunFrames(c.frames, c.dt);
        EXPECT_EQ(counter.steps, c.steps) << "scale " << c.scale << " dt " << c.dt;
        // At scale 0 no step runs, so lastDelta never gets a value to compare.
        if (c.steps > 0) {
            EXPECT_FLOAT_EQ(counter.lastDelta, 0.01f);
        }
        EXPECT_NEAR(Time::ScaledTime(), c.frames * c.dt * c.scale, 1e-9);
        EXPECT_NEAR(Time::UnscaledTime(), c.frames * c.dt, 1e-9);
    }
}

TEST(TimeTest, FrameTimesAndTheCatchUpLimit) {
    Engine engine;
    StepCounter& counter = Object::Create("c").AddComponent<StepCounter>();
    engine.RunFrame(0.0);
    Time::SetTimeScale(0.5f);
    engine.RunFrame(0.1);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    // The zero-length first frame counts too.
    EXPECT_EQ(Time::FrameCount(), 2u);
    EXPECT_FALSE(Time::InFixedStep());

    Time::SetTimeScale(1.0f);
    counter.steps = 0;
    // Unlimited, 2.0 s would need 200 steps of 0.01 s; the limit leaves 0.25 / 0.01 = 25.
    engine.RunFrame(2.0); // a hitch: at most 0.25 s of steps run
    EXPECT_EQ(counter.steps, 25);
    counter.steps = 0;
    engine.RunFrame(0.01);
    EXPECT_EQ(counter.steps, 1); // the backlog was dropped

    // With the step as long as the frame, each frame runs exactly one step.
    Time::SetFixedDeltaTime(0.02f);
    counter.steps = 0;
    engine.RunFrames(10, 0.02);
    EXPECT_EQ(counter.steps, 10);
}

TEST(TimeTest, BadValuesAreSanitised) {
    Engine engine;
    Time::SetTimeScale(-2.0f);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    // The scale is already 0 here, so the check holds whether NaN becomes 0 or is ignored.
    Time::SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    // A zero step could never use up the waiting time, so the 0.01 s step stays in force.
    Time::SetFixedDeltaTime(0.0f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.01f);
    // NaN and negative durations both count as no time at all, so even the real-time clock stays
    // at exactly 0.
    engine.RunFrame(std::nan(""));
    engine.RunFrame(-1.0);
    EXPECT_EQ(Time::UnscaledDeltaTime(), 0.0f);
    EXPECT_EQ(Time::RealtimeSinceStartup(), 0.0);
}

TEST(TimeTest, RealTimeAndTheDeviceClockAreInjectable) {
    EngineOptions options;
    options.epochMs = 1'700'000'000'000;
    options.utcOffsetSeconds = 3 * 3600;
    // The options are moved because they own the clock through a unique_ptr.
    Engine engine(std::move(options));
    EXPECT_EQ(Time::EpochMs(), 1'700'000'000'000);
    EXPECT_EQ(Time::UtcOffsetSeconds(), 10800);

    Time::SetTimeScale(0.0f); // the wall clock ignores the time scale
    // Ten frames of 0.1 s add 1000 ms to the epoch even though scaled time stands still.
    engine.RunFrames(10, 0.1);
    EXPECT_EQ(Time::EpochMs(), 1'700'000'001'000);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0, 1e-9);

    engine.GetVirtualClock()->Advance(5.0); // a stall: no frame, real time moves on
    // The empty frame picks up the stall: 1 s + 5 s = 6 s of real time.
    engine.RunFrame(0.0);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 6.0, 1e-9);
    EXPECT_EQ(Time::EpochMs(), 1'700'000'006'000);
    EXPECT_EQ(Time::ScaledTime(), 0.0);

    Time::SetEpochMs(42);
    EXPECT_EQ(Time::EpochMs(), 42);
}

TEST(TimeTest, RealClockHostMeasuresItsOwnFrameTime) {
    EngineOptions options;
    options.clock = std::make_unique<RealClock>();
    Engine engine(std::move(options));
    EXPECT_EQ(engine.GetVirtualClock(), nullptr);
    // Without a duration argument the engine measures the frame from its clock.
    engine.RunFrame();
    EXPECT_GE(Time::UnscaledDeltaTime(), 0.0f);
    // Even a slow machine stays within a third of a second per frame; the small extra allows for
    // float rounding.
    EXPECT_LE(Time::UnscaledDeltaTime(), 1.0f / 3.0f + 1e-6f);
    EXPECT_GT(Time::EpochMs(), 1'600'000'000'000);
}

TEST(TimeTest, LevelTimeCountsFromTheLastMark) {
    Engine engine;
    engine.RunFrames(10, 0.1);
    // One second has already passed here, so without the mark the result would be 1.5.
    Time::MarkLevelLoad();
    engine.RunFrames(5, 0.1);
    EXPECT_NEAR(Time::TimeSinceLevelLoad(), 0.5, 1e-9);
}

} // namespace
} // namespace eng
