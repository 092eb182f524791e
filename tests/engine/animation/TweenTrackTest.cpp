/*
 * Checks how TweenTrack samples its keys: between two neighbours, outside them, at a shared time
 * and with no keys at all.
 */
#include "engine/animation/TweenTrack.hpp"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(TweenTrackTest, HoldsTheEndKeysOutsideAndEasesBetweenNeighbours) {
    TweenTrack<float> track{.keys = {{0.2f, 10.0f}, {0.6f, 20.0f}, {1.0f, 0.0f}}, .ease = Ease::InQuad};
    struct Case {
        float time;
        float expected;
    };
    // The ease applies to each segment on its own. 0.4 is half-way from 0.2 to 0.6, eased to 0.25,
    // so 10 + 0.25 * 10 = 12.5; 0.8 gives 20 - 0.25 * 20 = 15.
    const Case cases[] = {
        {0.0f, 10.0f}, {0.2f, 10.0f}, {0.4f, 12.5f}, {0.6f, 20.0f}, {0.8f, 15.0f}, {1.0f, 0.0f}, {3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(track.Sample(c.time), c.expected, 1e-4f);
    }
}

TEST(TweenTrackTest, KeysAtTheSameTimeJumpAndVectorsInterpolatePerComponent) {
    TweenTrack<glm::vec4> colour{.keys = {{0.0f, {1, 0, 0, 1}}, {0.5f, {1, 0, 0, 1}}, {0.5f, {0, 0, 1, 0}}}};
    EXPECT_EQ(colour.Sample(0.49f), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(colour.Sample(0.51f), glm::vec4(0, 0, 1, 0));

    TweenTrack<glm::vec3> offset{.keys = {{0.0f, {0, -100, 0}}, {1.0f, {10, 0, 0}}}};
    const glm::vec3 mid = offset.Sample(0.5f);
    EXPECT_FLOAT_EQ(mid.x, 5.0f);
    EXPECT_FLOAT_EQ(mid.y, -50.0f);

    // A track without keys yields zero.
    EXPECT_EQ(TweenTrack<float>{}.Sample(0.5f), 0.0f);
}

} // namespace
} // namespace eng
