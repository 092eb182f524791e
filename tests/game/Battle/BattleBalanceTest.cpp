#include "content/battle/HeadlessBattle.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Equal armies of the first levels' size: the battle ends in game time a player waits for, and neither
// side is favoured by where it stands.
TEST(BattleBalanceTest, EqualArmiesSplitTheirWinsOverSeedsInAFewTensOfSeconds) {
    constexpr int SEEDS = 6;
    int friendlyWins = 0;
    double longest = 0.0;
    double shortest = 1e9;
    for (int seed = 1; seed <= SEEDS; ++seed) {
        content::BattleSetup setup;
        setup.seed = static_cast<std::uint64_t>(seed);
        setup.friendly.soldiers = 6;
        setup.enemy.soldiers = 6;
        setup.friendly.health = setup.enemy.health = 60.0f;
        content::HeadlessBattle battle(setup);
        const content::BattleOutcome outcome = battle.RunUntilOver(120.0);
        ASSERT_TRUE(outcome.over) << "seed " << seed;
        if (outcome.win) ++friendlyWins;
        longest = std::max(longest, outcome.simulatedSeconds);
        shortest = std::min(shortest, outcome.simulatedSeconds);
    }
    EXPECT_GE(friendlyWins, 1);
    EXPECT_LE(friendlyWins, 5);
    EXPECT_LE(longest, 35.0);
    EXPECT_GE(shortest, 8.0);
}

} // namespace
