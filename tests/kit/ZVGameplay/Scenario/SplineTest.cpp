/*
 * Checks Bezier splines, timed movements and the components that draw them as lines. The spline
 * tests build a chain of cubic curves from explicit points, then evaluate it, edit its joints or
 * measure it. The movement tests start a PatternMovement, or let a Pattern drive several, and
 * advance the engine in fixed small steps, so the expected place follows from the elapsed time.
 * Tolerances absorb the rounding of many small steps.
 */
#include "kit/ZVGameplay/Scenario/Spline.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/LineRenderer.hpp"
#include "kit/ZVGameplay/Scenario/Drawers.hpp"
#include "kit/ZVGameplay/Scenario/PatternMovement.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <vector>

namespace {

using ZVGameplay::PatternMovement;
using ZVGameplay::Spline;

class SplineTest : public ::testing::Test {
protected:
    // Points come as 3n + 1 for n curves that share their joints, with one mode per joint: 4
    // points give 1 curve and 2 modes, 7 give 2 curves and 3 modes. The points are written
    // directly, so they must be set before CurveCount is read, and the length distribution has to
    // be calculated again afterwards.
    Spline& Make(std::vector<glm::vec3> points) {
        eng::Object& object = eng::Object::Create("Spline");
        Spline& spline = object.AddComponent<Spline>();
        spline.m_points = std::move(points);
        spline.m_modes.assign(static_cast<std::size_t>(spline.CurveCount() + 1),
                              Spline::BezierControlPointMode::Free);
        spline.CalculateDistribution();
        return spline;
    }

    eng::test::CleanStatics clean;
    eng::Engine engine;
};

TEST_F(SplineTest, ParametersOutsideTheChainClampToItsEnds) {
    Spline& spline = Make({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}});
    EXPECT_EQ(spline.GetPoint(1.0f), glm::vec3(4, 0, 0));
    EXPECT_EQ(spline.GetPoint(2.0f), glm::vec3(4, 0, 0));
    EXPECT_EQ(spline.GetPoint(-1.0f), glm::vec3(0, 0, 0));
    // Half way, the two inner points weigh 3/8 each, so y = 2 * 3/8 + 2 * 3/8 = 1.5.
    EXPECT_NEAR(spline.GetPoint(0.5f).y, 1.5f, 1e-5f);
    // A created spline without points gets the default four on +x.
    Spline& empty = eng::Object::Create("Empty").AddComponent<Spline>();
    EXPECT_EQ(empty.ControlPointCount(), 4);
    EXPECT_EQ(empty.GetPoint(0.0f), glm::vec3(1, 0, 0));
}

TEST_F(SplineTest, AMirroredJointCopiesTheOppositeTangent) {
    Spline& spline = Make({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {5, 5, 0}, {6, 1, 0}, {7, 0, 0}});
    // Point 3 is the joint between the two curves, with points 2 and 4 as its tangents. Setting
    // the mode enforces it at once, so the (5, 5, 0) given for point 4 is overwritten.
    spline.SetControlPointMode(3, Spline::BezierControlPointMode::Mirrored);
    // Point 4 becomes the mirror of point 2 about point 3.
    EXPECT_EQ(spline.GetControlPoint(4), glm::vec3(4, -1, 0));
    // Moving a tangent of a mirrored joint moves the other one with it.
    spline.SetControlPoint(4, {3, 2, 0});
    // Point 4 now lies 2 above the joint at (3, 0, 0), so point 2 goes 2 below it.
    EXPECT_EQ(spline.GetControlPoint(2), glm::vec3(3, -2, 0));
    spline.SetControlPoint(2, {2, 0, 0});
    EXPECT_EQ(spline.GetControlPoint(4), glm::vec3(4, 0, 0));
    // Aligned keeps the enforced tangent's length (1) and takes the moved one's direction.
    spline.SetControlPointMode(3, Spline::BezierControlPointMode::Aligned);
    // Point 2 lies at (2, 0, 0), a distance of 1 from the joint. Point 4 moves straight up from
    // the joint, so point 2 turns to straight below it at the same distance, (3, -1, 0).
    spline.SetControlPoint(4, {3, 3, 0});
    EXPECT_NEAR(glm::distance(spline.GetControlPoint(2), glm::vec3(3, -1, 0)), 0.0f, 1e-5f);
}

