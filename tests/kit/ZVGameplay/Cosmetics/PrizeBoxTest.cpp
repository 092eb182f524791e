/*
 * Runs the prize box feature from earned keys to paid prizes: finished levels give keys, three
 * keys open the popup, pressed chests reveal coins or a cosmetic, and closing pays out and reports
 * back. Most tests build a settings document from a BoxSetup, start a GameplayKitRun on a
 * key-value store, and configure the cosmetics and popup template before starting a flow. The
 * store is the state that survives a run, so building a second run on the same store stands for an
 * app restart. Simulated time advances through the run, which lets the tests check delays exactly.
 */
#include "kit/ZVGameplay/Cosmetics/CosmeticManager.hpp"
#include "kit/ZVGameplay/Cosmetics/PopUpPrizeBox.hpp"
#include "kit/ZVGameplay/Cosmetics/PrizeManager.hpp"
#include "tests/kit/ZVGameplay/GameplayKitRun.hpp"

#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/Gameplay/CosmeticSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameSettings/Gameplay/PrizeBoxSettings.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ZVGameplay {
namespace {

using test::GameplayKitRun;
using test::Settings;
using Prizes = std::array<int, PrizeManager::NUMBER_OF_PRIZES>;

// The defaults give a key on each level from 1 up and make the third chest opened the cosmetic
// one, since cosmeticUnlockOrder counts from 0. Tests change just the fields they are about.
struct BoxSetup {
    std::vector<std::int32_t> prizeOrder{10, 20, 30};
    std::int32_t repeatLast = 1;
    std::vector<std::int32_t> cosmeticUnlockOrder{2};
    std::int32_t forceAfter = 5;
    std::int32_t giveKeyEveryX = 1;
    float scalar = 1.0f;
    std::vector<std::string> cosmetics{"box", "line_horizontal", "arrow"};
};

// Turns a setup into the settings object that a run reads. Values the tests do not vary are fixed
// here, such as the ad location and the 1999 ms delay of the close button.
std::shared_ptr<Settings> Document(const BoxSetup& setup) {
    auto document = std::make_shared<Settings>();
    document->gameplaySettings = std::make_shared<Settings::GameplaySettings>();
    auto box = std::make_shared<Settings::PrizeBoxSettings>();
    box->enabled = true;
    box->giveKeyEveryX = setup.giveKeyEveryX;
    box->prizeOrder = setup.prizeOrder;
    box->repeatLastXPrizeOrder = setup.repeatLast;
    box->cosmeticUnlockOrder = setup.cosmeticUnlockOrder;
    box->repeatLastCosmeticUnlockOrder = 1;
    box->forceCosmeticAfterX = setup.forceAfter;
    box->adLocation = "prize_box_more_keys";
    box->timeBeforeNoThanksAppears = 1999;
    box->prizeOrderScalar = setup.scalar;
    document->gameplaySettings->prizeBoxSettings = box;
    auto cosmetics = std::make_shared<Settings::CosmeticSettings>();
    // cosmeticOrder starts as null, so an empty list has to be created before entries can be
    // added.
    cosmetics->cosmeticOrder.emplace();
    // Listed backwards: the manager sorts by "order".
    for (int i = static_cast<int>(setup.cosmetics.size()) - 1; i >= 0; --i) {
        auto entry = std::make_shared<Settings::CosmeticSettings::OrderableClientID>();
        entry->clientID = setup.cosmetics[static_cast<std::size_t>(i)];
        // The order value is the position in setup.cosmetics, so sorting restores that sequence:
        // "box" 0, "line_horizontal" 1, "arrow" 2.
        entry->order = i;
        cosmetics->cosmeticOrder->push_back(entry);
    }
    document->gameplaySettings->cosmeticSettings = cosmetics;
    return document;
}

// What the game does as it starts: the catalogue with its first entry as the default, and the popup.
void StartCosmetics(const BoxSetup& setup) {
    std::vector<CosmeticData> catalogue;
    for (const std::string& id : setup.cosmetics)
        catalogue.push_back(CosmeticData{id, "Formation." + id, {}, {}});
    CosmeticManager::Configure(catalogue, catalogue.front(), "formations");
    // The factory attaches the buttons before it returns, so the popup has them when it is first
    // shown. The object's name must match the one FindBox searches for.
    eng::Templates::Register(PopUpPrizeBox::POPUP_PATH, []() -> eng::Object& {
        eng::Object& root = eng::Object::Create("PopUpPrizeBox");
        PopUpPrizeBox& popup = root.AddComponent<PopUpPrizeBox>();
        popup.m_closeButton = eng::Object::Create("Close", &root);
        popup.m_moreKeys = eng::Object::Create("MoreKeys", &root);
        return root;
    });
}

// Returns null once the popup object is gone, which is how the tests detect that the box has
// closed. Pointers from an earlier call must not be used after that.
PopUpPrizeBox* FindBox() {
    eng::Object* object = eng::Object::Find("PopUpPrizeBox");
    return object ? object->GetComponent<PopUpPrizeBox>() : nullptr;
}

// Presses the chests in the listed sequence, which matters because prizes follow the order of
// opening and not the cell position. Presses without a key left are allowed and open nothing.
void OpenChests(PopUpPrizeBox& box, std::initializer_list<int> cells) {
    for (const int cell : cells)
        if (PrizeBoxCell* chest = box.Cells()[static_cast<std::size_t>(cell)].Get()) chest->OnPress();
}

// Treats a destroyed or unset object as inactive, so a check for "not active" also passes when the
// object does not exist.
bool Active(const eng::Handle<eng::Object>& object) {
    return object.Get() && object.Get()->ActiveSelf();
}

TEST(PrizeManagerTest, KeysFollowGiveKeyEveryXAndZeroGivesNone) {
    const struct {
        std::int32_t every;
        std::vector<int> giving;
        std::vector<int> notGiving;
    } cases[] = {
        {3, {3, 6, 9}, {0, 4, 5}},
        {0, {}, {0, 1, 3, 7}},
        {-1, {1, 2, 3}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.every);
        BoxSetup setup;
        setup.giveKeyEveryX = c.every;
        // A fresh store per case keeps keys from adding up across cases. It is declared before the
        // run so that it is destroyed after it.
        eng::KeyValueStore store;
        GameplayKitRun run(store, Document(setup));
        for (const int level : c.giving)
            EXPECT_TRUE(PrizeManager::TryGiveKey(level)) << level;
        for (const int level : c.notGiving)
            EXPECT_FALSE(PrizeManager::TryGiveKey(level)) << level;
        // The count equals the number of levels that gave a key, so a refused level must not
        // change the stored total.
        EXPECT_EQ(PrizeManager::GetKeyCount(), static_cast<int>(c.giving.size()));
    }
    // Without prize-box settings nothing gives a key.
    eng::KeyValueStore store;
    GameplayKitRun run(store, nullptr);
    EXPECT_FALSE(PrizeManager::IsEnabled());
    EXPECT_FALSE(PrizeManager::TryGiveKey(3));
}

TEST(PrizeManagerTest, PrizesRepeatTheLastEntriesAndScaleWithVisitsHalfToEven) {
    const struct {
        const char* name;
        std::vector<std::int32_t> order;
        std::int32_t repeat;
        float scalar;
        int visits;
        // In the scaled case one earlier visit makes the factor 2 * 1.25 = 2.5: 1 becomes 2.5 and
        // rounds to 2, while 3 becomes 7.5 and rounds to 8, both to the even neighbour. With a
        // repeat of 7 over two entries, chest 2 computes 2 - 7 + 0 = -5 and is raised to 0, giving
        // 5, and chest 8 computes 2 - 7 + 6 = 1, giving 6. The empty order expects nine zeros.
        Prizes expected;
    } cases[] = {
        {"repeat the last two", {10, 20, 30, 40}, 2, 1.0f, 0, {10, 20, 30, 40, 30, 40, 30, 40, 30}},
        {"scaled 1.25 after a visit", {1, 3}, 1, 1.25f, 1, {2, 8, 8, 8, 8, 8, 8, 8, 8}},
        {"a zero-length repeat repeats the last", {5, 6}, 0, 1.0f, 0, {5, 6, 6, 6, 6, 6, 6, 6, 6}},
        {"a repeat longer than the list", {5, 6}, 7, 1.0f, 0, {5, 6, 5, 5, 5, 5, 5, 5, 6}},
        {"an empty order gives no coins", {}, 1, 1.0f, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoxSetup setup;
        setup.prizeOrder = c.order;
        setup.repeatLast = c.repeat;
        setup.scalar = c.scalar;
        eng::KeyValueStore store;
        GameplayKitRun run(store, Document(setup));
        // Setting the visit count alone changes the factor but not the place in the prize order,
        // which is why the scaled case still begins at the entry 1.
        ZVCore::Zorvel::SetInt(PrizeManager::VISITS_KEY, c.visits);
        EXPECT_EQ(PrizeManager::GetNextUnlocks(), c.expected);
    }
}

TEST(PrizeBoxTest, ARunOverSeveralLevelsOpensAtThreeKeysAndUnlocksTheNextFormationOnceAcrossRestarts) {
    BoxSetup setup;
    // The store lives outside the blocks below, so each run can be destroyed while keys, unlocks
    // and progress stay for the next one.
    eng::KeyValueStore store;
    int unlockEvents = 0;
    {
        GameplayKitRun run(store, Document(setup));
        StartCosmetics(setup);
        EXPECT_EQ(CosmeticManager::GetClientIDOfCurrentCosmetic(), "box");
        for (const int level : {1, 2})
            EXPECT_TRUE(PrizeManager::TryGiveKey(level));
        int called = 0;
        // Two keys: no box, the callback at once.
        EXPECT_FALSE(PrizeManager::TryDoUnlockFlow([&called] { ++called; }));
        EXPECT_EQ(called, 1);
        EXPECT_EQ(FindBox(), nullptr);
    }
    {
        // The app restarted between levels 2 and 3.
        GameplayKitRun run(store, Document(setup));
        StartCosmetics(setup);
        UnlockManager::CosmeticUnlocked.Subscribe([&unlockEvents](const std::string&) { ++unlockEvents; });
        // Both keys from the first run must have been saved, otherwise level 3 would not complete
        // the set of three.
        EXPECT_EQ(PrizeManager::GetKeyCount(), 2);
        EXPECT_TRUE(PrizeManager::TryGiveKey(3));
        int called = 0;
        std::vector<std::pair<bool, std::int64_t>> closed;
        PopUpPrizeBox::PopUpClosed.Subscribe(
            [&closed](bool cosmetic, std::int64_t amount) { closed.emplace_back(cosmetic, amount); });
        // With the third key the flow starts and returns true, and the callback is held back until
        // the box closes.
        EXPECT_TRUE(PrizeManager::TryDoUnlockFlow([&called] { ++called; }));
        // While it shows, a second flow does nothing at all.
        EXPECT_FALSE(PrizeManager::TryDoUnlockFlow([&called] { called += 100; }));
        PopUpPrizeBox* box = FindBox();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->Cells().size(), 9u);
        ASSERT_EQ(box->Keys().size(), 3u);
        // Whichever chests are tapped, the third one opened holds the cosmetic.
        OpenChests(*box, {8, 0, 4, 5});
        EXPECT_EQ(box->Cells()[8].Get()->PrizeValue(), 10);
        EXPECT_EQ(box->Cells()[0].Get()->PrizeValue(), 20);
        EXPECT_EQ(box->Cells()[4].Get()->PrizeValue(), -1);
        EXPECT_FALSE(box->Cells()[5].Get()->IsOpen());
        // "box" is already unlocked as the default, so the next one in order is "line_horizontal".
        EXPECT_EQ(box->ClientIDOfUnlock(), "line_horizontal");
        run.RunFor(0.1);
        EXPECT_TRUE(Active(box->m_moreKeys));
        EXPECT_FALSE(Active(box->m_closeButton));
        // The no-thanks delay: 1999 ms counts as 1 s.
        run.RunFor(1.0);
        EXPECT_TRUE(Active(box->m_closeButton));
        // The second press checks that closing is done once: one closed event, one callback and 30
        // coins instead of 60.
        box->OnClosePrizePopUpPressed();
        box->OnClosePrizePopUpPressed();
        run.RunFor(0.5);
        EXPECT_EQ(FindBox(), nullptr);
        // The refused second flow would have added 100 here, so 1 also proves that its callback
        // was dropped.
        EXPECT_EQ(called, 1);
        EXPECT_EQ(closed, (std::vector<std::pair<bool, std::int64_t>>{{true, 30}}));
        EXPECT_EQ(run.Money(), 30);
        EXPECT_EQ(PrizeManager::GetKeyCount(), 0);
        EXPECT_TRUE(CosmeticManager::HasUnlockedCosmetic("line_horizontal"));
        // A cosmetic won from the box also becomes the selected one.
        EXPECT_EQ(CosmeticManager::GetClientIDOfCurrentCosmetic(), "line_horizontal");
    }
    // Another restart, three more levels: the next box starts where the last stopped, prizes doubled.
    GameplayKitRun run(store, Document(setup));
    StartCosmetics(setup);
    // The new run needs its own subscription. The final count of 2 also shows that the earlier
    // subscription ended with its run, as otherwise "arrow" would be counted twice and give 3.
    UnlockManager::CosmeticUnlocked.Subscribe([&unlockEvents](const std::string&) { ++unlockEvents; });
    EXPECT_TRUE(CosmeticManager::HasUnlockedCosmetic("line_horizontal"));
    EXPECT_EQ(CosmeticManager::NumberOfUnlocks(), 2);
    // The first box used up 10 and 20, so the remaining reads all land on the repeated 30, and the
    // second visit doubles that to 60.
    EXPECT_EQ(PrizeManager::GetNextUnlocks(), (Prizes{60, 60, 60, 60, 60, 60, 60, 60, 60}));
    for (const int level : {4, 5, 6})
        PrizeManager::TryGiveKey(level);
    ASSERT_TRUE(PrizeManager::TryDoUnlockFlow(nullptr));
    PopUpPrizeBox* box = FindBox();
    ASSERT_NE(box, nullptr);
    OpenChests(*box, {0, 1, 2});
    EXPECT_EQ(box->ClientIDOfUnlock(), "arrow");
    box->OnClosePrizePopUpPressed();
    run.RunFor(0.5);
    EXPECT_EQ(unlockEvents, 2);
    EXPECT_EQ(CosmeticManager::Unlocks().GetUnlockedItems(),
              (std::vector<std::string>{"box", "line_horizontal", "arrow"}));
    // The second box adds two coin chests of 60. Its third chest holds the cosmetic and pays no
    // coins.
    EXPECT_EQ(run.Money(), 30 + 120);
    EXPECT_TRUE(CosmeticManager::HasUnlockedAllItemsInCosmeticOrder());
}

TEST(PrizeBoxTest, AForcedCosmeticIsInTheFirstChestOnlyAndNoneOnceAllAreWon) {
    BoxSetup setup;
    // A threshold of 0 forces the cosmetic into the first chest opened, ahead of the scheduled
    // index 1. "box" is owned from the start, so "arrow" is the one cosmetic left to win.
    setup.forceAfter = 0;
    setup.cosmeticUnlockOrder = {1};
    setup.cosmetics = {"box", "arrow"};
    eng::KeyValueStore store;
    GameplayKitRun run(store, Document(setup));
    StartCosmetics(setup);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const int level : {1, 2, 3})
            PrizeManager::TryGiveKey(level);
        ASSERT_TRUE(PrizeManager::TryDoUnlockFlow(nullptr));
        PopUpPrizeBox* box = FindBox();
        ASSERT_NE(box, nullptr);
        OpenChests(*box, {0, 1, 2});
        // Round 0: the first chest, and not the scheduled second one too. Round 1: nothing is left to win.
        EXPECT_EQ(box->Cells()[0].Get()->PrizeValue() < 0, round == 0);
        EXPECT_GE(box->Cells()[1].Get()->PrizeValue(), 0);
        EXPECT_GE(box->Cells()[2].Get()->PrizeValue(), 0);
        box->OnClosePrizePopUpPressed();
        run.RunFor(0.5);
    }
    EXPECT_TRUE(CosmeticManager::HasUnlockedCosmetic("arrow"));
}

