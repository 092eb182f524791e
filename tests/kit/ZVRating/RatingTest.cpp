/*
 * Plays app starts against the rating prompt and follows it from the decision to show it to the
 * page it opens. Each StartScreen takes a settings document, records plays and hands the manager
 * an interface with a hand-built popup; TryShowRatingsPopUp then opens that popup or runs the
 * platform's review flow. The key-value store belongs to the test and outlives the screens, so
 * plays and the "shown" flag carry over from one start to the next. Popup steps are timed, so the
 * tests advance the run between a press and its check.
 */
#include "kit/ZVRating/RatePopUp.hpp"
#include "kit/ZVRating/RatingInterface.hpp"
#include "kit/ZVRating/RatingsManager.hpp"
#include "tests/kit/ZVGameplay/GameplayKitRun.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/sdk/StoreReview.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettings/CoreSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/RatingSettings.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ZVRating {
namespace {

using KitRun = ZVGameplay::test::GameplayKitRun;
using Settings = ZVGameplay::test::Settings;

// Makes a new document on each call, so a test can edit its own without touching another's.
std::shared_ptr<Settings> Document(bool native = false) {
    auto document = std::make_shared<Settings>();
    document->ratingsSettings = std::make_shared<ZVGameSettings::GameSettings::RatingsSettings>();
    document->ratingsSettings->enabled = true;
    document->ratingsSettings->native = native;
    // The tests rest on this threshold: one recorded play is too few, two are enough.
    document->ratingsSettings->showAfterXGames = 2;
    document->links = std::make_shared<ZVGameSettings::GameSettings::Links>();
    // The two links differ so that a test can tell which platform's page was opened.
    document->links->appstoreAndroidURL = "https://store.example/android";
    document->links->appstoreIOSURL = "https://store.example/ios";
    return document;
}

// The template holds a factory, not an object: each instance gets its own tree. The popup's
// references are filled in by hand here, as no prefab file does it.
eng::Template RatePopupTemplate() {
    return eng::Template("Popups/RatePopUp", []() -> eng::Object& {
        // FindPopup searches for this name, so the two must stay the same.
        eng::Object& root = eng::Object::Create("RatePopUp");
        RatePopUp& popup = root.AddComponent<RatePopUp>();
        popup.m_title = eng::Object::Create("Title", &root).AddComponent<eng::UIText>();
        popup.m_content = eng::Object::Create("Content", &root).AddComponent<eng::UIText>();
        eng::Object& button = eng::Object::Create("Button", &root);
        popup.m_button = button;
        popup.m_buttonText = eng::Object::Create("Text", &button).AddComponent<eng::UIText>();
        popup.m_lockInputLayer = eng::Object::Create("Lock", &root);
        return root;
    });
}

// The start screen of one app start, after `plays` more plays.
struct StartScreen {
    // The plays are recorded before the manager is initialised, as if they had been made before
    // this visit to the screen. They add to what the store already holds.
    StartScreen(eng::KeyValueStore& store, std::shared_ptr<Settings> document, int plays)
        : run(store, std::move(document)) {
        for (int i = 0; i < plays; ++i)
            run.useStats.RecordANewPlay();
        RatingInterface& ui = eng::Object::Create("RatingInterface").AddComponent<RatingInterface>();
        // Set before the manager receives the interface, so the prefab is there whenever a prompt
        // is due.
        ui.m_prefabRatingPopUp = RatePopupTemplate();
        manager.Initialise(eng::Handle<RatingInterface>(ui));
    }
    // Declared before the manager, so the run is built first and destroyed last; the manager never
    // exists without it.
    KitRun run;
    RatingsManager manager;
};

// Null means that no popup is open, which several tests expect.
RatePopUp* FindPopup() {
    eng::Object* object = eng::Object::Find("RatePopUp");
    return object ? object->GetComponent<RatePopUp>() : nullptr;
}

TEST(RatingTest, ThePromptShowsAtTheFirstVisitAfterTheSecondPlayAndNeverAgain) {
    eng::KeyValueStore store;
    {
        // One play in total, below the threshold of 2.
        StartScreen screen(store, Document(), 1);
        screen.manager.TryShowRatingsPopUp();
        EXPECT_EQ(FindPopup(), nullptr);
    }
    int shown = 0;
    // With one more play per start the totals are 2, 3 and 4. Only the first of these may show the
    // popup, although all of them reach the threshold.
    for (int start = 0; start < 3; ++start) {
        StartScreen screen(store, Document(), 1);
        screen.manager.TryShowRatingsPopUp();
        screen.manager.TryShowRatingsPopUp();
        screen.run.RunFor(0.1);
        if (RatePopUp* popup = FindPopup()) {
            ++shown;
            // Declining uses the prompt up just as rating does: the flag stays set and later
            // starts stay quiet.
            popup->OnNotNowPressed();
            screen.run.RunFor(0.5);
        }
        EXPECT_TRUE(ZVCore::Zorvel::GetBool(RatingsManager::RATING_SHOWN_KEY));
    }
    EXPECT_EQ(shown, 1);
}

TEST(RatingTest, NoPromptWhenDisabledAfterAnUpdateOrWithoutSettings) {
    // Each row breaks one condition while three plays satisfy the threshold, so a missing popup
    // can be put down to that row alone.
    const struct {
        const char* name;
        std::function<void(Settings&)> edit;
        bool updated;
    } cases[] = {
        {"disabled", [](Settings& s) { s.ratingsSettings->enabled = false; }, false},
        {"no rating settings", [](Settings& s) { s.ratingsSettings = nullptr; }, false},
        {"the app was updated", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::KeyValueStore store;
        auto document = Document();
        // The edit comes before the screen is built; a row without one keeps the default document.
        if (c.edit) c.edit(*document);
        StartScreen screen(store, document, 3);
        // An original install version that differs from the running one makes this look like an
        // updated app.
        if (c.updated) ZVCore::Zorvel::SetString(ZVCore::BucketUseStats::ORIGINAL_INSTALL_VERSION, "0.0.1");
        screen.manager.TryShowRatingsPopUp();
        screen.run.RunFor(0.1);
        EXPECT_EQ(FindPopup(), nullptr);
        // A suppressed prompt must not count as shown, or it could not appear once the conditions
        // are met.
        EXPECT_FALSE(ZVCore::Zorvel::GetBool(RatingsManager::RATING_SHOWN_KEY));
    }
}

TEST(RatingTest, TheNativeFlowRequestsThenLaunchesAndAnErrorEndsItQuietly) {
    for (const bool requestFails : {false, true}) {
        SCOPED_TRACE(requestFails ? "request fails" : "completes");
        eng::KeyValueStore store;
        StartScreen screen(store, Document(true), 2);
        // The failure is scripted before the prompt asks for a review, so that request is the one
        // to meet it.
        if (requestFails) eng::sdk::StoreReview::ScriptRequest(eng::sdk::ReviewError::NoNetwork);
        screen.manager.TryShowRatingsPopUp();
        screen.run.RunFor(2.0);
        // The native flow replaces the game's own popup, also when the request fails.
        EXPECT_EQ(FindPopup(), nullptr);
        // The flag is set in both cases, so a failed request uses up the one prompt.
        EXPECT_TRUE(ZVCore::Zorvel::GetBool(RatingsManager::RATING_SHOWN_KEY));
        const auto calls = eng::sdk::StoreReview::Calls();
        const bool launched = std::any_of(calls.begin(), calls.end(), [](const eng::sdk::SdkCall& call) {
            return call.operation == "LaunchDone";
        });
        // The launch follows only a request that succeeded.
        EXPECT_EQ(launched, !requestFails);
    }
}

TEST(RatingTest, LowRatingsLeadToTheFeedbackMailAndHighOnesToTheStorePage) {
    eng::KeyValueStore store;
    {
        StartScreen screen(store, Document(), 2);
        screen.manager.TryShowRatingsPopUp();
        screen.run.RunFor(0.1);
        RatePopUp* popup = FindPopup();
        ASSERT_NE(popup, nullptr);
        // There is nothing to confirm before a star is chosen.
        EXPECT_FALSE(popup->m_button.Get()->ActiveSelf());
        // Three stars: the feedback button after 1.5 s; until then another choice may come.
        popup->OnStarPressed(3);
        // 1.4 s is just short of the delay; the 0.2 s below bring it to 1.6 s and past it.
        screen.run.RunFor(1.4);
        EXPECT_FALSE(popup->Rated());
        screen.run.RunFor(0.2);
        EXPECT_TRUE(popup->Rated());
        EXPECT_TRUE(popup->m_button.Get()->ActiveSelf());
        // Once the rating is settled, further stars are ignored: the 5 leaves the 3 in place.
        popup->OnStarPressed(5);
        EXPECT_EQ(popup->Rating(), 3);
        popup->OnConfirmPressed();
        screen.run.RunFor(0.5);
        EXPECT_EQ(FindPopup(), nullptr);
        ASSERT_EQ(eng::OpenedUrls().size(), 1u);
        const std::string mail = eng::OpenedUrls().front();
        // A match at position 0 means that the address starts with "mailto:".
        EXPECT_EQ(mail.rfind("mailto:", 0), 0u);
        EXPECT_NE(mail.find("?subject="), std::string::npos);
        // Mail links take '+' literally, so spaces in the subject must be percent-encoded, unlike
        // in a form query.
        EXPECT_EQ(mail.find('+'), std::string::npos);
    }
    // A second store, because the first one already carries the flag and would hold the prompt
    // back.
    eng::KeyValueStore other;
    StartScreen screen(other, Document(), 2);
    screen.manager.TryShowRatingsPopUp();
    screen.run.RunFor(0.1);
    RatePopUp* popup = FindPopup();
    ASSERT_NE(popup, nullptr);
    // Two stars, then five within 1.5 s: the rate button, not the feedback one.
    popup->OnStarPressed(2);
    // Only 0.5 s of the 1.5 s have passed, so the two stars are not settled and can still be
    // replaced.
    screen.run.RunFor(0.5);
    popup->OnStarPressed(5);
    // A high rating counts at once, without the delay.
    EXPECT_TRUE(popup->Rated());
    // Runs well past the time the first choice would have settled, to show that it no longer
    // overwrites the five.
    screen.run.RunFor(2.0);
    EXPECT_EQ(popup->Rating(), 5);
    // Offline: the connection popup, nothing opens.
    eng::Device::Edit([](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::None; });
    popup->OnConfirmPressed();
    EXPECT_TRUE(eng::OpenedUrls().empty());
    eng::Device::Edit([](eng::DeviceProfile& profile) {
        profile.reachability = eng::Reachability::LocalNetwork;
        profile.platform = eng::DevicePlatform::Android;
    });
    // The offline attempt did not use up the button: the same popup opens the page once there is a
    // network.
    popup->OnConfirmPressed();
    EXPECT_EQ(eng::OpenedUrls(), (std::vector<std::string>{"https://store.example/android"}));
    // Input stays locked while the player is away, and the popup remains open until the app event
    // below.
    EXPECT_TRUE(popup->m_lockInputLayer.Get()->ActiveSelf());
    // Leaving for the store and coming back closes the popup.
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    screen.run.RunFor(0.5);
    EXPECT_EQ(FindPopup(), nullptr);
}

} // namespace
} // namespace ZVRating
