/*
 * Loads the settings document that ships with the game and checks that its values can be used as
 * divisors, counts, list positions and percentages, and that sections which depend on each other
 * agree. The fixture loads the document afresh for each test and the tests only read it. Pointers
 * and optional sections are asserted before they are followed, while plain values are merely
 * expected, so one run can report several bad values.
 */
#include "kit/ZVGameSettings/Game/EconomySettings.hpp"
#include "kit/ZVGameSettings/Game/ExtraUnitSettings.hpp"
#include "kit/ZVGameSettings/Game/FormationSettings.hpp"
#include "kit/ZVGameSettings/Game/PlayerLevel.hpp"
#include "kit/ZVGameSettings/Game/ProjectPushNotificationSettings.hpp"
#include "kit/ZVGameSettings/Game/Upgrades.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsScriptable.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameSettings/Gameplay/VideoRewardButtonSettings.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Resources.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {
namespace {

// The formation ids the battle knows.
const std::set<std::string> FORMATION_IDS = {
    "arrow", "box",           "line_vertical",  "line_horizontal", "circle", "triangle", "inverse_triangle",
    "wedge", "inverse_wedge", "double_vertical"};

// Holds the loaded document for one test. The load goes through the asset loader, so a document
// that cannot be found or parsed fails in the set-up.
class BakedSettingsDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetAllStatics();
        auto asset = GameSettingsScriptable::Load();
        // A fatal failure in SetUp keeps the test body from running, so the tests can follow
        // m_settings without checking it again.
        ASSERT_TRUE(asset && asset->gameSettings) << "the baked settings document does not load";
        // Sharing ownership keeps the document alive when the local asset pointer goes out of
        // scope.
        m_settings = asset->gameSettings;
    }
    void TearDown() override {
        eng::Resources::Reset();
        eng::ResetAllStatics();
    }

    std::shared_ptr<GameSettings> m_settings;
};

void ExpectTrackIsPlayable(const std::shared_ptr<GameSettings::UpgradeSettings>& track, const char* name) {
    SCOPED_TRACE(name);
    // The asserts return from this function on failure, which is why it returns void. Everything
    // followed below is covered by this line.
    ASSERT_TRUE(track && track->cost && track->value && track->levelCapSettings);
    // Only presence counts here: a text that is there but empty would pass.
    EXPECT_TRUE(track->upgradeName && track->costFormat && track->benefitFormat);
    EXPECT_GT(track->cost->initialValue, 0);
    EXPECT_GE(track->cost->increaseValue, 1.0f);
    EXPECT_TRUE(track->levelCapSettings->isCapped);
    EXPECT_GT(track->levelCapSettings->maxLevel, 0);
    EXPECT_TRUE(track->cost->videoRewardAdLocation);
}

