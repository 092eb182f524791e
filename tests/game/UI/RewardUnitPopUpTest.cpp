// The special-unit offer in the booted game, its claim pressed on screen and the rewarded ad answered by
// the mediation simulator: the ad's location by unit, one unit per watched ad, a failed or skipped ad
// leaves the popup open, an ad watched after the popup went still pays once, no settings no ad; and the
// army's unlock check opening it for the won-stage count.
#include "tests/game/Flow/GameRun.hpp"

#include "engine/core/Object.hpp"
#include "engine/sdk/MediationSdk.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Gameplay/FriendlyPlayerManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Misc/GameText.hpp"
#include "game/UI/ArmyPopUps.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/Game/ExtraUnitSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using eng::sdk::MediationAdUnit;
using eng::sdk::MediationSdk;
using eng::sdk::MediationShowScript;
using game::test::GameRun;
using Extra = ZVGameSettings::GameSettings::GameSettings::ExtraUnitSettings;

// Reads the saved count for one unit, with 0 for a unit that was never rewarded.
int Rewarded(const std::string& unit) {
    return ZVCore::Zorvel::GetInt(TeamsManager::NUM_REWARDED_UNITS_KEY, 0, unit);
}

// A call without arguments is listed as "?" rather than dropped, so it still counts as an ad
// request and shows up in a failed comparison.
std::vector<std::string> AdPlacements() {
    std::vector<std::string> placements;
    for (const auto& call : MediationSdk::CallsOf("ShowRewardedVideo"))
        placements.push_back(call.arguments.empty() ? std::string("?") : call.arguments.front());
    return placements;
}

class RewardUnitPopUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        run = std::make_unique<GameRun>(folder.Path(), nullptr);
        run->WaitForNetwork(false);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on a
        // built level and a loaded ad.
        ASSERT_TRUE(run->RunUntil([] {
            return GameRun::Current<StartScreen>() && GameRun::Level() && GameRun::Level()->LevelsBuilt() > 0;
        }));
        // A rewarded video is loaded before any claim.
        ASSERT_TRUE(run->RunUntil([] { return MediationSdk::IsRewardedVideoAvailable(); }, 30.0));
    }
    void TearDown() override { run.reset(); }

    // The game's extra-unit settings, made when absent (or removed).
    static Extra* UseExtra(bool present = true) {
        const auto settings = ZVCore::Zorvel::GetGameSettings();
        if (!settings || !settings->gameplaySettings) return nullptr;
        auto& extra = settings->gameplaySettings->extraUnitsSettings;
        if (!present) {
            extra.reset();
            return nullptr;
        }
        if (!extra) extra = std::make_shared<Extra>();
        extra->adLocationCavalry = "unit_cavalry";
        extra->adLocationArcher = "unit_archer";
        extra->adLocation = "unit_any";
        return extra.get();
    }

    // Shows the popup, configures it and lets the game run 0.1 s before the caller presses
    // anything. The pointer is good only while the popup is open, so tests look it up again by
    // type after an ad has run.
    PopUpRewardUnit* Open(const std::string& unit) {
        PopUpRewardUnit* popup =
            ZVCore::PopUpBase::ShowPopup<PopUpRewardUnit>(PopUpRewardUnit::PREFAB_NAME, nullptr);
        if (popup) popup->Config(unit);
        run->RunUntil([] { return false; }, 0.1);
        return popup;
    }

    bool PressClaim() { return game::test::PressObject(*run, eng::Object::Find("ClaimButton")); }
    // The condition is never met, so the game runs for the whole time given.
    void RunFor(double seconds) {
        run->RunUntil([] { return false; }, seconds);
    }

    // Declared before the run, so the folder outlives the game that works in it.
    eng::test::ScratchDir folder{"dravolk-unit"};
    std::unique_ptr<GameRun> run;
};

struct LocationRow {
    const char* name;
    const char* unit;
    const char* placement;
    int cavalry; // rewarded riders after the watched ad
    int archers;
};

void PrintTo(const LocationRow& row, std::ostream* out) {
    *out << row.name;
}

// Adds the parameter to the shared fixture by a second base, which leaves that fixture usable for
// the plain tests further down.
class RewardUnitLocationTest : public RewardUnitPopUpTest,
                               public ::testing::WithParamInterface<LocationRow> {};

