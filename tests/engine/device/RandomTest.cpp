/*
 * Pins down the random generator, both as separate RandomGenerator objects and through the shared
 * static Random. Seeded draws must repeat exactly, ranges must keep their bounds, and scripted
 * values must be served before the stream without advancing it. The fixture resets the statics
 * around each test, which returns the shared stream to its default seed and empties the script.
 */
#include "engine/device/Random.hpp"
#include "engine/events/StaticRegistry.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetAllStatics(); }
    void TearDown() override { eng::ResetAllStatics(); }
};

const std::vector<int> GOLDEN_INTS{37, 79, 95, 18, 73, 77};
constexpr float GOLDEN_VALUE = 0.598658502f;

// Draws from the shared generator, so each call moves the stream on by its draws.
std::vector<int> Draws(int count, int min, int max) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(eng::Random::Range(min, max));
    return out;
}

TEST_F(RandomTest, ASeedGivesTheSameDrawsEverywhere) {
    // Pinned values: a change here changes every seeded battle and reseeded level.
    eng::Random::Seed(42);
    EXPECT_EQ(Draws(6, 0, 100), GOLDEN_INTS);
    // Taken right after the six ints, so it also pins how far those draws moved the stream.
    EXPECT_FLOAT_EQ(eng::Random::Value(), GOLDEN_VALUE);

    eng::Random::Seed(42);
    const std::vector<int> again = Draws(6, 0, 100);
    eng::Random::Seed(43);
    EXPECT_EQ(again, GOLDEN_INTS);
    // Shows the seed is really used: 43 must not repeat the sequence of 42.
    EXPECT_NE(Draws(6, 0, 100), GOLDEN_INTS);
}

struct Bounds {
    int min;
    int max;
};

class RandomBounds : public RandomTest, public ::testing::WithParamInterface<Bounds> {};

TEST_P(RandomBounds, UpperBoundIsExclusiveAndEveryValueComesUp) {
    const auto [min, max] = GetParam();
    std::set<int> seen;
    // The widest range has 100 values, so 4000 draws give each about 40 chances. The reset in
    // SetUp fixes the seed, so the outcome is the same on every run.
    for (int v : Draws(4000, min, max)) {
        ASSERT_GE(v, min);
        ASSERT_LT(v, max);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(max - min));
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomBounds,
                         ::testing::Values(Bounds{0, 1}, Bounds{0, 2}, Bounds{-3, -1}, Bounds{7, 13},
                                           Bounds{-50, 50}));

TEST_F(RandomTest, EmptyAndHugeIntRanges) {
    // Twins with the same seed: as long as both have made equally many draws, their next bits
    // match.
    eng::RandomGenerator generator(7);
    eng::RandomGenerator untouched(7);
    EXPECT_EQ(generator.Range(5, 5), 5);
    // A reversed range counts as empty and yields its lower bound.
    EXPECT_EQ(generator.Range(5, 3), 5);
    // No draw was made for the empty ranges.
    EXPECT_EQ(generator.NextBits(), untouched.NextBits());

    for (int i = 0; i < 1000; ++i) {
        // The span here is 4294967295, which overflows a signed int, so the width has to be
        // computed in a wider or unsigned type.
        const int v = generator.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST_F(RandomTest, FloatsStayInTheirClosedRanges) {
    eng::RandomGenerator generator(11);
    // Started at the opposite ends so that the draws pull them apart. The checks after the loop
    // then show that values come close to both 0 and 1.
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 4000; ++i) {
        const float v = generator.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        const float r = generator.Range(-2.5f, 4.0f);
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 4.0f);
        const glm::vec3 p = generator.InsideUnitSphere();
        ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f);
    }
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
    EXPECT_FLOAT_EQ(generator.Range(3.0f, 3.0f), 3.0f);
}

TEST_F(RandomTest, ScriptedDrawsComeFirstAndLeaveTheStreamAlone) {
    eng::Random::Seed(9);
    // Consumed from the front, whatever kind of draw asks: 3, 0.25 and 7.6 go to the next three
    // calls, -1 to the float range, and the last three to the sphere.
    eng::Random::Script({3, 0.25, 7.6, -1, 2.0, 0.0, 0.0});

    EXPECT_EQ(eng::Random::Range(0, 10), 3);
    EXPECT_FLOAT_EQ(eng::Random::Value(), 0.25f);
    EXPECT_EQ(eng::Random::Range(0, 5), 4); // clamped below the exclusive bound
    EXPECT_EQ(eng::Random::Range(4, 4), 4); // no draw, the -1 stays queued
    // The queued -1 lies below the range and is raised to its lower bound.
    EXPECT_FLOAT_EQ(eng::Random::Range(0.5f, 1.5f), 0.5f);
    // Takes three scripted values, and (2, 0, 0) is brought back to the unit sphere's surface.
    EXPECT_EQ(eng::Random::InsideUnitSphere(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(eng::Random::ScriptedLeft(), 0u);

    // A new generator with the same seed is still at its first draw, so a match proves the
    // scripted values used up none of the seeded stream.
    eng::RandomGenerator fresh(9);
    EXPECT_EQ(eng::Random::Range(0, 1000), fresh.Range(0, 1000));

    // Left unread on purpose, to show that a reset discards queued values as well as the seed.
    eng::Random::Script({5});
    eng::ResetAllStatics();
    EXPECT_EQ(eng::Random::ScriptedLeft(), 0u);
    eng::RandomGenerator defaults;
    EXPECT_EQ(eng::Random::Range(0, 1000), defaults.Range(0, 1000));
}

} // namespace
