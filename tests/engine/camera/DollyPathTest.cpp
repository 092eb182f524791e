/*
 * Checks how a path turns a position number into a point in the world. The fixture builds an
 * engine, then a path on a fresh object; the tests move that object, set waypoints and compare the
 * evaluated points. Position i stands for waypoint i, and waypoints are local to the object, so
 * its own position is added to the result.
 */
#include "engine/camera/DollyPath.hpp"
#include "engine/camera/CameraPose.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "tests/support/CleanStatics.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <limits>

namespace eng::test {
namespace {

class DollyPathTest : public ::testing::Test {
protected:
    CleanStatics m_clean;
    Engine m_engine;
    // Members are built in declaration order, so the engine exists before this object is created.
    DollyPath& m_path = Object::Create("Path").AddComponent<DollyPath>();
};

TEST_F(DollyPathTest, PassesThroughEveryWaypointSmoothlyAndClampsBeyondTheEnds) {
    m_path.GetTransform().SetPosition({0.0f, 0.0f, 100.0f});
    m_path.SetWaypoints({{0, 0, 0}, {0, 0, 10}, {10, 0, 20}});
    EXPECT_FLOAT_EQ(m_path.MaxPosition(), 2.0f);
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 expected = m_path.Waypoints()[static_cast<std::size_t>(i)] + glm::vec3(0, 0, 100);
        EXPECT_NEAR(glm::length(m_path.EvaluatePosition(static_cast<float>(i)) - expected), 0.0f, 1e-4f);
    }
    EXPECT_NEAR(glm::length(m_path.EvaluatePosition(-5.0f) - glm::vec3(0, 0, 100)), 0.0f, 1e-4f);
    // Position 9 clamps to 2, the last waypoint (10, 0, 20), and the object's z of 100 makes it
    // (10, 0, 120).
    EXPECT_NEAR(glm::length(m_path.EvaluatePosition(9.0f) - glm::vec3(10, 0, 120)), 0.0f, 1e-4f);
    // Small steps along the path make small moves.
    for (float p = 0.0f; p < 2.0f; p += 0.05f)
        EXPECT_LT(glm::length(m_path.EvaluatePosition(p + 0.05f) - m_path.EvaluatePosition(p)), 1.5f);
    // The straight legs measure 10 and sqrt(200), about 24.14 together, and a curve through the
    // same points cannot be shorter.
    EXPECT_GT(m_path.PathLength(), 10.0f + std::sqrt(200.0f) - 0.01f);
}

TEST_F(DollyPathTest, EmptyOneWaypointAndZeroLengthPathsGiveAPointNotNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m_path.GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    EXPECT_TRUE(IsFinite(m_path.EvaluatePosition(0.5f)));
    EXPECT_NEAR(glm::length(m_path.EvaluatePosition(0.5f) - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);

    // Setting index 0 on an empty path adds the first waypoint.
    m_path.SetWaypoint(0, {1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(glm::length(m_path.EvaluatePosition(0.7f) - glm::vec3(2, 2, 3)), 0.0f, 1e-5f);

    m_path.SetWaypoint(1, {1.0f, 0.0f, 0.0f}); // both waypoints in one place
    m_path.SetWaypoint(2, {nan, 0.0f, 0.0f});  // refused
    EXPECT_EQ(m_path.WaypointCount(), 2);
    // A NaN position must give the same finite point as the valid ones.
    for (const float p : {0.0f, 0.5f, 1.0f, nan}) {
        EXPECT_TRUE(IsFinite(m_path.EvaluatePosition(p)));
        EXPECT_NEAR(glm::length(m_path.EvaluatePosition(p) - glm::vec3(2, 2, 3)), 0.0f, 1e-5f);
    }
    EXPECT_FLOAT_EQ(m_path.PathLength(), 0.0f);
}

} // namespace
} // namespace eng::test
