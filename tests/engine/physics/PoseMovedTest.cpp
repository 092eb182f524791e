// Whether a body's object pose moved since the world last wrote or read it. A rotation read through parents
// is a product of rotations and comes out a little off unit length; that pose must still equal itself.
#include "engine/physics/detail/WorldImpl.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace eng::detail {
namespace {

TEST(PoseMovedTest, ComparesTurnsAgainstTheRotationsOwnLength) {
    const glm::quat turned = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)));
    // As read back through a few parents: |q|^2 about 1 - 2.4e-7.
    const glm::quat shortOfUnit = turned * std::sqrt(1.0f - 2.4e-7f);
    const WorldPose at{{1.0f, 2.0f, 3.0f}, shortOfUnit};
    struct Case {
        const char* what;
        WorldPose other;
        bool moved;
    };
    const Case cases[] = {
        {"the same pose, a little off unit length", at, false},
        {"the same turn at unit length", {at.position, turned}, false},
        {"the same turn, negated", {at.position, -shortOfUnit}, false},
        {"turned by 0.003 radians", {at.position, glm::angleAxis(3e-3f, glm::vec3(0, 1, 0)) * turned}, true},
        {"moved by a millimetre", {at.position + glm::vec3(0.001f, 0.0f, 0.0f), shortOfUnit}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PoseMoved(at, c.other), c.moved) << c.what;
}

} // namespace
} // namespace eng::detail
