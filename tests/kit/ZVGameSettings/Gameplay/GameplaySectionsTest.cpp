/*
 * Checks how the gameplay settings sections turn decoded JSON into typed fields, and how their
 * accessors turn those fields into usable values. The parsing tests push a JSON literal through
 * Parse and compare converted values, nested records and the defaults left for absent keys. Other
 * tests fill a settings object by hand and probe index wrapping, key levels and time conversion at
 * their limits. The fixture resets the engine's statics around each test, so the tests do not
 * depend on the order they run in.
 */
#include "kit/ZVGameSettings/Gameplay/CosmeticSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameSettings/Gameplay/PrizeBoxSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/ProgressRewardSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/SettingsGuards.hpp"
#include "kit/ZVGameSettings/Gameplay/UpgradeSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/VideoRewardButtonSettings.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {
namespace {

using Ints = std::vector<std::int32_t>;

// Lets a default-built T fill itself from the root table of the JSON. A root of another kind skips
// ParseResponse and returns T with its defaults, so the caller's expectations fail instead of a
// null table being read. The decoded value stays in scope during the parse because table points to
// data reached through it.
template <class T> std::shared_ptr<T> Parse(const char* json) {
    ZVCore::Value decoded = ZVServer::Server::JSON::JsonDecode(json);
    auto record = std::make_shared<T>();
    if (ZVCore::Hashtable* table = decoded.AsHashtable()) record->ParseResponse(*table, true);
    return record;
}

class GameplaySectionsTest : public ::testing::Test {
protected:
    // Resetting before the test as well as after it also covers statics touched by code that ran
    // outside this fixture.
    void SetUp() override { eng::ResetAllStatics(); }
    void TearDown() override { eng::ResetAllStatics(); }
};

TEST_F(GameplaySectionsTest, KitSectionsParseEveryKindAndKeepDefaultsForAbsentKeys) {
    // The literal mixes value kinds: the string "3" becomes the integer 3, 20.5 is cut to 20
    // inside an integer list, and 9000000000 exceeds the 32-bit maximum of 2147483647, so that
    // field has to keep 64 bits.
    auto gameplay = Parse<GameSettings::GameplaySettings>(R"({
      "prizeBoxSettings": {"giveKeyEveryX": "3", "prizeOrder": [10, 20.5, "30"], "enabled": true,
                           "adLocation": "more_keys", "timeBeforeNoThanksAppears": 9000000000},
      "cosmeticSettings": {"cosmeticOrder": [{"clientID": "wedge", "order": 2}, {"clientID": "box"}]},
      "progressRewardSettings": {"progressTowardsRewardOverride": [], "isEnabled": true}})");

    ASSERT_TRUE(gameplay->prizeBoxSettings);
    const auto& prize = *gameplay->prizeBoxSettings;
    EXPECT_EQ(prize.giveKeyEveryX, 3);
    EXPECT_EQ(prize.prizeOrder, (Ints{10, 20, 30}));
    EXPECT_TRUE(prize.enabled);
    EXPECT_EQ(prize.adLocation, "more_keys");
    EXPECT_EQ(prize.timeBeforeNoThanksAppears, 9000000000);
    // An absent scalar must read as 1 and not 0, since it multiplies the coin prizes.
    EXPECT_FLOAT_EQ(prize.prizeOrderScalar, 1.0f);
    EXPECT_FALSE(prize.cosmeticUnlockOrder);
    EXPECT_EQ(prize.repeatLastXPrizeOrder, 0);

    ASSERT_TRUE(gameplay->cosmeticSettings && gameplay->cosmeticSettings->cosmeticOrder);
    const auto& cosmetic = *gameplay->cosmeticSettings;
    EXPECT_EQ(cosmetic.unlockEveryLevel, 3);
    EXPECT_EQ(cosmetic.timeBeforeMissOutShown, 1000);
    ASSERT_EQ(cosmetic.cosmeticOrder->size(), 2u);
    EXPECT_EQ((*cosmetic.cosmeticOrder)[1]->clientID, "box");
    // The "box" entry has no "order" key and gets 0, which would sort it ahead of "wedge" at 2.
    EXPECT_EQ((*cosmetic.cosmeticOrder)[1]->order, 0);

    ASSERT_TRUE(gameplay->progressRewardSettings);
    // An empty list stays null, like an absent one.
    EXPECT_FALSE(gameplay->progressRewardSettings->progressTowardsRewardOverride);
    EXPECT_TRUE(gameplay->progressRewardSettings->isEnabled);
    EXPECT_FALSE(gameplay->progressRewardSettings->adLocation);
}

