/*
 * Opens the kit's popups from the game's own templates and works them through their buttons, as a
 * player would. Each test starts a kit run on a key-value store, registers the templates, brings a
 * popup up and clicks buttons found by name. Frames then have to run, since popups need time to
 * show buttons, close and disappear. The results are read from the money balance and from whether
 * the popup's object can still be found.
 */
#include "content/templates/KitTemplates.hpp"
#include "tests/kit/ZVGameplay/GameplayKitRun.hpp"

#include "engine/core/Object.hpp"
#include "engine/scenes/Template.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIRect.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVGameSettings/Gameplay/CosmeticSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameSettings/Gameplay/PrizeBoxSettings.hpp"
#include "kit/ZVGameplay/Cosmetics/CosmeticManager.hpp"
#include "kit/ZVGameplay/Cosmetics/PopUpPrizeBox.hpp"
#include "kit/ZVGameplay/Cosmetics/PrizeManager.hpp"
#include "kit/ZVGameplay/Upgrades/OfflineEarningsPopUp.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "kit/ZVRating/RatePopUp.hpp"
#include "kit/ZVUserInterface/PopUpSettings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using KitRun = ZVGameplay::test::GameplayKitRun;
using ZVGameplay::UpgradeManager;

// Clicks the first active button named `name` under `root`.
bool Click(eng::Object& root, std::string_view name) {
    // Searches the buttons of the whole scene and walks up from each one, keeping those that have
    // `root` among their ancestors or sit on `root` itself.
    for (eng::UIButton* button : eng::Object::FindAllOfType<eng::UIButton>()) {
        eng::Object* at = &button->Owner();
        bool under = false;
        for (eng::Object* up = at; up; up = up->Parent())
            under = under || up == &root;
        // A button that is still hidden is passed over, so the result can be false although the
        // button exists; the offline earnings test relies on this.
        if (under && at->Name() == name && at->ActiveInHierarchy()) {
            button->Click();
            return true;
        }
    }
    return false;
}

