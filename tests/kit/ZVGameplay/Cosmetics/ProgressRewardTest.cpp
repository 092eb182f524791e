/*
 * Drives the progress reward popup, in which a bar fills towards the next locked cosmetic and the
 * caller receives a Result. A test builds settings with Document, creates a run, calls Start to
 * configure cosmetics and the popup template, then starts the flow and advances simulated time
 * until the popup has finished. Progress is stored per cosmetic id, and reaching 100 either
 * unlocks the item directly or, when a reward ad is required, offers a video and later a no-thanks
 * button. The checks cover both the Result and the saved progress, unlocks and skips.
 */
#include "kit/ZVGameplay/Cosmetics/ProgressReward.hpp"
#include "kit/ZVGameplay/Cosmetics/CosmeticManager.hpp"
#include "tests/kit/ZVGameplay/GameplayKitRun.hpp"

#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVGameSettings/Gameplay/CosmeticSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameSettings/Gameplay/ProgressRewardSettings.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameplay {
namespace {

using test::GameplayKitRun;
using test::Settings;
using Result = ProgressRewardManager::Result;

// Varies the three settings that shape the flow: the points added per flow, the fill time in
// milliseconds, and whether the cosmetic must be earned with a video. No per-level override is
// set, so the level index 0 passed by the tests yields the default increase.
std::shared_ptr<Settings> Document(int increase, std::int64_t fillMs, bool useRewardAd) {
    auto document = std::make_shared<Settings>();
    document->gameplaySettings = std::make_shared<Settings::GameplaySettings>();
    auto reward = std::make_shared<Settings::ProgressRewardSettings>();
    reward->isEnabled = true;
    reward->progressTowardsRewardDefault = increase;
    reward->fillLerpTime = fillMs;
    reward->useRewardAd = useRewardAd;
    reward->adLocation = "progress_reward";
    reward->timeBeforeNoThanksShown = 1000;
    document->gameplaySettings->progressRewardSettings = reward;
    auto cosmetics = std::make_shared<Settings::CosmeticSettings>();
    cosmetics->cosmeticOrder.emplace();
    int order = 0;
    for (const char* id : {"box", "arrow", "wedge"}) {
        auto entry = std::make_shared<Settings::CosmeticSettings::OrderableClientID>();
        entry->clientID = id;
        // Numbering from 0 keeps the list in its written order. "box" is the default and already
        // owned, so "arrow" is the first one to fill.
        entry->order = order++;
        cosmetics->cosmeticOrder->push_back(entry);
    }
    document->gameplaySettings->cosmeticSettings = cosmetics;
    return document;
}

// Must be called after the run has been created and before a flow begins. Without the template
// registered here the popup cannot be created, which the last test relies on.
void Start() {
    std::vector<CosmeticData> catalogue;
    for (const char* id : {"box", "arrow", "wedge"})
        catalogue.push_back(CosmeticData{id, {}, {}, {}});
    CosmeticManager::Configure(catalogue, catalogue.front(), "formations");
    eng::Templates::Register(ProgressRewardManager::POPUP_PATH, []() -> eng::Object& {
        eng::Object& root = eng::Object::Create("PopUpProgressReward");
        PopUpProgressReward& popup = root.AddComponent<PopUpProgressReward>();
        ProgressRewardItem& item = eng::Object::Create("Item", &root).AddComponent<ProgressRewardItem>();
        // The popup is built in full here, with the percent text under the item and both buttons
        // under the root, because the tests read these handles directly.
        item.m_progressDisplayText =
            eng::Object::Create("Percent", &item.Owner()).AddComponent<eng::UIText>();
        popup.m_progressRewardItem = item;
        popup.m_rewardedVideoButton = eng::Object::Create("Video", &root);
        popup.m_noThanksButton = eng::Object::Create("NoThanks", &root);
        return root;
    });
}

PopUpProgressReward* FindPopup() {
    eng::Object* object = eng::Object::Find("PopUpProgressReward");
    return object ? object->GetComponent<PopUpProgressReward>() : nullptr;
}

TEST(ProgressRewardTest, TheBarFillsToItsTargetAndAtOneHundredTheCosmeticIsWon) {
    const struct {
        const char* name;
        float startProgress;
        int increase;
        std::int64_t fillMs;
        Result result;
        float savedAfter;
    } cases[] = {
        {"80 + 30 ends at 100 and unlocks", 80.0f, 30, 1200, Result::AdRewardShown, 100.0f},
        {"a partial fill stays in progress", 10.0f, 25, 1200, Result::RewardInProgress, 35.0f},
        {"a zero fill time jumps to the target", 0.0f, 40, 0, Result::RewardInProgress, 40.0f},
        {"a negative increase never goes below 0", 5.0f, -50, 500, Result::RewardInProgress, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::KeyValueStore store;
        GameplayKitRun run(store, Document(c.increase, c.fillMs, false));
        Start();
        // Saved progress is keyed by id, so this sets where the bar for "arrow" starts.
        ProgressRewardManager::SetNewProgressForClientID("arrow", c.startProgress);
        std::vector<Result> results;
        ProgressRewardManager::TryDoUnlockFlow(0, [&results](Result result) { results.push_back(result); });
        ASSERT_NE(FindPopup(), nullptr);
        // While it shows, another flow does nothing.
        ProgressRewardManager::TryDoUnlockFlow(0, [&results](Result result) { results.push_back(result); });
        // Waits for the fill plus 3 s around it, so a 1200 ms fill gets 0.5 + 1.2 + 2.5 = 4.2 s.
        // The popup must close by itself in that time, as no button is pressed.
        run.RunFor(0.5 + static_cast<double>(c.fillMs) / 1000.0 + 2.5);
        // A single entry shows that the first callback ran once and the callback of the second
        // flow did not run at all.
        EXPECT_EQ(results, std::vector<Result>{c.result});
        EXPECT_FLOAT_EQ(ProgressRewardManager::GetRewardProgressFromClientID("arrow"), c.savedAfter);
        EXPECT_EQ(CosmeticManager::HasUnlockedCosmetic("arrow"), c.result == Result::AdRewardShown);
        EXPECT_EQ(FindPopup(), nullptr);
    }
}

TEST(ProgressRewardTest, ACosmeticAlreadyAtOneHundredIsSkippedAndTheNextFills) {
    eng::KeyValueStore store;
    GameplayKitRun run(store, Document(20, 0, false));
    Start();
    // This state means the bar was filled but the cosmetic was not won, since setting the progress
    // does not unlock anything.
    ProgressRewardManager::SetNewProgressForClientID("arrow", 100.0f);
    // Staying empty would show that the callback did not arrive, which a plain Result could not
    // express.
    std::optional<Result> result;
    ProgressRewardManager::TryDoUnlockFlow(0, [&result](Result r) { result = r; });
    run.RunFor(3.0);
    EXPECT_EQ(result, Result::RewardInProgress);
    EXPECT_TRUE(CosmeticManager::HasSkippedCosmetic("arrow"));
    // Skipping clears the full bar, so "arrow" starts again from 0 when it comes round, and the 20
    // points go to "wedge".
    EXPECT_FLOAT_EQ(ProgressRewardManager::GetRewardProgressFromClientID("arrow"), 0.0f);
    EXPECT_FLOAT_EQ(ProgressRewardManager::GetRewardProgressFromClientID("wedge"), 20.0f);
}

TEST(ProgressRewardTest, WithARewardAdTheVideoWinsItAndNoThanksSkipsIt) {
    for (const bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "video" : "no thanks");
        eng::KeyValueStore store;
        // An increase of 100 with no fill time completes the bar at once, so the popup goes
        // straight to the choice between video and no thanks.
        GameplayKitRun run(store, Document(100, 0, true));
        run.StartAds();
        Start();
        std::vector<Result> results;
        ProgressRewardManager::TryDoUnlockFlow(0, [&results](Result result) { results.push_back(result); });
        run.RunFor(0.7);
        PopUpProgressReward* popup = FindPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->m_rewardedVideoButton.Get()->ActiveSelf());
        EXPECT_FALSE(popup->m_noThanksButton.Get()->ActiveSelf());
        // The no-thanks button is still hidden at 0.7 s and must be visible at 1.8 s, which
        // brackets its delay of 1000 ms.
        run.RunFor(1.1);
        EXPECT_TRUE(popup->m_noThanksButton.Get()->ActiveSelf());
        if (watch)
            popup->OnRewardVideoClicked();
        else
            popup->OnNoThanksPressed();
        // Leaves time for the video to play and for the popup to close before the results are
        // read.
        run.RunFor(4.0);
        EXPECT_EQ(results, std::vector<Result>{watch ? Result::AdRewardShown : Result::RewardRejected});
        EXPECT_EQ(CosmeticManager::HasUnlockedCosmetic("arrow"), watch);
        EXPECT_EQ(CosmeticManager::HasSkippedCosmetic("arrow"), !watch);
        // Winning keeps the bar at 100, while declining marks the cosmetic as skipped and puts its
        // progress back to 0.
        EXPECT_FLOAT_EQ(ProgressRewardManager::GetRewardProgressFromClientID("arrow"), watch ? 100.0f : 0.0f);
    }
}

TEST(ProgressRewardTest, TheCallerHearsPopupNotShownWhenDisabledOrWithoutATemplate) {
    std::vector<Result> results;
    eng::KeyValueStore store;
    auto document = Document(10, 0, false);
    document->gameplaySettings->progressRewardSettings->isEnabled = false;
    GameplayKitRun run(store, document);
    ProgressRewardManager::TryDoUnlockFlow(0, [&results](Result result) { results.push_back(result); });
    // The document is shared with the run, so it can be switched on in place. The second call then
    // gets past the enabled check and stops at the template, because Start was not called.
    document->gameplaySettings->progressRewardSettings->isEnabled = true;
    ProgressRewardManager::TryDoUnlockFlow(0, [&results](Result result) { results.push_back(result); });
    // No time is advanced between the calls and this check, so both callbacks must run before
    // TryDoUnlockFlow returns. A caller waiting on the result would otherwise be stuck.
    EXPECT_EQ(results, (std::vector<Result>{Result::PopupNotShown, Result::PopupNotShown}));
}

} // namespace
} // namespace ZVGameplay