TEST_F(SplineTest, DistributedEvaluationFollowsTheLengthAndZeroLengthsAreSafe) {
    // A short curve then a long one: half way by length lies well inside the second curve.
    Spline& spline =
        Make({{0, 0, 0}, {0.33f, 0, 0}, {0.66f, 0, 0}, {1, 0, 0}, {4, 0, 0}, {7, 0, 0}, {10, 0, 0}});
    spline.m_distributedEvaluation = true;
    // The chain is 10 long, so half its length is x = 5. Without the distribution, 0.5 would be
    // the joint between the curves, at x = 1.
    EXPECT_NEAR(spline.GetPoint(0.5f).x, 5.0f, 0.2f);
    EXPECT_NEAR(spline.GetLengthApproximately(0.0f, 1.0f, 100.0f), 10.0f, 1e-3f);
    float t = 0.0f;
    // On a straight line along x the closest point to (7, 3, 0) is straight below it, at x = 7.
    const glm::vec3 closest = spline.FindClosestPoint({7, 3, 0}, t, 100.0f);
    EXPECT_NEAR(closest.x, 7.0f, 0.2f);
    // All points coincide, so the total length is 0 and a share of it cannot be found by division;
    // the result must still be exactly that point.
    Spline& point = Make({{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}});
    point.m_distributedEvaluation = true;
    EXPECT_EQ(point.GetPoint(0.3f), glm::vec3(2, 2, 2));
    // The step is bounded at both ends: an accuracy of 0 still gives a finite step, and a very
    // high one does not shrink it below 0.001.
    EXPECT_FLOAT_EQ(Spline::AccuracyToStepSize(0.0f), 0.2f);
    EXPECT_FLOAT_EQ(Spline::AccuracyToStepSize(5000.0f), 0.001f);
}

TEST_F(SplineTest, APingPongMovementGoesThereAndBackThenCallsBackOnce) {
    eng::Object& object = eng::Object::Create("Mover");
    PatternMovement& movement = object.AddComponent<PatternMovement>();
    movement.m_type = PatternMovement::TYPE::POSITION;
    movement.m_initial = {0, 0, 0};
    movement.m_end = {10, 0, 0};
    movement.m_duration = 2.0f;
    movement.m_loops = 1;
    movement.m_pingpong = true;
    int calls = 0;
    // Starts negative, a value the callback is not expected to pass, so the check for at least 0
    // also shows that it was written.
    float overshoot = -1.0f;
    movement.Play([&](float over) { ++calls, overshoot = over; }, 0.0f, 1.0f);
    // 100 frames of 0.02 s are the 2 s of the way out; the next 100 are the way back. One loop
    // with ping-pong therefore takes twice the duration.
    engine.RunFrames(100, 0.02);
    EXPECT_NEAR(object.GetTransform().LocalPosition().x, 10.0f, 1e-3f);
    engine.RunFrames(100, 0.02);
    EXPECT_NEAR(object.GetTransform().LocalPosition().x, 0.0f, 1e-3f);
    // Runs on well past the end, to show that the callback is not repeated.
    engine.RunFrames(20, 0.02);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(overshoot, 0.0f);
    EXPECT_LT(overshoot, 0.05f);
}