TEST_F(GameplaySectionsTest, UpgradeTrackWithoutCapHasNoCapAndCurveDefaults) {
    auto upgrade = Parse<GameSettings::UpgradeSettings>(R"({
      "upgradeName": "Upgrade.ArmySize", "minTimeAway": 61999, "maxTimeAway": -5,
      "cost": {"exponential": true, "initialValue": 100, "increaseValue": 1.15},
      "value": {"initialValue": 5, "quadratic": true}})");

    EXPECT_EQ(upgrade->upgradeName, "Upgrade.ArmySize");
    EXPECT_FALSE(upgrade->costFormat);
    EXPECT_FALSE(upgrade->levelCapSettings);
    EXPECT_EQ(upgrade->order, -1);
    // The raw times are milliseconds. 61999 is cut to 61 whole seconds, not rounded to 62, and the
    // negative -5 becomes 0.
    EXPECT_EQ(upgrade->GetMinTimeAwaySeconds(), 61);
    EXPECT_EQ(upgrade->GetMaxTimeAwaySeconds(), 0);
    ASSERT_TRUE(upgrade->cost && upgrade->value);
    EXPECT_TRUE(upgrade->cost->exponential);
    EXPECT_EQ(upgrade->cost->initialValue, 100);
    EXPECT_FLOAT_EQ(upgrade->cost->increaseValue, 1.15f);
    // Absent counters default to -1, which keeps "not set" apart from an explicit 0.
    EXPECT_EQ(upgrade->cost->numberOfUpgradesUnaffordableBeforeFreeOffer, -1);
    EXPECT_EQ(upgrade->cost->attemptsWhilstAvailableBeforeUpgradeHint, -1);
    EXPECT_EQ(upgrade->cost->freeUpgradeAfterUpgradingChance, 100);
    EXPECT_FALSE(upgrade->cost->videoRewardAdLocation);
    EXPECT_FLOAT_EQ(upgrade->value->initialValue, 5.0f);
    EXPECT_TRUE(upgrade->value->quadratic);

    auto capped = Parse<GameSettings::UpgradeSettings>(R"({"levelCapSettings": {"isCapped": true}})");
    ASSERT_TRUE(capped->levelCapSettings);
    EXPECT_TRUE(capped->levelCapSettings->isCapped);
    // A cap that is switched on without a level reads as 0, so isCapped and maxLevel have to be
    // looked at together.
    EXPECT_EQ(capped->levelCapSettings->maxLevel, 0);
}

TEST_F(GameplaySectionsTest, RewardButtonDelaysAreWholeNonNegativeSeconds) {
    auto buttons = Parse<GameSettings::VideoRewardButtonSettings>(
        R"({"earningsType": "offline_earnings", "collectButtonDelayTime": 2, "doubleTripleButtonDelayTime": 1500})");
    EXPECT_EQ(buttons->earningsType, "offline_earnings");
    // The two delays use different units: 2 is already in seconds and is returned as it is, while
    // 1500 is in milliseconds and is cut to 1.
    EXPECT_EQ(buttons->GetCollectButtonDelaySeconds(), 2);
    EXPECT_EQ(buttons->GetDoubleTripleButtonDelaySeconds(), 1);
    EXPECT_EQ(buttons->ignoreDoubleTargetShowTriple, 0);
    EXPECT_FALSE(buttons->resetDoubleIgnoreCount);

    auto negative = Parse<GameSettings::VideoRewardButtonSettings>(
        R"({"collectButtonDelayTime": -3, "doubleTripleButtonDelayTime": -1500})");
    EXPECT_EQ(negative->GetCollectButtonDelaySeconds(), 0);
    EXPECT_EQ(negative->GetDoubleTripleButtonDelaySeconds(), 0);
}

TEST_F(GameplaySectionsTest, CosmeticOrderSortsAscendingIntoACopy) {
    auto cosmetic = Parse<GameSettings::CosmeticSettings>(R"({"cosmeticOrder": [
      {"clientID": "c", "order": 7}, {"clientID": "a", "order": -2147483648}, {"clientID": "b", "order": 2147483647},
      {"clientID": "d", "order": 0}]})");
    // This copies the list before the sort, so the checks below can still reach the entries in
    // their parsed order.
    const auto before = *cosmetic->cosmeticOrder;

    cosmetic->SortCosmeticOrder();

    std::vector<std::string> ids;
    for (const auto& entry : *cosmetic->cosmeticOrder)
        ids.push_back(entry->clientID.value_or(""));
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "d", "c", "b"}));
    EXPECT_EQ(before[0]->clientID, "c");
    // The two extremes rule out comparing by 32-bit subtraction: -2147483648 minus 2147483647
    // would wrap to 1 and give the wrong sign.
    EXPECT_LT(before[1]->CompareTo(*before[2]), 0);
    EXPECT_EQ(before[3]->CompareTo(*before[3]), 0);

    GameSettings::CosmeticSettings none;
    // Sorting with no list at all must leave it null and not create an empty one.
    none.SortCosmeticOrder();
    EXPECT_FALSE(none.cosmeticOrder);
}

