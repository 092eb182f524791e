/*
 * Checks the camera calculations that need no brain: projection to viewport coordinates, blend
 * weights and the distance that frames a sphere. Expected values come from trigonometry on a 60
 * degree vertical field of view. Numbers such as NaN, zero and negative lengths are passed in as
 * well and must lead to a definite answer: not in view, a cut, or no distance.
 */
#include "engine/camera/CameraBlend.hpp"
#include "engine/camera/TargetGroup.hpp"
#include "tests/engine/camera/CameraTestSupport.hpp"

#include <limits>

namespace eng::test {
namespace {

using CameraTest = CameraRigTest;

TEST_F(CameraTest, ViewportPointsFollowTheViewAndDepthSign) {
    Transform& transform = m_camera->GetTransform();
    transform.SetPosition({0.0f, 0.0f, -10.0f});
    transform.LookAt({0.0f, 0.0f, 0.0f});

    const glm::vec3 centre = m_camera->WorldToViewportPoint({0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    // x and y run from 0 to 1 across the picture, while z is the distance in front of the camera
    // in world units.
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    EXPECT_GT(m_camera->WorldToViewportPoint({0.0f, 3.0f, 0.0f}).y, 0.5f);
    EXPECT_TRUE(m_camera->IsInView({0.0f, 0.0f, 0.0f}, 0.125f));

    // Behind the camera: negative depth, never in view, however the projection folds it.
    EXPECT_LT(m_camera->WorldToViewportPoint({0.0f, 0.0f, -20.0f}).z, 0.0f);
    EXPECT_FALSE(m_camera->IsInView({0.0f, 0.0f, -20.0f}));
    // Portrait: the picture is narrower than tall, so the side margin bites first.
    const float halfWidthAt10 = 10.0f * std::tan(glm::radians(30.0f)) * m_camera->Aspect();
    EXPECT_TRUE(m_camera->IsInView({0.7f * halfWidthAt10, 0.0f, 0.0f}));
    EXPECT_FALSE(m_camera->IsInView({0.9f * halfWidthAt10, 0.0f, 0.0f}, 0.125f));
    EXPECT_FALSE(m_camera->IsInView({std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}));
}

TEST_F(CameraTest, BlendCurvesStartAtZeroEndAtOneAndZeroLengthCuts) {
    for (BlendCurve curve :
         {BlendCurve::Linear, BlendCurve::EaseIn, BlendCurve::EaseOut, BlendCurve::EaseInOut}) {
        EXPECT_FLOAT_EQ(BlendWeight(curve, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(BlendWeight(curve, 1.0f), 1.0f);
        EXPECT_GT(BlendWeight(curve, 0.5f), 0.0f);
        EXPECT_LT(BlendWeight(curve, 0.5f), 1.0f);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const BlendDefinition blend :
         {BlendDefinition{BlendCurve::Cut, 2.0f}, BlendDefinition{BlendCurve::Linear, 0.0f},
          BlendDefinition{BlendCurve::Linear, -1.0f}, BlendDefinition{BlendCurve::Linear, nan}}) {
        // A cut has full weight from time zero, so no division by the duration is needed.
        EXPECT_TRUE(IsCut(blend));
        EXPECT_FLOAT_EQ(BlendWeight(blend, 0.0f), 1.0f);
    }
    // An elapsed time that is not a number counts as a finished blend.
    EXPECT_FLOAT_EQ(BlendWeight(BlendDefinition{BlendCurve::Linear, 2.0f}, nan), 1.0f);
    EXPECT_EQ(BlendCurveByName("EaseInOut"), BlendCurve::EaseInOut);
    EXPECT_EQ(BlendCurveByName("Wobble"), std::nullopt);
}

TEST_F(CameraTest, FramingDistanceFitsTheSphereOnTheNarrowSide) {
    const std::optional<float> distance = FramingDistance(5.0f, 60.0f, 0.5625f);
    ASSERT_TRUE(distance);
    // At that distance a point on the sphere's rim, sideways, sits on the picture's edge.
    m_camera->GetTransform().SetPosition({0.0f, 0.0f, -*distance});
    m_camera->GetTransform().LookAt({0.0f, 0.0f, 0.0f});
    // The horizontal half angle, about 18 degrees, is the narrower one and decides the distance: 5
    // / sin(18°) is roughly 16.2. The rim point is where the line of sight touches the sphere, a
    // little nearer to the camera than its centre.
    const float halfAngle = std::atan(std::tan(glm::radians(30.0f)) * 0.5625f);
    const glm::vec3 rim{5.0f * std::cos(halfAngle), 0.0f, -5.0f * std::sin(halfAngle)};
    // Half a picture from the centre on either side. This holds only if the fixture's camera has
    // the same field of view and aspect as the call above.
    EXPECT_NEAR(std::abs(m_camera->WorldToViewportPoint(rim).x - 0.5f), 0.5f, 1e-3f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(FramingDistance(nan, 60.0f, 1.0f));
    EXPECT_FALSE(FramingDistance(1.0f, 0.0f, 1.0f));
    EXPECT_FALSE(FramingDistance(1.0f, 60.0f, 0.0f));
}

} // namespace
} // namespace eng::test
