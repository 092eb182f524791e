/*
 * Plays through simulated app starts and checks when a survey may appear, how its web page behaves
 * and how showing and closing it are counted. One key-value store is shared by several Boot
 * objects, so the boot and showing counters carry on from start to start, while games count only
 * within the boot they were played in. Each Boot brings up the kit with a settings document,
 * announces the settings and records plays; the tests then ask CanShowSurvey or call ShowSurvey
 * and read the counters, the open web views and the live objects.
 */
#include "kit/ZVGameCore/SurveyButton.hpp"
#include "kit/ZVGameCore/SurveyManager.hpp"
#include "tests/kit/ZVGameplay/GameplayKitRun.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/sdk/WebView.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettings/RatingSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ZVGameCore {
namespace {

using KitRun = ZVGameplay::test::GameplayKitRun;
using ZVGameSettings::GameSettings::SurveyGameSettings;
using Keys = ZVCore::BucketGameCore;

std::shared_ptr<ZVGameplay::test::Settings>
Document(std::optional<std::string> url = "https://survey.example/form") {
    auto document = std::make_shared<ZVGameplay::test::Settings>();
    auto survey = std::make_shared<SurveyGameSettings>();
    survey->enabled = true;
    survey->surveyUrl = std::move(url);
    // With these numbers the first showing is due at boot 3 after two games, the second at boot 8
    // (3 + 5) after one game, and there is no third.
    survey->timesToShowSurvey = 2;
    survey->firstShowAfterXBoots = 3;
    survey->firstShowAfterXGames = 2;
    survey->loopShowAfterXBoots = 5;
    survey->loopShowAfterXGames = 1;
    document->surveyGameSettings = survey;
    return document;
}

ZVCore::Umbrella::GameCoreAccess& Core() {
    // Dereferenced without a check, so a Boot or a KitRun has to be alive before this is called.
    return *ZVCore::Umbrella::GameCore();
}

// A start of the app: the settings arrive, then the player plays `games` games.
struct Boot {
    Boot(eng::KeyValueStore& store, std::shared_ptr<ZVGameplay::test::Settings> document, int games)
        : run(store, std::move(document)) {
        // Sent from the body, when the run is already constructed. Without this event the survey
        // stays off, even though the run holds a valid document.
        ZVGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
        for (int i = 0; i < games; ++i)
            run.useStats.RecordANewPlay();
    }
    // Works on the caller's store, which therefore has to outlive the Boot.
    KitRun run;
};

TEST(SurveyTest, TheFirstShowingWaitsForBootsAndGamesAndTheNextForTheLoopCounts) {
    eng::KeyValueStore store;
    for (int boot = 1; boot <= 2; ++boot) {
        // Five games are more than the two required, so only the boot count can hold the survey
        // back here.
        Boot start(store, Document(), 5);
        EXPECT_FALSE(Core().CanShowSurvey()) << "boot " << boot;
    }
    {
        // Boot 3: only once two games were played in it.
        Boot start(store, Document(), 1);
        // The ten games of boots 1 and 2 do not help: this boot has one game of its own and needs
        // two.
        EXPECT_FALSE(Core().CanShowSurvey());
        start.run.useStats.RecordANewPlay();
        EXPECT_TRUE(Core().CanShowSurvey());
        Core().ShowSurvey(false);
        EXPECT_EQ(ZVCore::Zorvel::GetInt(Keys::SURVEY_TIMES_SHOWN), 1);
        // Showing stores the current boot number, and the loop count is measured from it.
        EXPECT_EQ(ZVCore::Zorvel::GetInt(Keys::SURVEY_BOOT_COUNT_LAST_SHOWN), 3);
        EXPECT_FALSE(Core().CanShowSurvey());
    }
    for (int boot = 4; boot <= 7; ++boot) {
        // These boots are one to four after the showing at boot 3, short of the five required,
        // though three games are plenty.
        Boot start(store, Document(), 3);
        EXPECT_FALSE(Core().CanShowSurvey()) << "boot " << boot;
    }
    {
        Boot start(store, Document(), 0);
        // Boot 8 is the fifth after boot 3, so only the one game of the loop count is still
        // lacking.
        EXPECT_FALSE(Core().CanShowSurvey());
        start.run.useStats.RecordANewPlay();
        EXPECT_TRUE(Core().CanShowSurvey());
        Core().ShowSurvey(false);
    }
    // Shown as often as "timesToShowSurvey" allows: never again.
    for (int boot = 9; boot <= 15; ++boot) {
        // From boot 13 on, five boots have passed since the showing at boot 8 and the games
        // suffice, so the limit of two showings is all that says no.
        Boot start(store, Document(), 3);
        EXPECT_FALSE(Core().CanShowSurvey()) << "boot " << boot;
    }
}

TEST(SurveyTest, SettingsThatDoNotAllowItNeverShowIt) {
    const struct {
        const char* name;
        std::function<void(SurveyGameSettings&)> edit;
    } cases[] = {
        {"times to show 0", [](SurveyGameSettings& s) { s.timesToShowSurvey = 0; }},
        {"disabled", [](SurveyGameSettings& s) { s.enabled = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::KeyValueStore store;
        for (int boot = 1; boot <= 4; ++boot) {
            auto document = Document();
            // The edit has to come before the Boot, which announces the document as soon as it is
            // built.
            c.edit(*document->surveyGameSettings);
            // Boots 3 and 4 with three games would meet both first-show counts, so the edited
            // setting alone decides.
            Boot start(store, document, 3);
            EXPECT_FALSE(Core().CanShowSurvey());
        }
    }
    // Before the first settings document there is no survey.
    eng::KeyValueStore store;
    for (int boot = 1; boot <= 4; ++boot) {
        // A bare KitRun is used because Boot would send the settings event. The document is there
        // and boots and games suffice, but nothing has announced it.
        KitRun run(store, Document());
        run.useStats.RecordANewPlay();
        run.useStats.RecordANewPlay();
        EXPECT_FALSE(Core().CanShowSurvey());
    }
}

TEST(SurveyTest, TheSurveyPageGetsItsCloseButtonAndEitherCloseCountsOnce) {
    for (const bool useDoneButton : {false, true}) {
        SCOPED_TRACE(useDoneButton ? "done button" : "injected close button");
        eng::KeyValueStore store;
        Boot start(store, Document(), 0);
        // Opens at boot 1 with no games: ShowSurvey does not apply the boot and game counts that
        // CanShowSurvey checks.
        Core().ShowSurvey(false);
        ASSERT_EQ(eng::sdk::WebView::OpenViews().size(), 1u);
        // Keeping a shared pointer lets the view be questioned after it has left the list of open
        // views.
        const std::shared_ptr<eng::sdk::WebView> view = eng::sdk::WebView::OpenViews().front();
        EXPECT_NE(eng::Object::Find(SurveyManager::OBJECT_NAME), nullptr);
        EXPECT_EQ(view->Url(), "https://survey.example/form");
        EXPECT_TRUE(view->IsShown());
        EXPECT_TRUE(view->Toolbar().shown);
        EXPECT_EQ(view->Toolbar().doneButtonText, "Exit");
        EXPECT_FLOAT_EQ(view->Toolbar().tint[1], 0.79607844f);
        EXPECT_EQ(view->Frame().width, eng::Device::Profile().screenWidth);
        // A second survey while one is open does nothing.
        Core().ShowSurvey(false);
        EXPECT_EQ(ZVCore::Zorvel::GetInt(Keys::SURVEY_TIMES_SHOWN), 1);
        // The close control is looked for only after the page has had time to load.
        start.run.RunFor(0.5);
        ASSERT_TRUE(view->PageLoaded());
        EXPECT_EQ(view->Controls(), (std::vector<std::string>{SurveyManager::CLOSE_MESSAGE_PATH}));
        if (useDoneButton) {
            view->PressDoneButton();
            // A second press on the closed page must not raise the closed count, which is expected
            // to be 1 below.
            view->PressDoneButton();
        } else {
            EXPECT_TRUE(view->PressControl(SurveyManager::CLOSE_MESSAGE_PATH));
            EXPECT_FALSE(view->PressControl("somewhere_else"));
            start.run.RunFor(0.1);
        }
        start.run.RunFor(0.1);
        EXPECT_FALSE(view->IsOpen());
        EXPECT_TRUE(eng::sdk::WebView::OpenViews().empty());
        EXPECT_EQ(eng::Object::Find(SurveyManager::OBJECT_NAME), nullptr);
        EXPECT_EQ(ZVCore::Zorvel::GetInt(Keys::SURVEY_TIMES_CLOSED), 1);
    }
}

TEST(SurveyTest, OnlyHttpPagesOpenAndAFailedPageCanStillBeClosed) {
    // The last address starts with the letters "http" but has another scheme, so comparing only
    // those four letters would let it through.
    for (const char* url : {"", "javascript:alert(1)", "file:///etc/passwd", "intent://x", "httpx://a"}) {
        SCOPED_TRACE(url);
        eng::KeyValueStore store;
        Boot start(store, Document(std::string(url)), 0);
        Core().ShowSurvey(false);
        start.run.RunFor(0.5);
        EXPECT_TRUE(eng::sdk::WebView::OpenViews().empty());
        EXPECT_EQ(eng::Object::Find(SurveyManager::OBJECT_NAME), nullptr);
        // Counted as shown, as an empty URL is.
        EXPECT_EQ(ZVCore::Zorvel::GetInt(Keys::SURVEY_TIMES_SHOWN), 1);
    }
    eng::KeyValueStore store;
    Boot start(store, Document(), 0);
    eng::sdk::WebViewLoadScript failure;
    failure.fails = true;
    // Scripted before ShowSurvey, because the load starts there.
    eng::sdk::WebView::ScriptLoad(failure);
    Core().ShowSurvey(false);
    start.run.RunFor(0.5);
    ASSERT_EQ(eng::sdk::WebView::OpenViews().size(), 1u);
    const auto view = eng::sdk::WebView::OpenViews().front();
    EXPECT_FALSE(view->PageLoaded());
    EXPECT_TRUE(view->Controls().empty());
    // A failed page has no injected close control, so the toolbar button is the way out. It closes
    // the view within the press, with no frame run in between.
    view->PressDoneButton();
    EXPECT_TRUE(eng::sdk::WebView::OpenViews().empty());
}

TEST(SurveyTest, TheSurveyButtonShowsOnlyWhenAllowedAndOfflineShowsTheConnectionPopup) {
    eng::KeyValueStore store;
    // Each temporary Boot ends with its loop pass, which raises the stored boot count to 2. The
    // next one is boot 3 with two games, just enough for a survey.
    for (int boot = 1; boot <= 2; ++boot)
        Boot start(store, Document(), 0);
    Boot start(store, Document(), 2);
    eng::Object& hidden = eng::Object::Create("SurveyButton");
    hidden.AddComponent<SurveyButton>();
    start.run.RunFor(0.1);
    // The component leaves its object active because a survey is allowed at this point.
    EXPECT_TRUE(hidden.ActiveSelf());
    eng::Device::Edit([](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::None; });
    hidden.GetComponent<SurveyButton>()->ButtonGiveFeedbackPressed();
    EXPECT_TRUE(eng::sdk::WebView::OpenViews().empty());
    EXPECT_NE(eng::Object::Find("PopUpInfo"), nullptr);
    eng::Device::Edit(
        [](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::LocalNetwork; });
    // The refused press used nothing up: the same button opens the survey once there is a
    // connection, and a local network counts as one.
    hidden.GetComponent<SurveyButton>()->ButtonGiveFeedbackPressed();
    EXPECT_EQ(eng::sdk::WebView::OpenViews().size(), 1u);
}

} // namespace
} // namespace ZVGameCore