// More keys over the scripted mediation SDK: a watched video gives three keys, anything else leaves the
// close button, and after the second video's keys the box closes by itself.
TEST(PrizeBoxTest, MoreKeysComeOnlyFromAWatchedVideoAndTheBoxCanAlwaysBeClosed) {
    // Each outcome adjusts the script of the fake video before it is shown, and a null function
    // keeps the default script, in which the video is watched to the end.
    const struct {
        const char* name;
        std::function<void(eng::sdk::MediationShowScript&)> show;
        bool rewarded;
    } outcomes[] = {
        {"watched", nullptr, true},
        {"closed early", [](auto& s) { s.rewarded = false, s.closeAfterSeconds = 0.2; }, false},
        {"show fails", [](auto& s) { s.showFails = true; }, false},
        {"callbacks twice", [](auto& s) { s.duplicateCallbacks = true; }, true},
    };
    for (const auto& outcome : outcomes) {
        SCOPED_TRACE(outcome.name);
        BoxSetup setup;
        eng::KeyValueStore store;
        GameplayKitRun run(store, Document(setup));
        run.StartAds();
        StartCosmetics(setup);
        for (const int level : {1, 2, 3})
            PrizeManager::TryGiveKey(level);
        ASSERT_TRUE(PrizeManager::TryDoUnlockFlow(nullptr));
        PopUpPrizeBox* box = FindBox();
        ASSERT_NE(box, nullptr);
        OpenChests(*box, {0, 1, 2});
        run.RunFor(0.1);
        // The script has to be set before the button is pressed, because the press starts the
        // video.
        GameplayKitRun::ScriptRewarded(outcome.show);
        box->OnMoreKeysPressed();
        // Just 0.1 s has passed, so the 1 s delay has not revealed the button yet. The press
        // itself does, which leaves a way out if the video gives nothing.
        EXPECT_TRUE(Active(box->m_closeButton));
        run.RunFor(5.0);
        if (!outcome.rewarded) {
            EXPECT_EQ(box->VideosWatched(), 0);
            EXPECT_FALSE(box->CanOpenMore());
            EXPECT_TRUE(Active(box->m_closeButton));
            box->OnClosePrizePopUpPressed();
            run.RunFor(0.5);
            EXPECT_EQ(FindBox(), nullptr);
            // The cosmetic chest pays nothing, so the three opened chests are worth 10 and 20.
            EXPECT_EQ(run.Money(), 10 + 20);
            continue;
        }
        // One video counts once, even in the case where its callbacks arrive twice.
        EXPECT_EQ(box->VideosWatched(), 1);
        EXPECT_FALSE(Active(box->m_moreKeys));
        ASSERT_TRUE(box->CanOpenMore());
        OpenChests(*box, {3, 4, 5});
        run.RunFor(1.5);
        // The next video has to finish loading before it can be scripted and shown, so this waits
        // for readiness and fails if it does not come.
        ASSERT_TRUE(run.RunUntil([&run] { return run.RewardedReady(); }));
        GameplayKitRun::ScriptRewarded(nullptr);
        box->OnMoreKeysPressed();
        run.RunFor(5.0);
        ASSERT_EQ(box->VideosWatched(), 2);
        OpenChests(*box, {6, 7, 8});
        // Closes by itself 2 s after the last chest.
        run.RunFor(1.9);
        // At 1.9 s the box must still be there. The further 0.6 s makes 2.5 s, which passes the 2
        // s limit with some margin for closing.
        EXPECT_NE(FindBox(), nullptr);
        run.RunFor(0.6);
        EXPECT_EQ(FindBox(), nullptr);
        // The six chests opened with video keys each pay the repeated last entry, 30, for a total
        // of 210. The extra keys belong to the same visit, so the factor does not grow.
        EXPECT_EQ(run.Money(), 10 + 20 + 30 * 6);
        EXPECT_TRUE(CosmeticManager::HasUnlockedCosmetic("line_horizontal"));
    }
}