TEST_P(RewardUnitLocationTest, AWatchedAdAtTheUnitsLocationAddsTheUnitOnceAndCloses) {
    const LocationRow& row = GetParam();
    ASSERT_TRUE(UseExtra());
    MediationShowScript show;
    // With each callback delivered twice, a count of 1 rather than 2 shows that the reward is
    // granted once per ad.
    show.duplicateCallbacks = true;
    MediationSdk::ScriptShow(MediationAdUnit::RewardedVideo, show);
    PopUpRewardUnit* popup = Open(row.unit);
    ASSERT_TRUE(popup);
    ASSERT_TRUE(PressClaim());
    // Further presses while the ad is on its way or showing open no second ad.
    popup->OnClaimPressed();
    PressClaim();
    RunFor(3.0);
    // Comparing the whole list checks the location and also that exactly one ad was requested,
    // despite three claim attempts.
    EXPECT_EQ(AdPlacements(), std::vector<std::string>{row.placement});
    EXPECT_EQ(Rewarded("cavalry"), row.cavalry);
    EXPECT_EQ(Rewarded("archer"), row.archers);
    // The popup closes in every row, even for the unit that adds nothing to either count.
    EXPECT_FALSE(eng::Object::FindFirstOfType<PopUpRewardUnit>());
}