TEST(MetaPopupTemplatesTest, TheOfflineEarningsPopupPaysThroughItsCollectButton) {
    // Outlives both runs below and carries the saved state from the first to the second.
    eng::KeyValueStore store;
    auto offline = std::make_shared<UpgradeManager::UpgradeSettings>();
    offline->value = std::make_shared<UpgradeManager::UpgradeSettings::Value>();
    offline->value->initialValue = 5.0f;
    // Milliseconds: the time away must lie between one minute and two hours, and the ten minutes
    // used below do.
    offline->minTimeAway = 60'000;
    offline->maxTimeAway = 7'200'000;
    auto buttons = std::make_shared<UpgradeManager::VideoRewardButtonSettings>();
    buttons->collectButtonDelayTime = 1;
    {
        KitRun run(store, nullptr);
        UpgradeManager::RegisterOfflineEarnings("Offline", offline, buttons, 0);
        UpgradeManager::Configure(false);
        // The pause stands for the player leaving the game; the run then ends with its block,
        // before the next one starts on the same store.
        ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    }
    KitRun run(store, nullptr, KitRun::EPOCH_MS + 600'000);
    // Comes before Configure, which opens the popup straight away: it is found below without a
    // frame having run.
    content::RegisterKitTemplates();
    UpgradeManager::RegisterOfflineEarnings("Offline", offline, buttons, 0);
    UpgradeManager::Configure(false);
    eng::Object* popup = eng::Object::Find("OfflineEarningsPopUp");
    ASSERT_NE(popup, nullptr);
    // The collect button appears after its delay of 1 second, so a click now finds nothing and one
    // after 1.1 seconds works.
    EXPECT_FALSE(Click(*popup, "CollectButton"));
    run.RunFor(1.1);
    ASSERT_TRUE(Click(*popup, "CollectButton"));
    run.RunFor(0.5);
    // 600'000 ms are ten minutes, and ten times the value of 5 gives 50.
    EXPECT_EQ(run.Money(), 50);
    EXPECT_EQ(eng::Object::Find("OfflineEarningsPopUp"), nullptr);
}

TEST(MetaPopupTemplatesTest, ThePrizeBoxChestsAndCloseButtonWork) {
    eng::KeyValueStore store;
    auto document = std::make_shared<ZVGameplay::test::Settings>();
    document->gameplaySettings = std::make_shared<ZVGameplay::test::Settings::GameplaySettings>();
    auto box = std::make_shared<ZVGameplay::test::Settings::PrizeBoxSettings>();
    box->enabled = true;
    // A key for each level, so the three levels below yield three keys.
    box->giveKeyEveryX = 1;
    // The list holds one prize and its last entry repeats, so each opened chest pays 7.
    box->prizeOrder = std::vector<std::int32_t>{7};
    box->repeatLastXPrizeOrder = 1;
    document->gameplaySettings->prizeBoxSettings = box;
    KitRun run(store, document);
    content::RegisterKitTemplates();
    for (const int level : {1, 2, 3})
        ZVGameplay::PrizeManager::TryGiveKey(level);
    ASSERT_TRUE(ZVGameplay::PrizeManager::TryDoUnlockFlow(nullptr));
    eng::Object* popup = eng::Object::Find("PopUpPrizeBox");
    ASSERT_NE(popup, nullptr);
    auto* prizeBox = popup->GetComponent<ZVGameplay::PopUpPrizeBox>();
    // Ends the test on a wrong count, because the loop below indexes the first four cells.
    ASSERT_EQ(prizeBox->Cells().size(), 9u);
    // Tapping the chests' buttons: the fourth tap finds no key left.
    for (int i = 0; i < 4; ++i)
        prizeBox->Cells()[static_cast<std::size_t>(i)].Get()->Owner().GetComponent<eng::UIButton>()->Click();
    EXPECT_EQ(prizeBox->ChestsOpened(), 3);
    run.RunFor(3.0);
    // The nine chests, the keys and the buttons lie apart on the panel.
    std::vector<std::pair<std::string, eng::PixelRect>> parts;
    for (const auto& cell : prizeBox->Cells())
        parts.emplace_back("chest", eng::UIRect::Of(cell.Get()->Owner()).ScreenRect());
    for (eng::UIRect* rect : popup->GetComponentsInChildren<eng::UIRect>(false))
        if (rect->Owner().Name() == "PrizeBoxKey" || rect->Owner().Name() == "CloseButton")
            parts.emplace_back(rect->Owner().Name(), rect->ScreenRect());
    const eng::PixelRect panel = eng::UIRect::Of(*eng::Object::Find("Panel")).ScreenRect();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const eng::PixelRect& a = parts[i].second;
        // All four edges must lie within the panel; touching its border is allowed.
        EXPECT_TRUE(a.x >= panel.x && a.y >= panel.y && a.x + a.width <= panel.x + panel.width &&
                    a.y + a.height <= panel.y + panel.height)
            << parts[i].first << " " << i << " leaves the panel";
        // Stopping at j < i compares each pair once and never a part with itself.
        for (std::size_t j = 0; j < i; ++j) {
            const eng::PixelRect& b = parts[j].second;
            // Two rectangles are apart when one starts at or beyond the other's end on either
            // axis. With a at x 100 and 50 wide, a b starting at x 150 passes, as shared edges do
            // not count as overlap.
            EXPECT_TRUE(a.x >= b.x + b.width || b.x >= a.x + a.width || a.y >= b.y + b.height ||
                        b.y >= a.y + a.height)
                << parts[i].first << " " << i << " overlaps " << parts[j].first << " " << j;
        }
    }
    ASSERT_TRUE(Click(*popup, "CloseButton"));
    run.RunFor(0.5);
    // Three opened chests at 7 each; the fourth tap had no key and paid nothing.
    EXPECT_EQ(run.Money(), 21);
    EXPECT_EQ(eng::Object::Find("PopUpPrizeBox"), nullptr);
}

TEST(MetaPopupTemplatesTest, TheRatingAndSettingsPopupsOpenAndClose) {
    eng::KeyValueStore store;
    KitRun run(store, nullptr);
    content::RegisterKitTemplates();
    auto* rate = ZVCore::PopUpBase::ShowPopup<ZVRating::RatePopUp>(
        eng::Template::FromPath(content::RATE_POPUP_TEMPLATE), nullptr);
    ASSERT_NE(rate, nullptr);
    run.RunFor(0.1);
    EXPECT_EQ(rate->m_stars.size(), 5u);
    ASSERT_TRUE(Click(rate->Owner(), "NotNowButton"));
    run.RunFor(0.5);
    // Looked up by name, because `rate` must not be used once the popup has been destroyed.
    EXPECT_EQ(eng::Object::Find("RatePopUp"), nullptr);
    // This popup is opened through the settings button's own press handler, so the path from
    // button to template is covered too.
    eng::Object::Create("SettingsButton").AddComponent<ZVUserInterface::SettingsButton>().OnPress();
    run.RunFor(0.1);
    eng::Object* settings = eng::Object::Find("PopUpSettings");
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Click(*settings, "CloseButton"));
    run.RunFor(0.5);
    EXPECT_EQ(eng::Object::Find("PopUpSettings"), nullptr);
}

} // namespace