TEST_F(BakedSettingsDocumentTest, GameplayValuesUsedAsDivisorsCountsAndIndexesAreValid) {
    ASSERT_TRUE(m_settings->gameplaySettings);
    const auto& gameplay = *m_settings->gameplaySettings;
    // The raw fields are checked, not their getters. The getters raise a value below 1 to 1 and
    // would hide a bad number in the data.
    EXPECT_GE(gameplay.unitsUpgradedByWeapon, 1);
    // With 1, the last level alone would come up again and again after the end of the list; 2 is
    // the smallest value that gives a change of level.
    EXPECT_GE(gameplay.repeatLastXLevels, 2);
    EXPECT_GT(gameplay.cavalryDamagePercentIncrease, 0);
    EXPECT_GT(gameplay.timeBeforeClaimAppearsLose, 0);
    EXPECT_GT(gameplay.timeBeforeClaimAppearsWinBattle, 0);
    EXPECT_GT(gameplay.timeBeforeClaimAppearsWinLevel, 0);
    ASSERT_TRUE(gameplay.controlPerformanceMemoryThreshold);
    EXPECT_EQ(gameplay.controlPerformanceMemoryThreshold->android, 3700);

    ASSERT_TRUE(gameplay.archerSettings);
    EXPECT_GE(gameplay.archerSettings->archerFireTime, 0.5f);
    EXPECT_GT(gameplay.archerSettings->archerHitPercentage, 0.0f);
    EXPECT_LE(gameplay.archerSettings->archerHitPercentage, 100.0f);

    ASSERT_TRUE(gameplay.extraUnitsSettings);
    const auto& units = *gameplay.extraUnitsSettings;
    ASSERT_TRUE(units.levelsToOfferUpgrade && units.orderOfUpgrades);
    // An empty order would mean that no unit is ever offered, whatever the levels say.
    ASSERT_FALSE(units.orderOfUpgrades->empty());
    // Entries index the unit list [soldier, rider, archer] from its second unit.
    for (const std::int32_t entry : *units.orderOfUpgrades)
        EXPECT_TRUE(entry == 0 || entry == 1) << entry;
    // Equal neighbours count as sorted, so a level listed twice is not caught here.
    EXPECT_TRUE(std::is_sorted(units.levelsToOfferUpgrade->begin(), units.levelsToOfferUpgrade->end()));
    EXPECT_GT(units.maxNumberOfArchersForPlayer, 0);
    EXPECT_GT(units.maxNumberOfCavalryForPlayer, 0);
    EXPECT_TRUE(units.adLocation && units.adLocationArcher && units.adLocationCavalry);

    ASSERT_TRUE(gameplay.prizeBoxSettings);
    const auto& prize = *gameplay.prizeBoxSettings;
    EXPECT_TRUE(prize.enabled);
    // Zero is the one value ruled out; a negative number would pass.
    EXPECT_NE(prize.giveKeyEveryX, 0);
    ASSERT_TRUE(prize.prizeOrder && prize.cosmeticUnlockOrder);
    // A box reads nine chests from the current position.
    EXPECT_GE(prize.prizeOrder->size(), 9u);
    // The repeated tail has to fill a whole box and lie inside the list. With 20 prizes and a tail
    // of 9, for example, the entries at positions 11 to 19 repeat.
    EXPECT_GE(prize.repeatLastXPrizeOrder, 9);
    // The cast makes both sides unsigned. A negative tail would turn into a huge number, and the
    // lower bound above reports it as well.
    EXPECT_LE(static_cast<std::size_t>(prize.repeatLastXPrizeOrder), prize.prizeOrder->size());
    for (const std::int32_t amount : *prize.prizeOrder)
        EXPECT_GT(amount, 0);
    EXPECT_GE(prize.repeatLastCosmeticUnlockOrder, 1);
    EXPECT_LE(static_cast<std::size_t>(prize.repeatLastCosmeticUnlockOrder),
              prize.cosmeticUnlockOrder->size());
    // The nine chests of a box are numbered from 0, so 8 is the last valid one.
    for (const std::int32_t chest : *prize.cosmeticUnlockOrder)
        EXPECT_TRUE(chest >= 0 && chest <= 8) << chest;
    EXPECT_GT(prize.prizeOrderScalar, 0.0f);
    EXPECT_TRUE(prize.adLocation);

    ASSERT_TRUE(gameplay.cosmeticSettings && gameplay.cosmeticSettings->cosmeticOrder);
    std::set<std::string> cosmetics;
    // A missing id becomes an empty string, which is not a known formation, so the comparison
    // below fails instead of the read. Because a set is built, order and duplicates go unnoticed.
    for (const auto& entry : *gameplay.cosmeticSettings->cosmeticOrder)
        cosmetics.insert(entry->clientID.value_or(""));
    EXPECT_EQ(cosmetics, FORMATION_IDS);
    ASSERT_TRUE(gameplay.progressRewardSettings);
    EXPECT_GT(gameplay.progressRewardSettings->progressTowardsRewardDefault, 0);
}

