/*
 * Feeds small JSON texts through the decoder and GameSettings::ParseResponse and checks the typed
 * sections that come out, above all what a missing key turns into. Later tests sort parsed lists
 * and look rungs up in them, or set fields on a section directly and check its calculations at the
 * edges: clamped divisors, looping levels and the choice of the unit to offer. Parsing keeps raw
 * values as they were sent, and the getters are what make them fit for use.
 */
#include "kit/ZVGameSettings/Game/EconomySettings.hpp"
#include "kit/ZVGameSettings/Game/ExtraUnitSettings.hpp"
#include "kit/ZVGameSettings/Game/FormationSettings.hpp"
#include "kit/ZVGameSettings/Game/PlayerLevel.hpp"
#include "kit/ZVGameSettings/Game/ProjectPushNotificationSettings.hpp"
#include "kit/ZVGameSettings/Game/Upgrades.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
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

// Decodes the text and parses it into a new document. The decoded value owns the table and stays
// alive until parsing is done.
std::shared_ptr<GameSettings> Parse(const char* json) {
    ZVCore::Value decoded = ZVServer::Server::JSON::JsonDecode(json);
    auto document = std::make_shared<GameSettings>();
    // Text that does not decode to an object gives a null table. The document is then returned as
    // constructed and nothing reports an error.
    if (ZVCore::Hashtable* table = decoded.AsHashtable()) document->ParseResponse(*table, true);
    return document;
}

class GameSectionsTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetAllStatics(); }
    void TearDown() override { eng::ResetAllStatics(); }
};

TEST_F(GameSectionsTest, WithoutTheGameplayKeyTheSectionIsNullAndAnEmptyOneHoldsTheDefaults) {
    // A missing key leaves the pointer null, so code that reads the section has to check it first.
    EXPECT_FALSE(Parse(R"({"gameID": "dravolk"})")->gameplaySettings);

    // An empty object is enough to create the section, with every field at its default.
    auto document = Parse(R"({"gameplaySettings": {}})");
    ASSERT_TRUE(document->gameplaySettings);
    const auto& gameplay = *document->gameplaySettings;
    // The threshold exists although it was not sent, unlike the nested sections checked further
    // down, which stay null.
    ASSERT_TRUE(gameplay.controlPerformanceMemoryThreshold);
    EXPECT_EQ(gameplay.controlPerformanceMemoryThreshold->android, 3700);
    EXPECT_EQ(gameplay.controlPerformanceMemoryThreshold->ios, 0);
    EXPECT_TRUE(gameplay.audioEnabled);
    EXPECT_FALSE(gameplay.battleCounterVisible || gameplay.forceTripleOnLevelWin ||
                 gameplay.dynamicBattleCameraEnabled || gameplay.goreVFXEnabled);
    EXPECT_EQ(gameplay.timeBeforeClaimAppearsLose + gameplay.timeBeforeClaimAppearsWinBattle +
                  gameplay.timeBeforeClaimAppearsWinLevel + gameplay.cavalryDamagePercentIncrease,
              0);
    // Zero is what the field holds when nothing was sent. Dividing code goes through the getter,
    // which returns at least 1.
    EXPECT_EQ(gameplay.unitsUpgradedByWeapon, 0);
    EXPECT_EQ(gameplay.repeatLastXLevels, 0);
    EXPECT_FALSE(gameplay.extraUnitsSettings || gameplay.archerSettings || gameplay.prizeBoxSettings ||
                 gameplay.cosmeticSettings || gameplay.progressRewardSettings);
    // The threshold itself no longer counts as low memory. The android number is the one in use
    // here: against the ios value of 0, 3699 would not be low.
    EXPECT_TRUE(gameplay.IsLowEndMemory(3699));
    EXPECT_FALSE(gameplay.IsLowEndMemory(3700));
}