TEST_F(SplineTest, AMovementWithAPhaseStartsPartWayAndWraps) {
    eng::Object& object = eng::Object::Create("Mover");
    PatternMovement& movement = object.AddComponent<PatternMovement>();
    movement.m_type = PatternMovement::TYPE::POSITION;
    movement.m_end = {10, 0, 0};
    movement.m_duration = 2.0f;
    movement.m_initialTime = 1.0f;
    movement.Play(nullptr, 0.0f, 1.0f);
    engine.RunFrame(0.01);
    // The phase of 1 s plus one frame makes 1.01 s of 2 s, so x = 10 * 1.01 / 2 = 5.05.
    EXPECT_NEAR(object.GetTransform().LocalPosition().x, 5.05f, 1e-3f);
    engine.RunFrames(99, 0.01);
    EXPECT_NEAR(object.GetTransform().LocalPosition().x, 10.0f, 1e-2f);
    // The end is reached after 1 s of play; another 0.5 s wraps round to a quarter of the way, x =
    // 2.5.
    engine.RunFrames(50, 0.01);
    EXPECT_NEAR(object.GetTransform().LocalPosition().x, 2.5f, 1e-2f);
    engine.RunFrames(60, 0.01);
    // By now 2.1 s have been played, more than one full duration, so the movement has ended.
    EXPECT_FALSE(movement.IsActive());
    // A movement of no length ends at once instead of dividing by zero.
    PatternMovement& instant = eng::Object::Create("Instant").AddComponent<PatternMovement>();
    instant.m_type = PatternMovement::TYPE::SCALE;
    instant.m_end = {2, 2, 2};
    instant.Play(nullptr, 0.0f, 1.0f);
    engine.RunFrame(0.01);
    EXPECT_FALSE(instant.IsActive());
    EXPECT_EQ(instant.Owner().GetTransform().LocalScale(), glm::vec3(2, 2, 2));
}

TEST_F(SplineTest, APatternPlaysItsMovementsInTurnAndCarriesTheOvershoot) {
    eng::Object& object = eng::Object::Create("Patterned");
    for (float x : {4.0f, 8.0f}) {
        PatternMovement& movement = object.AddComponent<PatternMovement>();
        movement.m_type = PatternMovement::TYPE::POSITION;
        movement.m_initial = {x - 4.0f, 0, 0};
        movement.m_end = {x, 0, 0};
        movement.m_duration = 1.0f;
        movement.m_loops = 3; // cleared: the pattern drives its movements
    }
    // Added after the movements it drives. Play is not called here: the pattern starts them by
    // itself as frames run.
    ZVGameplay::Pattern& pattern = object.AddComponent<ZVGameplay::Pattern>();
    engine.RunFrames(150, 0.01);
    // After 1.5 s the first movement, from 0 to 4, is done and the second, from 4 to 8, is half
    // way, so x = 6. The time the first one ran over must pass to the second or the position would
    // lag.
    EXPECT_EQ(pattern.Current(), 1);
    EXPECT_NEAR(object.GetTransform().LocalPosition().x, 6.0f, 0.1f);
    // Without ping-pong the sequence starts over.
    engine.RunFrames(100, 0.01);
    // At 2.5 s the second round is 0.5 s old, half way through the first movement again.
    EXPECT_EQ(pattern.Current(), 0);
    EXPECT_NEAR(object.GetTransform().LocalPosition().x, 2.0f, 0.1f);
}

TEST_F(SplineTest, DrawersFillTheirLines) {
    Spline& spline = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    auto& drawer = spline.Owner().AddComponent<ZVGameplay::SplineDrawer>();
    drawer.m_spline = &spline;
    drawer.m_accuracy = 10.0f;
    eng::Object& patterned = eng::Object::Create("Patterned");
    PatternMovement& move = patterned.AddComponent<PatternMovement>();
    move.m_type = PatternMovement::TYPE::POSITION;
    move.m_end = {0, 5, 0};
    // A scale movement has no path in space, so the drawer must give it no line; only one line is
    // expected below.
    patterned.AddComponent<PatternMovement>().m_type = PatternMovement::TYPE::SCALE;
    patterned.AddComponent<ZVGameplay::PatternDrawer>();
    auto& orphan = eng::Object::Create("Orphan").AddComponent<ZVGameplay::SplineDrawer>();
    // Capturing starts before the frame, because the error about the missing spline is logged
    // while that frame runs.
    eng::LogCapture log;
    engine.RunFrame(0.01);
    ASSERT_TRUE(drawer.LineRender());
    // An accuracy of 10 gives ten steps, and the start point makes eleven positions.
    EXPECT_EQ(drawer.LineRender()->PositionCount(), 11);
    EXPECT_EQ(drawer.LineRender()->Positions().back(), glm::vec3(3, 0, 0));
    const auto lines = patterned.GetComponentsInChildren<eng::LineRenderer>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Positions(), (std::vector<glm::vec3>{{0, 0, 0}, {0, 5, 0}}));
    EXPECT_EQ(orphan.LineRender(), nullptr);
    EXPECT_TRUE(log.Contains("Spline is null", eng::LogLevel::Error));
}

} // namespace
