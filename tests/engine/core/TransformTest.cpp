/*
 * Checks the transform maths: axis directions for given Euler angles, conversion between angles
 * and quaternions, world and local space through a parent, and look-at. Expected values are small
 * enough to work out by hand and are compared with a tolerance, because the results are floating
 * point. Degenerate input such as zero scale or a target at the transform's own position is
 * covered as well.
 */
#include "engine/core/Transform.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/epsilon.hpp>

namespace eng {
namespace {

bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

// Angles compared on the circle.
bool SameAngles(const glm::vec3& a, const glm::vec3& b) {
    for (int i = 0; i < 3; ++i) {
        // Angles a full turn apart count as equal: 350 and -10 differ by 360, which fmod reduces
        // to 0. Taking the smaller arc below also accepts 359.995 against 0, which are only 0.005
        // apart.
        const float diff = std::fmod(std::abs(a[i] - b[i]), 360.0f);
        if (std::min(diff, 360.0f - diff) > 1e-2f) return false;
    }
    return true;
}

TEST(TransformTest, AxesFollowLeftHandedYUpConvention) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward;
        glm::vec3 up;
    };
    // Yaw 90 turns forward from +Z to +X, pitch -90 raises it to +Y, and roll 90 tips up over to
    // -X.
    for (const Case& c :
         {Case{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, Case{{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
          Case{{-90, 0, 0}, {0, 1, 0}, {0, 0, -1}}, Case{{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}}}) {
        Engine engine;
        Transform& t = Object::Create("o").GetTransform();
        t.SetEulerAngles(c.euler);
        EXPECT_TRUE(Near(t.Forward(), c.forward)) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
        EXPECT_TRUE(Near(t.Up(), c.up)) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
}

TEST(TransformTest, EulerAnglesRoundTrip) {
    for (const glm::vec3& euler : {glm::vec3{0, 0, 0}, glm::vec3{30, 45, 60}, glm::vec3{350, 10, 200},
                                   glm::vec3{90, 30, 0}, glm::vec3{270, 0, 0}, glm::vec3{10, 200, 300}}) {
        EXPECT_TRUE(SameAngles(QuatToEuler(EulerToQuat(euler)), euler) || euler.x == 90 || euler.x == 270)
            << euler.x << "," << euler.y << "," << euler.z;
        // At the poles the split between yaw and roll is free; the rotation itself must survive.
        const glm::quat back = EulerToQuat(QuatToEuler(EulerToQuat(euler)));
        // A quaternion and its negation describe the same rotation, so the sign of the dot product
        // is dropped.
        EXPECT_NEAR(std::abs(glm::dot(back, EulerToQuat(euler))), 1.0f, 1e-4f);
    }
}

TEST(TransformTest, WorldAndLocalConversionsThroughAParentChain) {
    Engine engine;
    Object& parent = Object::Create("parent");
    Transform& p = parent.GetTransform();
    p.SetLocalPosition({5, 0, 0});
    p.SetLocalEulerAngles({0, 90, 0});
    p.SetLocalScale(glm::vec3(2.0f));
    Transform& c = Object::Create("child", &parent).GetTransform();
    c.SetLocalPosition({0, 0, 1});

    // Local (0, 0, 1) is scaled to (0, 0, 2), turned by yaw 90 to (2, 0, 0), then moved by 5 to x
    // = 7.
    EXPECT_TRUE(Near(c.Position(), {7, 0, 0}));
    EXPECT_TRUE(Near(c.Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(p.InverseTransformPoint(c.Position()), c.LocalPosition()));
    // Directions are rotated only, while vectors are scaled too, hence length 1 here and 2 on the
    // next line.
    EXPECT_TRUE(Near(p.TransformDirection({0, 0, 1}), {1, 0, 0}));
    EXPECT_TRUE(Near(p.TransformVector({0, 0, 1}), {2, 0, 0}));
    EXPECT_TRUE(Near(p.InverseTransformDirection({1, 0, 0}), {0, 0, 1}));
    EXPECT_TRUE(Near(c.LossyScale(), glm::vec3(2.0f)));

    c.SetPosition({5, 3, 0});
    // The offset from the parent is (0, 3, 0); yaw leaves y alone and scale 2 halves it to 1.5.
    EXPECT_TRUE(Near(c.LocalPosition(), {0, 1.5f, 0}));
    // The identity is set in world space, so it must cancel the parent's yaw and leave forward at
    // +Z.
    c.SetRotation(glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(Near(c.Forward(), {0, 0, 1}));
}

TEST(TransformTest, LookAtPointsForwardAtTheTargetAndIgnoresDegenerateInput) {
    Engine engine;
    Transform& t = Object::Create("camera").GetTransform();
    t.SetPosition({1, 2, 3});
    t.LookAt({1, 2, 10});
    EXPECT_TRUE(Near(t.Forward(), {0, 0, 1}));
    t.LookAt({4, 2, 3});
    EXPECT_TRUE(Near(t.Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(t.Up(), {0, 1, 0}));

    t.LookAt({1, 2, 3}); // its own position: no change
    EXPECT_TRUE(Near(t.Forward(), {1, 0, 0}));
    t.LookAt({1, 50, 3}); // straight up: still a valid rotation
    // The offset (0, 48, 0) is parallel to the up axis, which then cannot define a sideways axis,
    // so the rotation needs another reference.
    EXPECT_TRUE(Near(t.Forward(), {0, 1, 0}));
    EXPECT_NEAR(glm::length(t.Rotation()), 1.0f, 1e-5f);
}

TEST(TransformTest, ZeroScaleParentDoesNotProduceNaN) {
    Engine engine;
    Object& parent = Object::Create("parent");
    parent.GetTransform().SetLocalScale(glm::vec3(0.0f));
    // Undoing a scale of 0 would mean dividing by it. No particular result is required, only that
    // no component is NaN.
    const glm::vec3 local = parent.GetTransform().InverseTransformPoint({1, 1, 1});
    EXPECT_FALSE(std::isnan(local.x) || std::isnan(local.y) || std::isnan(local.z));
}

} // namespace
} // namespace eng
