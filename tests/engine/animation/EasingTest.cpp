/*
 * Checks EaseValue, which maps progress from 0 to 1 onto a curve, at its ends, outside its range
 * and at a few points in between.
 */
#include "engine/animation/Easing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eng {
namespace {

// Listed by hand, so a new curve is only covered by the end-point test once it is added here.
constexpr Ease ALL[] = {Ease::Linear,   Ease::InQuad,     Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,
                        Ease::OutCubic, Ease::InOutCubic, Ease::InBack,  Ease::OutBack,   Ease::Step};

TEST(EasingTest, EveryCurveStartsAtZeroEndsAtOneAndClampsItsInput) {
    for (const Ease ease : ALL) {
        SCOPED_TRACE(static_cast<int>(ease));
        EXPECT_FLOAT_EQ(EaseValue(ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(EaseValue(ease, 1.0f), 1.0f);
        EXPECT_FLOAT_EQ(EaseValue(ease, -3.0f), 0.0f);
        EXPECT_FLOAT_EQ(EaseValue(ease, 7.0f), 1.0f);
        // NaN counts as the start of the curve and doesn't spread into the result.
        EXPECT_FLOAT_EQ(EaseValue(ease, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    }
}

TEST(EasingTest, CurvesHaveTheirShape) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, mirrored at 0.75 as 1 - 0.125. Step stays at 0
    // until the input reaches 1.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},       {Ease::InQuad, 0.5f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InOutCubic, 0.5f, 0.5f},   {Ease::Step, 0.99f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
    }
    // The back curves overshoot: a pop-in grows past its end value before it settles.
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
}

} // namespace
} // namespace eng