TEST_F(BakedSettingsDocumentTest, UpgradesLadderFormationsAndEconomyArePlayable) {
    ASSERT_TRUE(m_settings->upgrades);
    const auto& upgrades = *m_settings->upgrades;
    ExpectTrackIsPlayable(upgrades.armyUpgradeSettings, "army");
    ExpectTrackIsPlayable(upgrades.weaponUpgradeSettings, "weapon");
    ExpectTrackIsPlayable(upgrades.offlineUpgradeSettings, "offline");
    EXPECT_GE(upgrades.armyUpgradeSettings->value->initialValue, 1.0f);
    const auto& offline = *upgrades.offlineUpgradeSettings;
    EXPECT_GE(offline.GetMinTimeAwaySeconds(), 60);
    // Both limits are compared in their raw unit. Equal values are refused because they would
    // leave no span between the shortest and the longest absence.
    EXPECT_GT(offline.maxTimeAway, offline.minTimeAway);
    EXPECT_GT(offline.value->initialValue, 0.0f);

    ASSERT_TRUE(m_settings->playerLevels);
    // Copying the list keeps the sort away from the document's own order, though the rungs
    // themselves are still shared.
    auto ladder = *m_settings->playerLevels;
    GameSettings::PlayerLevel::SortLadder(ladder);
    // This also guarantees that subtracting one from the size further down cannot wrap around.
    ASSERT_GE(ladder.size(), 8u);
    for (std::size_t i = 0; i < ladder.size(); ++i) {
        EXPECT_TRUE(ladder[i]->weaponOneID) << i;
        EXPECT_GT(ladder[i]->health, 0) << i;
        EXPECT_GT(ladder[i]->power, 0) << i;
        if (i > 0) {
            // Strictly rising order numbers rule out two rungs with the same number, whose places
            // after sorting would be arbitrary.
            EXPECT_LT(ladder[i - 1]->order, ladder[i]->order) << i;
        }
    }
    // The weapon cap reaches the top rung and no further.
    const std::int32_t tiers = upgrades.weaponUpgradeSettings->levelCapSettings->maxLevel /
                               m_settings->gameplaySettings->GetUnitsUpgradedByWeapon();
    // Tier 0 is the first rung, hence the minus one. A cap of 30 with 3 units per weapon gives 10
    // tiers and needs 11 rungs. The getter is never below 1, so the division cannot be by zero.
    EXPECT_EQ(static_cast<std::size_t>(tiers), ladder.size() - 1);

    ASSERT_TRUE(m_settings->formationSettings && m_settings->formationSettings->formations);
    std::set<std::string> formations;
    bool firstIsFree = false;
    for (const auto& formation : *m_settings->formationSettings->formations) {
        formations.insert(formation->formationClientID.value_or(""));
        // Any formation unlocked at level 0 sets the flag, wherever it stands in the list.
        if (formation->levelToUnlock == 0) firstIsFree = true;
    }
    EXPECT_EQ(formations, FORMATION_IDS);
    EXPECT_TRUE(firstIsFree);

    ASSERT_TRUE(m_settings->economySettings);
    EXPECT_GT(m_settings->economySettings->baseRewardPerRound, 0);
    EXPECT_GE(m_settings->economySettings->percentageOfPipWhenLost, 0);
    EXPECT_LE(m_settings->economySettings->percentageOfPipWhenLost, 100);

    // The same rules hold for both offers. A missing section ends the whole test at the assert,
    // not just this pass.
    for (const auto& buttons :
         {m_settings->gameOverVideoRewardButton, m_settings->offlineEarningsVideoRewardButton}) {
        ASSERT_TRUE(buttons);
        EXPECT_TRUE(buttons->adLocationDouble && buttons->adLocationTriple && buttons->earningsType);
        EXPECT_GT(buttons->ignoreDoubleTargetShowTriple, 0);
    }
    ASSERT_TRUE(m_settings->projectPushNotificationSettings &&
                m_settings->projectPushNotificationSettings->maxOfflineEarnings);
    // The push is due exactly when the longest paid absence is over, so whoever changes one of the
    // two times in the data has to change the other.
    EXPECT_EQ(m_settings->projectPushNotificationSettings->maxOfflineEarnings->timeInMilliSeconds,
              offline.maxTimeAway);
}

TEST_F(BakedSettingsDocumentTest, KitSectionsThisGameNeedsArePresent) {
    EXPECT_EQ(m_settings->gameID, GameSettings::GAME_ID);
    ASSERT_TRUE(m_settings->adSettings && m_settings->adSettings->interstitialLocationSettings);
    EXPECT_GT(m_settings->adSettings->interstitialGlobalCoolDown, 0);
    std::set<std::string> locations;
    for (const auto& location : *m_settings->adSettings->interstitialLocationSettings)
        locations.insert(location->location.value_or(""));
    // Other locations may be present too; these two have to be.
    EXPECT_TRUE(locations.count("before_results") && locations.count("after_results"));
    ASSERT_TRUE(m_settings->adPlacementProviderWaterfall && m_settings->adPlacementProviderWaterfall->reward);
    ASSERT_TRUE(m_settings->adSettingsOrvanta && m_settings->adSettingsOrvanta->appKeyAndroid);
    ASSERT_TRUE(m_settings->gdpr && m_settings->gdpr->privacyPolicyLink);
    ASSERT_TRUE(m_settings->ratingsSettings && m_settings->ratingsSettings->enabled);
    EXPECT_GT(m_settings->ratingsSettings->showAfterXGames, 0);
    // Presence is enough here, so a document with the survey switched off still passes.
    EXPECT_TRUE(m_settings->surveyGameSettings);
    ASSERT_TRUE(m_settings->pushNotificationSettings && m_settings->pushNotificationInfos);
    EXPECT_FALSE(m_settings->pushNotificationInfos->empty());
    // Every push needs a positive delay and both texts, since a single incomplete entry fails the
    // test.
    for (const auto& info : *m_settings->pushNotificationInfos)
        EXPECT_TRUE(info->timeInMilliSeconds > 0 && info->title && info->message);
    // Music and effects have to be switched on in the data, not merely have a section.
    EXPECT_TRUE(m_settings->audioSettings && m_settings->audioSettings->enableMusic &&
                m_settings->audioSettings->enableSFX);
    EXPECT_TRUE(m_settings->gameCoreSettings && m_settings->mutationHistorySettings && m_settings->links &&
                m_settings->crossPromotionSettings);
}

} // namespace
} // namespace ZVGameSettings::GameSettings