// One row for WrapRepeatLast: a position, the list length, how many final entries repeat, and the
// resulting index, or nullopt when the list is empty.
struct WrapCase {
    std::int64_t index;
    std::size_t count;
    std::int64_t repeatLast;
    std::optional<std::size_t> expected;
};

TEST_F(GameplaySectionsTest, RepeatLastWrapStaysInsideTheListForAnySetting) {
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    // Indexes inside the list stay as they are and a negative one becomes 0. Past the end, the
    // rows follow count - repeat + (index - count) % repeat, with a repeat of 0 or less treated as
    // 1 and a negative result raised to 0. For 14, 10, 3 that is 7 + 4 % 3 = 8; for 4, 3, 7 it is
    // -4 + 1 = -3, so 0. The huge rows would expose overflow in this arithmetic.
    const WrapCase cases[] = {
        {0, 3, 2, 0},    {2, 3, 2, 2},       {3, 3, 2, 1},     {4, 3, 2, 2},   {5, 3, 2, 1},
        {6, 3, 2, 2},    {10, 10, 3, 7},     {13, 10, 3, 7},   {14, 10, 3, 8}, {12, 10, 3, 9},
        {11, 10, 0, 9},  {500, 10, -4, 9},   {4, 3, 7, 0},     {-1, 3, 2, 0},  {3, 0, 2, std::nullopt},
        {huge, 3, 2, 1}, {huge, 3, huge, 0}, {huge, 10, 1, 9},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(SettingsGuards::WrapRepeatLast(c.index, c.count, c.repeatLast), c.expected)
            << "index " << c.index << " count " << c.count << " repeat " << c.repeatLast;
}

TEST_F(GameplaySectionsTest, PrizeBoxReadsAreGuarded) {
    GameSettings::PrizeBoxSettings prize;
    prize.prizeOrder = Ints{10, 20, 30};
    prize.repeatLastXPrizeOrder = 2;
    Ints visits;
    // Visits 3 to 6 lie past the three entries and alternate between the last two, 20 and 30. A
    // missing entry would show up as -1.
    for (int visit = 0; visit <= 6; ++visit)
        visits.push_back(prize.GetPrizeOrderEntry(visit).value_or(-1));
    EXPECT_EQ(visits, (Ints{10, 20, 30, 20, 30, 20, 30}));

    prize.repeatLastXPrizeOrder = 0;
    EXPECT_EQ(prize.GetPrizeOrderEntry(1000000), 30);
    // A null list and an empty one both give nullopt, so callers need a single check.
    EXPECT_EQ(prize.GetCosmeticUnlockOrderEntry(0), std::nullopt);
    prize.cosmeticUnlockOrder = Ints{};
    EXPECT_EQ(prize.GetCosmeticUnlockOrderEntry(4), std::nullopt);

    struct KeyCase {
        std::int32_t everyX;
        std::int32_t level;
        bool gives;
    };
    const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    // An interval of 0 gives no key and must not reach a modulo. Level 0 gives none either,
    // although 0 is divisible by everything. The sign of the interval is ignored, and the lowest
    // rows matter because both negating that value and taking it modulo -1 overflow in 32 bits.
    const KeyCase keys[] = {{0, 0, false}, {0, 3, false},      {3, 0, false},          {3, 3, true},
                            {3, 4, false}, {3, 6, true},       {-1, 5, true},          {-1, 0, false},
                            {-3, 9, true}, {-1, lowest, true}, {lowest, lowest, true}, {1, -2, true}};
    for (const KeyCase& c : keys) {
        prize.giveKeyEveryX = c.everyX;
        EXPECT_EQ(prize.LevelGivesKey(c.level), c.gives) << "every " << c.everyX << " level " << c.level;
    }
}

TEST_F(GameplaySectionsTest, ProgressRewardIncreaseFallsBackToTheDefault) {
    GameSettings::ProgressRewardSettings progress;
    progress.progressTowardsRewardDefault = 25;
    EXPECT_EQ(progress.GetRewardIncreaseForLevel(0), 25);
    // A negative override means "use the default", while 0 is a real value and is kept. Unlike the
    // prize order, an index past the end does not repeat the last entry but falls back to 25.
    progress.progressTowardsRewardOverride = Ints{50, -1, 0};
    const std::pair<std::int64_t, std::int32_t> cases[] = {{0, 50}, {1, 25}, {2, 0}, {3, 25}, {-1, 25}};
    for (const auto& [index, expected] : cases)
        EXPECT_EQ(progress.GetRewardIncreaseForLevel(index), expected) << index;

    // Unlike the whole-second delays, the fill time keeps its fraction.
    progress.fillLerpTime = 1500;
    EXPECT_FLOAT_EQ(progress.GetFillLerpSeconds(), 1.5f);
    progress.fillLerpTime = -10;
    EXPECT_FLOAT_EQ(progress.GetFillLerpSeconds(), 0.0f);
}

} // namespace
} // namespace ZVGameSettings::GameSettings