TEST_F(GameSectionsTest, GameSectionsParseTheirKeys) {
    auto document = Parse(R"({
      "gameplaySettings": {"unitsUpgradedByWeapon": 3, "cavalryDamagePercentIncrease": 250, "audioEnabled": false,
        "timeBeforeClaimAppearsWinLevel": 2999,
        "controlPerformanceMemoryThreshold": {"ios": 2000},
        "archerSettings": {"archerFireTime": 1.5, "archerHitPercentage": "60"},
        "extraUnitsSettings": {"levelsToOfferUpgrade": [3, 6], "orderOfUpgrades": [1, 0],
          "maxNumberOfCavalryForPlayer": 4, "adLocationArcher": "archer_ad", "adLocationCavalry": "rider_ad"}},
      "economySettings": {"baseRewardPerRound": 25, "percentageOfPipWhenLost": 30},
      "gameOverVideoRewardButton": {"adLocationTriple": "triple"},
      "projectPushNotificationSettings": {"maxOfflineEarnings": {"title": "OfflineEarningsPush.Title",
                                                                 "timeInMilliSeconds": 7200000}},
      "upgrades": {"object_id": "upgrades", "object_type": "game", "updated_on": 1700000000000,
                   "weaponUpgradeSettings": {"order": 1, "levelCapSettings": {"isCapped": true, "maxLevel": 30}}}})");

    const auto& gameplay = *document->gameplaySettings;
    EXPECT_EQ(gameplay.unitsUpgradedByWeapon, 3);
    EXPECT_EQ(gameplay.cavalryDamagePercentIncrease, 250);
    EXPECT_FALSE(gameplay.audioEnabled);
    // Milliseconds are cut down to whole seconds, not rounded: 2999 gives 2.
    EXPECT_EQ(gameplay.GetTimeBeforeClaimAppearsWinLevelSeconds(), 2);
    // A threshold sent without "android" keeps its default.
    EXPECT_EQ(gameplay.controlPerformanceMemoryThreshold->android, 3700);
    EXPECT_EQ(gameplay.controlPerformanceMemoryThreshold->ios, 2000);
    ASSERT_TRUE(gameplay.archerSettings);
    EXPECT_FLOAT_EQ(gameplay.archerSettings->archerFireTime, 1.5f);
    // The percentage was sent as the text "60", so a number in quotes is accepted for a float
    // field.
    EXPECT_FLOAT_EQ(gameplay.archerSettings->archerHitPercentage, 60.0f);
    ASSERT_TRUE(gameplay.extraUnitsSettings);
    // The order is kept as sent, because each entry's place decides which level it belongs to.
    EXPECT_EQ(gameplay.extraUnitsSettings->orderOfUpgrades, (Ints{1, 0}));
    EXPECT_EQ(gameplay.extraUnitsSettings->maxNumberOfCavalryForPlayer, 4);
    EXPECT_EQ(gameplay.extraUnitsSettings->maxNumberOfArchersForPlayer, 0);
    EXPECT_EQ(gameplay.extraUnitsSettings->adLocationArcher, "archer_ad");
    EXPECT_EQ(gameplay.extraUnitsSettings->adLocationCavalry, "rider_ad");
    // The general location stays unset and is not filled in from the two that belong to single
    // units.
    EXPECT_FALSE(gameplay.extraUnitsSettings->adLocation);

    ASSERT_TRUE(document->economySettings);
    EXPECT_EQ(document->economySettings->baseRewardPerRound, 25);
    EXPECT_EQ(document->economySettings->initialCostPerKill, 0);
    // A multiplier that was not sent is 1, which leaves a product unchanged, where the other
    // number beside it falls back to 0.
    EXPECT_FLOAT_EQ(document->economySettings->roundCostMultiplier, 1.0f);
    ASSERT_TRUE(document->gameOverVideoRewardButton);
    EXPECT_EQ(document->gameOverVideoRewardButton->adLocationTriple, "triple");
    // Both video offers have the same keys but are parsed separately, so sending one does not
    // create the other.
    EXPECT_FALSE(document->offlineEarningsVideoRewardButton);
    ASSERT_TRUE(document->projectPushNotificationSettings &&
                document->projectPushNotificationSettings->maxOfflineEarnings);
    EXPECT_EQ(document->projectPushNotificationSettings->maxOfflineEarnings->title,
              "OfflineEarningsPush.Title");
    EXPECT_EQ(document->projectPushNotificationSettings->maxOfflineEarnings->timeInMilliSeconds, 7200000);

    // The upgrades section is a document of its own: its identity keys parse beside its tracks.
    ASSERT_TRUE(document->upgrades);
    const auto& upgrades = *document->upgrades;
    EXPECT_EQ(upgrades.objectID, "upgrades");
    EXPECT_EQ(upgrades.objectType, "game");
    // This number does not fit into 32 bits, so the field has to be 64 bits wide to pass.
    EXPECT_EQ(upgrades.updatedOn, 1700000000000);
    // Tracks that were not sent are null rather than filled with defaults.
    EXPECT_FALSE(upgrades.armyUpgradeSettings || upgrades.offlineUpgradeSettings);
    ASSERT_TRUE(upgrades.weaponUpgradeSettings && upgrades.weaponUpgradeSettings->levelCapSettings);
    EXPECT_EQ(upgrades.weaponUpgradeSettings->levelCapSettings->maxLevel, 30);
    EXPECT_EQ(upgrades.weaponUpgradeSettings->order, 1);
}

