/*
 * Runs the CoroutineUtils routines on a real engine in fixed frames and checks where they end and
 * when their callbacks fire. StartRoutine takes the first step at once, using the time of the
 * frame before it, so a count of frames in these tests is always one step behind the count of
 * steps. The fixture supplies a host that runs the routines and a separate target that they
 * change.
 */
#include "kit/ZVGameplay/Utils/CoroutineUtils.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/UIImage.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <vector>

#include <glm/gtc/quaternion.hpp>

namespace {

using ZVGameplay::CoroutineUtils;

// A quarter is exact in binary, so four steps add up to exactly 1.0 and the frame counts below do
// not drift.
constexpr double DT = 0.25;

class CoroutineUtilsTest : public ::testing::Test {
protected:
    // One frame before each test gives the first step a frame time of 0.25 to use.
    void SetUp() override { engine.RunFrame(DT); }

    // Members are built in this order and destroyed in reverse: the statics are cleaned before the
    // engine exists, and the engine exists before any object is created.
    eng::test::CleanStatics clean;
    eng::Engine engine;
    eng::Object& runner = eng::Object::Create("Runner");
    eng::Component& host = runner.AddComponent<eng::Component>();
    eng::Object& target = eng::Object::Create("Target");
};

TEST_F(CoroutineUtilsTest, MoveToWithClampEndsExactlyOnTheTargetOneFrameAfterTheLastStep) {
    int calls = 0;
    host.StartRoutine(CoroutineUtils::MoveTo(
        &target, {0, 0, 0}, {4, 0, 0}, 1.0f, {}, [&] { ++calls; }, true));
    // No frame has run since the start, yet a quarter of the 4 units is already covered.
    EXPECT_FLOAT_EQ(target.GetTransform().Position().x, 1.0f);
    // Steps at 0.5, 0.75, 1.0 and 1.25 s (clamped), then the end step.
    engine.RunFrames(4, DT);
    EXPECT_FLOAT_EQ(target.GetTransform().Position().x, 4.0f);
    EXPECT_EQ(calls, 0);
    engine.RunFrame(DT);
    EXPECT_EQ(calls, 1);
    engine.RunFrames(3, DT);
    EXPECT_EQ(calls, 1);
}

TEST_F(CoroutineUtilsTest, ZeroDurationSetsTheTargetAtOnceAndCallsBackNextFrame) {
    int calls = 0;
    host.StartRoutine(CoroutineUtils::ScaleTo(
        &target, {1, 1, 1}, {2, 2, 2}, 0.0f, {}, [&] { ++calls; }, true));
    // The value is in place before any frame runs, but the callback still waits for the next one.
    EXPECT_EQ(target.GetTransform().LocalScale(), glm::vec3(2.0f));
    EXPECT_EQ(calls, 0);
    engine.RunFrame(DT);
    EXPECT_EQ(calls, 1);
}

TEST_F(CoroutineUtilsTest, UnclampedCurveOvershootsButTheFinishedCallbackGetsTheEndValue) {
    std::vector<float> values;
    float finished = 0.0f;
    auto overshoot = [](float t) { return t >= 1.0f ? 1.2f : t; };
    host.StartRoutine(CoroutineUtils::LerpFloat(
        0.0f, 10.0f, 1.0f, [&](float v) { values.push_back(v); }, [&](float v) { finished = v; }, overshoot,
        false));
    engine.RunFrames(6, DT);
    ASSERT_FALSE(values.empty());
    // The last step passes on the raw curve, 10 * 1.2 = 12, while the finished callback gets the
    // plain end value.
    EXPECT_FLOAT_EQ(values.back(), 12.0f);
    EXPECT_FLOAT_EQ(finished, 10.0f);
}

TEST_F(CoroutineUtilsTest, RotateAtTwoTurnsPerSecondLandsOnTheTargetAfterHalfASecond) {
    int calls = 0;
    // At speed 2.0 the whole 90 degrees take half a second, so the value acts as a rate for the
    // full rotation. The start covers half, the first frame the rest, and the second calls back.
    host.StartRoutine(CoroutineUtils::Rotate(&target, {0, 90, 0}, 2.0f, {}, [&] { ++calls; }));
    engine.RunFrame(DT);
    EXPECT_EQ(calls, 0);
    engine.RunFrame(DT);
    EXPECT_EQ(calls, 1);
    const glm::quat expected = eng::EulerToQuat({0, 90, 0});
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(target.GetTransform().Rotation(), expected)), 1.0f, 1e-5f);
}

TEST_F(CoroutineUtilsTest, RotateWithoutSpeedFinishesAtOnceInsteadOfNever) {
    int calls = 0;
    host.StartRoutine(CoroutineUtils::Rotate(&target, {0, 0, 30}, 0.0f, {}, [&] { ++calls; }));
    // Unlike ScaleTo with no duration, this calls back inside StartRoutine, with no frame in
    // between.
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(target.GetTransform().EulerAngles().z, 30.0f, 1e-3f);
}

TEST_F(CoroutineUtilsTest, RotateOverTimeWithNoDurationLeavesTheTargetRotation) {
    int calls = 0;
    host.StartRoutine(CoroutineUtils::RotateOverTime(
        &target, {0, 0, 45}, 0.0f, {}, [&] { ++calls; }, true));
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(target.GetTransform().EulerAngles().z, 45.0f, 1e-3f);
}

// A routine outliving its target stops quietly: no callback, no touch of freed memory.
TEST_F(CoroutineUtilsTest, ADestroyedTargetEndsTheRoutineWithoutItsCallback) {
    int calls = 0;
    auto& image = eng::Object::Create("Image").AddComponent<eng::UIImage>();
    host.StartRoutine(CoroutineUtils::MoveTo(
        &target, {0, 0, 0}, {1, 0, 0}, 1.0f, {}, [&] { ++calls; }, true));
    host.StartRoutine(CoroutineUtils::LerpAlpha(
        &image, 1.0f, 0.0f, 1.0f, {}, [&] { ++calls; }, true));
    // Brings both routines partway, so the targets disappear in the middle of the work. The host
    // stays alive, so the routines are not stopped along with their owner.
    engine.RunFrame(DT);
    eng::Destroy(&target);
    eng::Destroy(&image.Owner());
    // Two seconds, well beyond the one second duration, so a callback that was still pending would
    // have fired.
    engine.RunFrames(8, DT);
    EXPECT_EQ(calls, 0);
}

TEST_F(CoroutineUtilsTest, LerpAlphaKeepsTheImageColour) {
    auto& image = eng::Object::Create("Image").AddComponent<eng::UIImage>();
    image.SetColour({0.2f, 0.4f, 0.6f, 1.0f});
    host.StartRoutine(CoroutineUtils::LerpAlpha(&image, 1.0f, 0.0f, 1.0f, {}, {}, true));
    engine.RunFrames(6, DT);
    EXPECT_EQ(image.GetColour(), eng::Colour(0.2f, 0.4f, 0.6f, 0.0f));
}

TEST_F(CoroutineUtilsTest, DelaysWaitScaledOrRealTime) {
    int scaled = 0;
    int real = 0;
    // 0.4 is longer than one frame, so neither delay can be over before the time scale is set to
    // 0.
    host.StartRoutine(CoroutineUtils::Delay(0.4f, [&] { ++scaled; }));
    host.StartRoutine(CoroutineUtils::DelayRealTime(0.4f, [&] { ++real; }));
    eng::Time::SetTimeScale(0.0f);
    // 0.75 seconds pass in real time and none in scaled time, so only the real time delay may
    // finish.
    engine.RunFrames(3, DT);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
}

} // namespace