INSTANTIATE_TEST_SUITE_P(Units, RewardUnitLocationTest,
                         ::testing::Values(LocationRow{"Cavalry", "cavalry", "unit_cavalry", 1, 0},
                                           LocationRow{"Archer", "archer", "unit_archer", 0, 1},
                                           // Not a special unit the army knows: logged, nothing added.
                                           LocationRow{"Other", "knight", "", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureRow {
    const char* name;
    MediationShowScript show;
};

void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.name;
}

// The ad fails to show at all.
MediationShowScript Failing() {
    MediationShowScript show;
    show.showFails = true;
    return show;
}
// The ad shows but ends without its reward.
MediationShowScript Skipped() {
    MediationShowScript show;
    show.rewarded = false;
    return show;
}

class RewardUnitFailureTest : public RewardUnitPopUpTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(RewardUnitFailureTest, LeavesThePopupOpenForAnotherTry) {
    ASSERT_TRUE(UseExtra());
    // This script has to apply to the first show only: no new one is set before the second press,
    // which is expected to pay.
    MediationSdk::ScriptShow(MediationAdUnit::RewardedVideo, GetParam().show);
    ASSERT_TRUE(Open("cavalry"));
    ASSERT_TRUE(PressClaim());
    RunFor(3.0);
    EXPECT_EQ(Rewarded("cavalry"), 0);
    // Looked up again rather than kept from Open, which proves that the popup is still there after
    // the failed ad.
    PopUpRewardUnit* popup = eng::Object::FindFirstOfType<PopUpRewardUnit>();
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->AdPending());
    // Any information popup the failure showed is closed; the next try is watched.
    while (ZVCore::PopUpBase::NumPopupsActive() > 1) {
        for (ZVCore::PopUpBase* other : eng::Object::FindAllOfType<ZVCore::PopUpBase>())
            if (other != popup) other->Close(false);
        RunFor(0.5);
    }
    // The first show used up the loaded ad or failed, so another must be available before the
    // second press can succeed.
    ASSERT_TRUE(run->RunUntil([] { return MediationSdk::IsRewardedVideoAvailable(); }, 30.0));
    ASSERT_TRUE(PressClaim());
    RunFor(3.0);
    EXPECT_EQ(Rewarded("cavalry"), 1);
    EXPECT_FALSE(eng::Object::FindFirstOfType<PopUpRewardUnit>());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RewardUnitFailureTest,
                         ::testing::Values(FailureRow{"ShowFails", Failing()},
                                           FailureRow{"Skipped", Skipped()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardUnitPopUpTest, AnAdWatchedAfterThePopupWentStillAddsTheUnitOnce) {
    ASSERT_TRUE(UseExtra());
    MediationShowScript show;
    // Keeps the ad open for a second, long enough to close the popup underneath it. The 3 s run
    // afterwards covers the ad's end and its doubled callbacks.
    show.closeAfterSeconds = 1.0;
    show.duplicateCallbacks = true;
    MediationSdk::ScriptShow(MediationAdUnit::RewardedVideo, show);
    PopUpRewardUnit* popup = Open("archer");
    ASSERT_TRUE(popup);
    ASSERT_TRUE(PressClaim());
    ASSERT_TRUE(run->RunUntil([] { return MediationSdk::IsFullscreenOpen(); }, 2.0));
    // The popup must not be touched through this pointer from here on, and the reward has to
    // arrive without it.
    popup->Close(false);
    RunFor(3.0);
    EXPECT_FALSE(eng::Object::FindFirstOfType<PopUpRewardUnit>());
    EXPECT_EQ(Rewarded("archer"), 1);
}

TEST_F(RewardUnitPopUpTest, WithoutTheExtraUnitSettingsTheClaimDoesNothing) {
    // Returns null by design here, so the result is not asserted.
    UseExtra(false);
    ASSERT_TRUE(Open("cavalry"));
    // Asserted so that the absence of an ad comes from the missing settings and not from a press
    // that missed the button.
    ASSERT_TRUE(PressClaim());
    RunFor(2.0);
    EXPECT_TRUE(AdPlacements().empty());
    EXPECT_EQ(Rewarded("cavalry"), 0);
    EXPECT_TRUE(eng::Object::FindFirstOfType<PopUpRewardUnit>());
}

TEST_F(RewardUnitPopUpTest, ConfigShowsTheUnitsTextAndAnUnknownUnitTheEmptyKeysText) {
    PopUpRewardUnit* popup = Open("archer");
    ASSERT_TRUE(popup);
    const std::string title = popup->m_titleText.Get()->Text();
    // Either title is accepted, as the choice between the two is not fixed by the test.
    EXPECT_TRUE(title == GameText("RewardUnit.Title1") || title == GameText("RewardUnit.Title2")) << title;
    EXPECT_EQ(popup->m_unlockText.Get()->Text(), GameText("RewardUnit.ArcherDesc"));
    // Guards the check above, which would also pass if both sides merely returned the key.
    EXPECT_NE(popup->m_unlockText.Get()->Text(), "RewardUnit.ArcherDesc");
    EXPECT_TRUE(popup->m_displayImage.Get()->GetSprite().has_value());
    EXPECT_EQ(popup->ClientID(), "archer");

    // Opened while the archer popup is still up, so each popup must keep its own text and image.
    PopUpRewardUnit* unknown = Open("dragon");
    ASSERT_TRUE(unknown);
    // The empty key's text: nothing, rather than a placeholder.
    EXPECT_EQ(unknown->m_unlockText.Get()->Text(), GameText(""));
    EXPECT_EQ(unknown->m_unlockText.Get()->Text(), "");
    EXPECT_FALSE(unknown->m_displayImage.Get()->GetSprite().has_value());
}

TEST_F(RewardUnitPopUpTest, TheUnlockCheckOpensTheOfferForTheWonStageCount) {
    Extra* extra = UseExtra();
    ASSERT_TRUE(extra);
    // A single offer level with a single entry in the order: a count of 2 must open nothing and a
    // count of 3 must open the offer.
    extra->levelsToOfferUpgrade = std::vector<std::int32_t>{3};
    extra->orderOfUpgrades = std::vector<std::int32_t>{0};
    extra->maxNumberOfCavalryForPlayer = 1;
    extra->maxNumberOfArchersForPlayer = 1;
    FriendlyPlayerManager* army = FriendlyPlayerManager::Instance();
    ASSERT_TRUE(army);
    ZVCore::Zorvel::SetInt("total_stage_progress", 2);
    // Run first with the count one short, so the popup found later can only come from reaching 3.
    army->CheckNextUnlock();
    EXPECT_FALSE(eng::Object::FindFirstOfType<PopUpRewardUnit>());

    ZVCore::Zorvel::SetInt("total_stage_progress", 3);
    // The expected unit is asked from the army instead of being written here, and must not be
    // empty or the final comparison would prove little.
    const std::string unit = army->GetClientIDOfUnitAtLevel(3);
    ASSERT_FALSE(unit.empty());
    army->CheckNextUnlock();
    // No frame runs after the check, so the offer has to be open as soon as CheckNextUnlock
    // returns.
    PopUpRewardUnit* popup = eng::Object::FindFirstOfType<PopUpRewardUnit>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->ClientID(), unit);
}

} // namespace