TEST_F(GameSectionsTest, LadderAndFormationsSortByTheirKeys) {
    auto document = Parse(R"({
      "playerLevels": [{"order": 2, "weaponOneID": "axe", "power": 30}, {"order": 0, "weaponOneID": "club"},
                       {"order": 1, "weaponOneID": "spear", "twoHanded": true, "health": 150}],
      "formationSettings": {"worldFormations": [{"formationClientID": "wedge", "levelToUnlock": 9},
                                                {"formationClientID": "box"},
                                                {"formationClientID": "circle", "levelToUnlock": 4}]}})");
    ASSERT_TRUE(document->playerLevels);
    // Sorts the document's own list in place; the rungs read by position below depend on it.
    GameSettings::PlayerLevel::SortLadder(*document->playerLevels);
    std::vector<std::string> weapons;
    for (const auto& rung : *document->playerLevels)
        weapons.push_back(rung->weaponOneID.value_or(""));
    EXPECT_EQ(weapons, (std::vector<std::string>{"club", "spear", "axe"}));
    EXPECT_TRUE((*document->playerLevels)[1]->twoHanded);
    EXPECT_EQ((*document->playerLevels)[1]->health, 150);
    // The second weapon is optional, and a rung sent without one leaves it unset.
    EXPECT_FALSE((*document->playerLevels)[1]->weaponTwoID);

    // Three rungs cover tiers 0 to 2. A tier below takes the first rung and a tier above takes the
    // last, up to the largest 64-bit number, so the lookup must not narrow the tier before it
    // clamps.
    const std::pair<std::int64_t, std::string> tiers[] = {
        {-4, "club"}, {0, "club"}, {2, "axe"}, {3, "axe"}, {std::numeric_limits<std::int64_t>::max(), "axe"}};
    for (const auto& [tier, weapon] : tiers)
        EXPECT_EQ(GameSettings::PlayerLevel::ForTier(document->playerLevels, tier)->weaponOneID, weapon)
            << tier;
    // No ladder and an empty ladder both give null, the only cases here where the result has to be
    // checked.
    EXPECT_FALSE(GameSettings::PlayerLevel::ForTier(std::nullopt, 0));
    EXPECT_FALSE(GameSettings::PlayerLevel::ForTier(GameSettings::PlayerLevel::Ladder{}, 0));

    ASSERT_TRUE(document->formationSettings && document->formationSettings->formations);
    document->formationSettings->SortFormations();
    std::vector<std::string> formations;
    for (const auto& formation : *document->formationSettings->formations)
        formations.push_back(formation->formationClientID.value_or(""));
    // "box" was sent without an unlock level and comes first, ahead of levels 4 and 9.
    EXPECT_EQ(formations, (std::vector<std::string>{"box", "circle", "wedge"}));
}

