/*
 * Runs the coroutine helpers on a real engine and checks, frame by frame, what they set and when
 * they call back. A Host component starts each routine from inside its own update, and
 * StartInFrame runs that frame, so a tween has already taken its first step when the test looks.
 * Most tests then advance in steps of 1/32 s and compare positions, reported values and callback
 * counts. Time scale and destroyed objects are covered as well.
 */
#include "game/Misc/CoroutineHelpers.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;

// Starts routines from inside its update, as game components do.
struct Host : eng::Component {
    std::function<void(Host&)> onNextUpdate;
    void OnUpdate() override {
        // The exchange empties the member before the call, so a routine starts only once, and a
        // function that sets onNextUpdate again doesn't have its new value wiped.
        if (auto run = std::exchange(onNextUpdate, nullptr)) run(*this);
    }
};

class CoroutineHelpersTest : public ::testing::Test {
protected:
    // Exact in binary, so the step in which the time passes a duration is clear.
    static constexpr double DT = 0.03125;

    // Starts the routine during the next frame and runs that frame.
    void StartInFrame(std::function<eng::Routine()> make) {
        // The maker runs during the frame below, before this method returns, so it may capture the
        // caller's locals by reference. Callbacks live longer and need variables that outlast the
        // routine.
        host.onNextUpdate = [make](Host& self) { self.StartRoutine(make()); };
        engine.RunFrame(DT);
    }

    eng::test::CleanStatics clean;
    eng::Engine engine;
    Host& host = eng::Object::Create("host").AddComponent<Host>();
    eng::Object& mover = eng::Object::Create("mover");
};