TEST(CosmeticManagerTest, FirstConfigurationSkippingSeeingAndTheNextUnlock) {
    BoxSetup setup;
    setup.cosmetics = {"a", "b", "c", "d"};
    eng::KeyValueStore store;
    GameplayKitRun run(store, Document(setup));
    StartCosmetics(setup);
    const UnlockManager& unlocks = CosmeticManager::Unlocks();
    // The first configuration unlocks the default and marks it as seen, without listing it as
    // skipped.
    EXPECT_EQ(unlocks.GetUnlockedItems(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(unlocks.GetSeenCosmetics(), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(unlocks.GetSkippedItems().empty());
    EXPECT_EQ(CosmeticManager::GetClientIDOfCurrentCosmetic(), "a");
    int events = 0;
    UnlockManager::CosmeticUnlocked.Subscribe([&events](const std::string&) { ++events; });
    // Unlocking an item that is already owned, or an id outside the catalogue, must raise no event
    // and leave the count at 1.
    CosmeticManager::UnlockItemWithClientID("a", true);
    CosmeticManager::UnlockItemWithClientID("", true);
    CosmeticManager::UnlockItemWithClientID("not_a_formation", true);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(CosmeticManager::NumberOfUnlocks(), 1);
    // Skipping b: the next unlock walks past a (unlocked) and b (skipped) to c.
    CosmeticManager::SkipItemWithClientID("b");
    EXPECT_EQ(CosmeticManager::GetNextUnlock(true)->clientID, "c");
    CosmeticManager::SkipItemWithClientID("c");
    CosmeticManager::SkipItemWithClientID("d");
    // All four seen: the skipped ones return to the pool.
    EXPECT_EQ(unlocks.GetSeenCosmetics(), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(unlocks.GetSkippedItems().empty());
    EXPECT_EQ(CosmeticManager::GetNextUnlock(true)->clientID, "b");
    // Cycling wraps over the unlocked ones.
    CosmeticManager::UnlockItemWithClientID("c", false);
    EXPECT_EQ(CosmeticManager::GetNextCosmeticID(), "c");
    CosmeticManager::CycleForwardsThroughCosmetics();
    EXPECT_EQ(CosmeticManager::GetClientIDOfCurrentCosmetic(), "c");
    // With just "a" and "c" unlocked, stepping forwards or backwards from "c" arrives at "a".
    EXPECT_EQ(CosmeticManager::GetNextCosmeticID(), "a");
    EXPECT_EQ(CosmeticManager::GetPreviousCosmeticID(), "a");
    EXPECT_EQ(CosmeticManager::NumberOfCosmetics(), 3);
}

TEST(CosmeticManagerTest, TheNextUnlockOfAnOrderWhoseLastEntryIsSkippedIsThatEntry) {
    BoxSetup setup;
    setup.cosmetics = {"A", "B"};
    eng::KeyValueStore store;
    GameplayKitRun run(store, Document(setup));
    StartCosmetics(setup);
    // "B" is the sole cosmetic still locked, so skipping it must not leave the player without a
    // next unlock.
    CosmeticManager::SkipItemWithClientID("B");
    EXPECT_EQ(CosmeticManager::GetNextUnlock(false)->clientID, "B");
    CosmeticManager::UnlockItemWithClientID("B", false);
    // Once both are unlocked the result is empty, so callers have to check it before reading a
    // clientID.
    EXPECT_FALSE(CosmeticManager::GetNextUnlock(false).has_value());
    // An unlock index outside the order: no next unlock, no crash.
    ZVCore::Zorvel::SetInt("cosmetic_unlock_index", 7);
    EXPECT_FALSE(CosmeticManager::GetNextUnlock(false).has_value());
}

} // namespace
} // namespace ZVGameplay