TEST_F(GameSectionsTest, DivisorsAndLoopStepsFromSettingsAreAtLeastOne) {
    GameSettings::GameplaySettings gameplay;
    // The smallest 32-bit number is included because negating it or subtracting from it would
    // overflow.
    const std::int32_t cases[] = {std::numeric_limits<std::int32_t>::min(), -3, 0, 1};
    for (const std::int32_t value : cases) {
        gameplay.unitsUpgradedByWeapon = value;
        // The fields accept the bad value as it is; the correction happens each time a getter
        // reads them.
        gameplay.repeatLastXLevels = value;
        EXPECT_EQ(gameplay.GetUnitsUpgradedByWeapon(), 1) << value;
        EXPECT_EQ(gameplay.GetRepeatLastXLevels(), 1) << value;
        // Only the last of ten levels loops.
        EXPECT_EQ(gameplay.GetLevelIndex(14, 10), 9u) << value;
    }
    // Levels 7, 8 and 9 of the ten now repeat. Index 10 gives 7 + (10 - 10) % 3 = 7, index 13
    // starts the round again at 7, and index 14 gives 8. Index 9 is still inside the list and
    // stays as it is.
    gameplay.repeatLastXLevels = 3;
    const std::pair<std::int64_t, std::size_t> levels[] = {{9, 9},  {10, 7}, {11, 8},
                                                           {12, 9}, {13, 7}, {14, 8}};
    for (const auto& [index, level] : levels)
        EXPECT_EQ(gameplay.GetLevelIndex(index, 10), level) << index;
    // With no levels there is no valid position, so the result is empty instead of 0.
    EXPECT_EQ(gameplay.GetLevelIndex(0, 0), std::nullopt);
}

TEST_F(GameSectionsTest, OfferedUnitIsInsideTheUnitList) {
    struct Case {
        // A list that was never sent and a list that is empty are different values here, and
        // either one means no offer.
        std::optional<Ints> levels;
        std::optional<Ints> order;
        std::int32_t level;
        std::optional<std::size_t> unit;
    };
    // The level's place in the first list picks the entry, and the entry plus one is the unit.
    // Level 6 is at place 1, which holds 1 and gives unit 2. Level 10 is at place 2, which wraps
    // to the first entry, 0, and gives unit 1. Level 4 is not listed, so nothing is offered. Entry
    // -1 would give unit 0 and entry 2 would give unit 3; both are refused.
    const Case cases[] = {
        {Ints{3, 6, 10}, Ints{0, 1}, 3, 1},
        {Ints{3, 6, 10}, Ints{0, 1}, 6, 2},
        {Ints{3, 6, 10}, Ints{0, 1}, 10, 1},
        {Ints{3, 6, 10}, Ints{0, 1}, 4, std::nullopt},
        {Ints{3, 6, 10}, std::nullopt, 3, std::nullopt},
        {Ints{3, 6, 10}, Ints{}, 3, std::nullopt},
        {std::nullopt, Ints{0}, 3, std::nullopt},
        {Ints{3}, Ints{-1}, 3, std::nullopt},
        {Ints{3}, Ints{2}, 3, std::nullopt},
        {Ints{3}, Ints{1}, 3, 2},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no list is left over from the case before.
        GameSettings::ExtraUnitSettings units;
        units.levelsToOfferUpgrade = c.levels;
        units.orderOfUpgrades = c.order;
        // Three units: soldier, rider, archer.
        EXPECT_EQ(units.GetOfferedUnitIndex(c.level, 3), c.unit) << "level " << c.level;
    }
}

} // namespace
} // namespace ZVGameSettings::GameSettings