TEST_F(CoroutineHelpersTest, MoveToReachesTheTargetInTheStepThatPassesTheDurationAndCallsBackAFrameLater) {
    struct Case {
        bool clamp;
        float overshootX; // x in the step that passes the duration
    };
    for (const Case c : {Case{true, 10.0f}, Case{false, 12.5f}}) {
        SCOPED_TRACE(c.clamp ? "clamped" : "unclamped");
        mover.GetTransform().SetPosition(glm::vec3(0.0f));
        int calls = 0;
        // 0.1 s takes four steps of 1/32 s: 0.03125, 0.0625, 0.09375, 0.125.
        StartInFrame([&] {
            return CoroutineHelpers::MoveTo(
                &mover, glm::vec3(0.0f), glm::vec3(10.0f, 0.0f, 0.0f), 0.1f, [&calls] { ++calls; }, c.clamp);
        });
        // The starting frame already counts as a step: 0.03125 / 0.1 = 0.3125 of the way to 10.
        EXPECT_NEAR(mover.GetTransform().Position().x, 3.125f, 1e-4f);
        engine.RunFrames(2, DT);
        EXPECT_NEAR(mover.GetTransform().Position().x, 9.375f, 1e-4f);
        engine.RunFrame(DT);
        // The fourth step is at 0.125 s, a factor of 1.25. Clamped it stops at 10; unclamped it
        // overshoots to 12.5 until the next frame sets the exact target.
        EXPECT_NEAR(mover.GetTransform().Position().x, c.overshootX, 1e-4f);
        EXPECT_EQ(calls, 0);
        engine.RunFrame(DT);
        EXPECT_EQ(mover.GetTransform().Position(), glm::vec3(10.0f, 0.0f, 0.0f));
        EXPECT_EQ(calls, 1);
        engine.RunFrames(3, DT);
        // The callback stays at one call however long the engine runs on.
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(CoroutineHelpersTest, MoveToOfNoDurationJumpsAtOnceAndCallsBackNextFrame) {
    int calls = 0;
    StartInFrame([&] {
        return CoroutineHelpers::MoveTo(
            &mover, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 5.0f), 0.0f, [&calls] { ++calls; }, true);
    });
    // The target is reached within the starting frame, yet the callback still waits a frame, as it
    // does for longer moves.
    EXPECT_EQ(mover.GetTransform().Position(), glm::vec3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(calls, 0);
    engine.RunFrame(DT);
    EXPECT_EQ(calls, 1);
}

TEST_F(CoroutineHelpersTest, TweensStandStillWhileTimeIsStopped) {
    eng::Time::SetTimeScale(0.0f);
    int calls = 0;
    StartInFrame([&] {
        return CoroutineHelpers::MoveTo(
            &mover, glm::vec3(1.0f), glm::vec3(2.0f), 0.1f, [&calls] { ++calls; }, true);
    });
    engine.RunFrames(200, DT);
    // The mover began at the origin, so standing at 1 shows that the first step placed it at the
    // start value, even with no time passing.
    EXPECT_EQ(mover.GetTransform().Position(), glm::vec3(1.0f));
    EXPECT_EQ(calls, 0);

    eng::Time::SetTimeScale(1.0f);
    // The stopped frames added nothing: it takes the usual four steps to pass 0.1 s and one more
    // frame for the callback.
    engine.RunFrames(5, DT);
    EXPECT_EQ(mover.GetTransform().Position(), glm::vec3(2.0f));
    EXPECT_EQ(calls, 1);
}

TEST_F(CoroutineHelpersTest, DelayCountsRealTimeUnderSlowMotion) {
    eng::Time::SetTimeScale(0.2f);
    int calls = 0;
    StartInFrame([&] { return CoroutineHelpers::Delay([&calls] { ++calls; }, 1.5f); });
    // At a scale of 0.2 these 1.4 s are only 0.28 s of game time. A delay counted in game time
    // would need 7.5 s and would miss the check after the next 0.2 s.
    engine.RunFor(1.4, 0.05);
    EXPECT_EQ(calls, 0);
    engine.RunFor(0.2, 0.05);
    EXPECT_EQ(calls, 1);
}

TEST_F(CoroutineHelpersTest, TweenEndsQuietlyWhenItsHostOrItsTargetGoes) {
    int calls = 0;
    StartInFrame([&] {
        return CoroutineHelpers::MoveTo(
            &mover, glm::vec3(0.0f), glm::vec3(1.0f), 0.1f, [&calls] { ++calls; }, true);
    });
    eng::Destroy(&host.Owner());
    engine.RunFrames(10, DT);
    EXPECT_EQ(calls, 0);
    // The single step before the host went moved it to about 0.31, and no later step or final jump
    // follows.
    EXPECT_LT(mover.GetTransform().Position().x, 1.0f);

    // The fixture's host is gone by now, so the second half needs its own. Here the host lives on
    // and the target disappears.
    Host& other = eng::Object::Create("other host").AddComponent<Host>();
    eng::Object& doomed = eng::Object::Create("doomed");
    other.onNextUpdate = [&](Host& self) {
        self.StartRoutine(CoroutineHelpers::ScaleTo(
            &doomed, glm::vec3(1.0f), glm::vec3(2.0f), 0.1f, [&calls] { ++calls; }, true));
    };
    engine.RunFrame(DT);
    eng::Destroy(&doomed);
    engine.RunFrames(10, DT);
    EXPECT_EQ(calls, 0);
}

TEST_F(CoroutineHelpersTest, LerpsReportEachStepThenTheEndValue) {
    // The curve squares the clamped factor, so the last step gives 8 and not 1.5625 * 8 = 12.5.
    std::vector<float> values;
    std::vector<float> finished;
    StartInFrame([&] {
        return CoroutineHelpers::LerpFloat(
            0.0f, 8.0f, 0.1f, [](float t) { return t * t; }, [&](float v) { values.push_back(v); },
            [&](float v) { finished.push_back(v); }, true);
    });
    engine.RunFrames(5, DT);
    // Factors: (5/16)^2, (10/16)^2, (15/16)^2, then t = 1.25 clamped to 1.
    EXPECT_THAT(values, Pointwise(FloatNear(1e-4f), std::vector<float>{0.78125f, 3.125f, 7.03125f, 8.0f}));
    EXPECT_THAT(finished, ElementsAre(8.0f));

    std::vector<glm::vec3> vectors;
    glm::vec3 end(0.0f);
    StartInFrame([&] {
        return CoroutineHelpers::LerpVector(
            glm::vec3(0.0f), glm::vec3(0.0f, 4.0f, 0.0f), 0.0625f, [&](glm::vec3 v) { vectors.push_back(v); },
            [&](glm::vec3 v) { end = v; }, true);
    });
    engine.RunFrames(3, DT);
    // Time equal to the duration is not past it: one more clamped step comes before the end.
    ASSERT_EQ(vectors.size(), 3u);
    // 0.03125 / 0.0625 is exactly one half, so y is 2. The second step lands exactly on the
    // duration, a comparison that holds only because both numbers are exact in binary.
    EXPECT_FLOAT_EQ(vectors[0].y, 2.0f);
    EXPECT_FLOAT_EQ(vectors[1].y, 4.0f);
    EXPECT_FLOAT_EQ(vectors[2].y, 4.0f);
    EXPECT_EQ(end, glm::vec3(0.0f, 4.0f, 0.0f));
}

TEST_F(CoroutineHelpersTest, RotateTurnsAtItsSpeedAndSetsTheEndExactly) {
    int calls = 0;
    // The whole turn in one second: on 1/32 s frames t reaches 1 after 32 later steps.
    StartInFrame([&] {
        return CoroutineHelpers::Rotate(&mover, glm::vec3(0.0f, 90.0f, 0.0f), 1.0f, [&calls] { ++calls; });
    });
    // Unlike the moves above, the starting frame turns nothing: t begins at 0.
    EXPECT_NEAR(glm::angle(mover.GetTransform().Rotation()), 0.0f, 1e-4f);
    engine.RunFrames(16, DT);
    // 16 of 32 steps make half of the 90 degrees.
    EXPECT_NEAR(glm::degrees(glm::angle(mover.GetTransform().Rotation())), 45.0f, 1e-2f);
    engine.RunFrames(15, DT);
    EXPECT_EQ(calls, 0);
    engine.RunFrame(DT);
    // The callback comes in the same frame that completes the turn, without the extra frame the
    // moves take.
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(glm::degrees(glm::angle(mover.GetTransform().Rotation())), 90.0f, 1e-2f);
}

} // namespace
