/*
 * Checks small number, angle and vector helpers against tables and single values. Each test stands
 * alone, without an engine or shared state, and concentrates on the edges: repeated keys, empty
 * lists, non-finite angles and zero lengths.
 */
#include "game/Misc/DravolkUtils.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

namespace {

using Dravolk::Utils;

TEST(DravolkUtilsTest, OrdinalNumbers) {
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3, while 21 to 23 follow their last
    // digit.
    const std::vector<std::pair<int, const char*>> cases{
        {0, "0th"},   {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},   {12, "12th"},
        {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {101, "101st"}, {111, "111st"}, {-1, "-1th"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(Utils::OrdinalNumber(n), text);
}

TEST(DravolkUtilsTest, EvaluateLerpCurveInterpolatesInsideItsKeysOnly) {
    const std::vector<float> keys{0.0f, 10.0f};
    const std::vector<float> values{0.0f, 100.0f};
    EXPECT_FLOAT_EQ(Utils::EvaluateLerpCurve(keys, values, 5.0f), 50.0f);
    EXPECT_FLOAT_EQ(Utils::EvaluateLerpCurve(keys, values, 0.0f), 0.0f);
    // The last key already counts as outside, so the result is 0 and not 100.
    EXPECT_FLOAT_EQ(Utils::EvaluateLerpCurve(keys, values, 10.0f), 0.0f);
    EXPECT_FLOAT_EQ(Utils::EvaluateLerpCurve(keys, values, -1.0f), 0.0f);

    const std::vector<float> steps{0.0f, 1.0f, 1.0f, 3.0f};
    const std::vector<float> heights{0.0f, 2.0f, 7.0f, 9.0f};
    // Between keys 1 and 3, time 2 is halfway from 7 to 9. The pair of equal keys has no width to
    // divide by.
    EXPECT_FLOAT_EQ(Utils::EvaluateLerpCurve(steps, heights, 2.0f), 8.0f); // the empty interval is skipped
    EXPECT_FLOAT_EQ(Utils::EvaluateLerpCurve({}, {}, 1.0f), 0.0f);
}

TEST(DravolkUtilsTest, UnwindAngleMovesIntoHalfTurns) {
    // Whole turns are added or removed: 190 - 360 = -170 and -545 + 720 = 175. Both 180 and -180
    // are left as they are.
    const std::vector<std::pair<float, float>> cases{{0.0f, 0.0f},      {180.0f, 180.0f},  {-180.0f, -180.0f},
                                                     {190.0f, -170.0f}, {-190.0f, 170.0f}, {720.0f, 0.0f},
                                                     {-545.0f, 175.0f}, {359.5f, -0.5f}};
    for (const auto& [in, out] : cases)
        EXPECT_NEAR(Utils::UnwindAngle(in), out, 1e-4f) << in;
    // Taking 360 from infinity leaves infinity, so such input can't be unwound and gives 0
    // instead.
    EXPECT_EQ(Utils::UnwindAngle(std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(Utils::UnwindAngle(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(DravolkUtilsTest, LimitMagnitudeOnlyCaps) {
    EXPECT_EQ(Utils::LimitMagnitude({0.6f, 0.0f, 0.8f}, 10.0f), glm::vec3(0.6f, 0.0f, 0.8f));
    // The length is 50, so the vector is scaled by 10 / 50 and keeps its direction.
    const glm::vec3 capped = Utils::LimitMagnitude({30.0f, 0.0f, 40.0f}, 10.0f);
    EXPECT_NEAR(capped.x, 6.0f, 1e-5f);
    EXPECT_NEAR(capped.z, 8.0f, 1e-5f);
    // A zero vector has no length to divide by; the result must be exactly zero, not NaN.
    EXPECT_EQ(Utils::LimitMagnitude(glm::vec3(0.0f), 0.0f), glm::vec3(0.0f));
    EXPECT_EQ(Utils::LimitMagnitude({1e-6f, 0.0f, 0.0f}, 0.0f), glm::vec3(0.0f));
}

TEST(DravolkUtilsTest, KeyInterpolateClampsBetweenItsKeys) {
    // (105 - 60) / (150 - 60) is one half; values beyond either key stay at that key's result.
    EXPECT_FLOAT_EQ(Utils::KeyInterpolate(105.0f, 60.0f, 150.0f, 0.0f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(Utils::KeyInterpolate(10.0f, 60.0f, 150.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Utils::KeyInterpolate(400.0f, 60.0f, 150.0f, 0.0f, 1.0f), 1.0f);
    // Equal keys act as a step: at the key the second value is returned, below it the first.
    EXPECT_FLOAT_EQ(Utils::KeyInterpolate(5.0f, 5.0f, 5.0f, 2.0f, 4.0f), 4.0f);
    EXPECT_FLOAT_EQ(Utils::KeyInterpolate(4.0f, 5.0f, 5.0f, 2.0f, 4.0f), 2.0f);
    // Lerp doesn't clamp, so a factor of 1.5 goes past the end value 2 to 3.
    EXPECT_EQ(Utils::Lerp(glm::vec3(0.0f), glm::vec3(2.0f), 1.5f), glm::vec3(3.0f));
}

} // namespace
