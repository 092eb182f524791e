// The creative player on screen: its stages' buttons pressed where they are drawn, their count-downs,
// the duration limit, the audio toggle, the call-to-action and the page scripts, over creatives whose
// files the web-resource cache fetched from a local server.
#include "kit/ZVXPromo/UI/XPromoButtons.hpp"
#include "kit/ZVXPromo/UI/XPromoHTMLState.hpp"
#include "kit/ZVXPromo/UI/XPromoMediaState.hpp"
#include "kit/ZVXPromo/UI/XPromoStateMachine.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/render/Image.hpp"
#include "engine/sdk/VideoPlayer.hpp"
#include "engine/sdk/WebView.hpp"
#include "engine/storage/Files.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVAnalytics/Analytics/AnalyticsManager.hpp"
#include "kit/ZVAnalytics/Analytics/DebugProvider.hpp"
#include "kit/ZVAttribution/AttributionManager.hpp"
#include "kit/ZVAttribution/CrossPromoAttributionInfo.hpp"
#include "kit/ZVCore/Device/TouchCounterRecorder.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/UI/PauseTimeScale.hpp"
#include "kit/ZVGameSettings/GameSettings/AnalyticsSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/CrossPromotionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVServer/Requests/XPromoObjects.hpp"
#include "kit/ZVXPromo/XPromoAd.hpp"
#include "tests/kit/ZVXPromo/XPromoTestSupport.hpp"
#include "tests/support/TestHttpServer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ZVXPromo::test {
namespace {

using eng::test::TestHttpReply;
using UI::InfoButtonController;
using ZVServer::Requests::XPromoCreative;

// Runs a creative player against a local HTTP server and an engine on virtual time, and checks
// what a person on the screen would cause. A test hands stage specs to Show, which builds the
// creative and its campaign, waits until the files are cached and starts the player. The test then
// taps, advances frames or sends pause events, and reads back the stage index, the scene objects,
// the opened links and the outcome counters. The server, the core and the cache must be up before
// Show. The player's callbacks write into the fixture, so the player must be gone before the
// fixture is.
struct StageSpec {
    std::string file;
    std::string type;
    // Timer key and length in milliseconds: a skip of 5000 shows "5" at first and reveals its
    // button after five seconds. With no entry for a key, the stage has no such count-down, and
    // the counter's getter gives null.
    std::vector<std::pair<std::string, int>> timers;
};

// What the player told its caller.
struct Outcomes {
    int failed = 0;
    // Stays 0 when the skip button ends the last stage: that run is reported as finished, which
    // the first test checks.
    int skipped = 0;
    int finished = 0;
    int clicked = 0;
};

class XPromoPlayerTest : public XPromoTest {
protected:
    void SetUp() override {
        m_server = eng::test::TestHttpServer::StartPlain();
        // A fatal failure in SetUp makes GoogleTest leave out the test body but still run
        // TearDown, so the pointers reset there may be empty.
        ASSERT_NE(m_server, nullptr);
        // Show reaches the cache through Umbrella::Core(), so the facade is given the address of
        // m_web here. StartCore also sets the data folder and creates the engine, so both exist
        // before the cache is initialised.
        StartCore(&m_web);
        m_web.Initialise();
        // Stages name their files without a path; the cache joins the name to this base, so
        // still.png is requested as /cdn/still.png. A new file in a spec needs a reply registered
        // below, or the wait in Show runs out.
        m_web.SetContentHostURL(m_server->Url("/cdn"));
        m_server->Reply("GET", "/cdn/still.png", TestHttpReply::Text(PngBytes()));
        m_server->Reply("GET", "/cdn/other.png", TestHttpReply::Text(PngBytes()));
        m_server->Reply("GET", "/cdn/loop.mp4", TestHttpReply::Text("DVKVIDEO 4"));
        m_server->Reply("GET", "/cdn/page.html", TestHttpReply::Text("<html>page</html>"));
    }
    void TearDown() override {
        // The player goes first, while the engine that holds its scene objects still exists;
        // StopCore destroys that engine.
        m_driver.reset();
        StopCore();
        m_server.reset();
    }

    // A creative of these stages with one campaign, its files cached, shown at once.
    UI::DisplayDriverManager&
    Show(const std::vector<StageSpec>& stages, const std::string& clickUrl = "https://store.example/app",
         std::shared_ptr<ZVAttribution::CrossPromoAttributionInfo> attribution = nullptr) {
        auto creative = std::make_shared<XPromoCreative>();
        creative->objectID = "cr1";
        creative->name = "promo-one";
        creative->adType = "int";
        creative->stages.emplace();
        for (const StageSpec& spec : stages) {
            auto stage = std::make_shared<XPromoCreative::Stage>();
            stage->url = spec.file;
            stage->assetType = spec.type;
            // The list is created even for a spec without timers, so such a stage carries an empty
            // list and not an absent one.
            stage->timers.emplace();
            for (const auto& [key, value] : spec.timers) {
                auto timer = std::make_shared<XPromoCreative::Timer>();
                timer->key = key;
                timer->value = value;
                stage->timers->push_back(timer);
            }
            creative->stages->push_back(stage);
            // This only starts the fetch. The files arrive while RunUntil below runs frames, so
            // the player must not be created before that wait.
            ZVCore::Umbrella::Core()->CacheResource(spec.file, "promo-one", nullptr);
        }
        auto campaign = std::make_shared<XPromoCampaign>();
        campaign->creativeID = "cr1";
        campaign->campaignID = "k1";
        campaign->type = "testing";
        campaign->clickUrl = clickUrl;
        m_ad = std::make_shared<XPromoAd>(creative, std::vector<std::shared_ptr<XPromoCampaign>>{campaign});
        // RunUntil checks the condition before its first frame, so files that are already cached
        // cost no virtual time; otherwise it gives up after five real seconds. The check is an
        // EXPECT because GoogleTest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(RunUntil([&] {
            return std::all_of(stages.begin(), stages.end(), [](const StageSpec& spec) {
                return ZVCore::Umbrella::Core()->IsResourceCached(spec.file);
            });
        }));
        // On a second Show in one test, this assignment destroys the earlier player before the new
        // one is initialised, so two players are never on screen together. References and raw
        // pointers taken from the earlier player end here.
        m_driver = std::make_unique<UI::DisplayDriverManager>();
        m_driver->InitializeCrossPromo(m_ad, nullptr);
        XPromoAdInfo info;
        info.ad = m_ad;
        // Comes out again as app_ad_unique_id in the ad_touches events, while the creative's
        // objectID comes out as app_ad_id.
        info.adUnitId = "unit-1";
        m_driver->DisplayCrossPromo(
            info, std::move(attribution), [this] { ++m_outcomes.failed; }, [this] { ++m_outcomes.skipped; },
            [this] { ++m_outcomes.finished; }, [this] { ++m_outcomes.clicked; });
        return *m_driver;
    }

    // Borrowed pointer to the stage now showing, or null without a driver or state machine. Ask
    // again after a tap or a wait that may end the stage; to look at a stage after it has ended,
    // hold a shared pointer to it.
    UI::XPromoState* Current() const {
        return m_driver && m_driver->StateMachine() ? m_driver->StateMachine()->CurrentState() : nullptr;
    }
    UI::XPromoMediaState* Media() const { return dynamic_cast<UI::XPromoMediaState*>(Current()); }
    // Counts from 1, so the first stage is 1 and a move to the next gives 2. Unlike Current, it
    // has no null check and needs a player that has been shown.
    std::int32_t StageIndex() const { return m_driver->StateMachine()->StateIndex(); }

    // A tap in the middle of where the object is drawn.
    void Tap(glm::vec2 point) {
        // Press and release are both queued before a single frame handles them. That frame moves
        // virtual time by 0.02 seconds, which adds to the running count-downs, so tests near a
        // limit must count their taps.
        eng::Input::Get().InjectPointerDown(0, point);
        eng::Input::Get().InjectPointerUp(0, point);
        m_engine->RunFrame(0.02);
    }
    static glm::vec2 CentreOf(eng::Object& object) {
        // The rectangle can be read while the object is still hidden. The first test relies on
        // this: it takes the skip button's centre before the button appears and presses that same
        // point later.
        const eng::PixelRect rect = eng::UIRect::Of(object).ScreenRect();
        return {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f};
    }
    // The count-down's button, where the player presses.
    static eng::Object& ButtonOf(UI::BaseTimerCount& counter) { return *counter.m_button.Get(); }

    std::unique_ptr<eng::test::TestHttpServer> m_server;
    ZVCore::WebResourcesManager m_web;
    XPromoAdPtr m_ad;
    std::unique_ptr<UI::DisplayDriverManager> m_driver;
    // Counts go on adding up across Show calls. A test that shows more than one creative must
    // clear them or compare with an earlier copy.
    Outcomes m_outcomes;
};

TEST_F(XPromoPlayerTest, SkipShowsOnlyAfterItsCountDownAndEndsTheStageOnce) {
    Show({{"still.png", "png", {{"skip", 5000}}}, {"other.png", "png", {{"skip", 3000}}}});
    ASSERT_NE(Media(), nullptr);
    UI::BaseTimerCount* skip = Media()->SkipCounter();
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(Media()->CloseCounter(), nullptr);
    eng::Object& button = ButtonOf(*skip);
    // The stage holds the game's time, the count-down runs on real frames all the same.
    EXPECT_EQ(ZVCore::PauseTimeScale::PauseCount(), 1);
    const eng::Object* text = skip->m_timerText.Get();
    m_engine->RunFor(0.5, 0.05);
    EXPECT_EQ(text->GetComponent<eng::UIText>()->Text(), "5");
    EXPECT_FALSE(button.ActiveInHierarchy());
    // A press where the button will be does nothing yet.
    const glm::vec2 where = CentreOf(button);
    Tap(where);
    EXPECT_EQ(StageIndex(), 1);
    // 0.5 seconds, one tap of 0.02 and these 4.28 make 4.80 of the 5 seconds. The remaining 0.2
    // still reads "1", so the text rounds up, and the button stays hidden. The next 0.3 seconds
    // bring the total to 5.10 and reveal it.
    m_engine->RunFor(4.28, 0.02);
    EXPECT_EQ(text->GetComponent<eng::UIText>()->Text(), "1");
    EXPECT_FALSE(button.ActiveInHierarchy());
    m_engine->RunFor(0.3, 0.02);
    EXPECT_TRUE(button.ActiveInHierarchy());
    EXPECT_FALSE(text->ActiveInHierarchy());

    Tap(where);
    EXPECT_EQ(StageIndex(), 2);
    // The second stage's own skip is still counting: the same spot ends nothing more.
    Tap(where);
    EXPECT_EQ(StageIndex(), 2);
    ASSERT_NE(Media(), nullptr);
    EXPECT_FALSE(ButtonOf(*Media()->SkipCounter()).ActiveInHierarchy());
    // The second stage began with the tap that ended the first, so this passes its 3 second
    // count-down. The next tap reuses the first stage's point, which works because both skip
    // buttons are drawn in the same place.
    m_engine->RunFor(3.1, 0.02);
    Tap(where);
    EXPECT_EQ(m_outcomes.finished, 1);
    EXPECT_EQ(m_outcomes.skipped, 0);
    // One more frame lets the ended stage's objects leave the scene before they are looked up.
    m_engine->RunFrame(0.02);
    EXPECT_EQ(eng::Object::Find("Image State GB"), nullptr);
    EXPECT_EQ(ZVCore::PauseTimeScale::PauseCount(), 0);
}

TEST_F(XPromoPlayerTest, CloseEndsTheAdOnceAndALaterCreativesCloseMissesIt) {
    Show({{"still.png", "png", {{"close", 1000}}}, {"other.png", "png", {}}, {"loop.mp4", "mp4", {}}});
    eng::Object& close = ButtonOf(*Media()->CloseCounter());
    m_engine->RunFor(1.1, 0.02);
    ASSERT_TRUE(close.ActiveInHierarchy());
    const glm::vec2 where = CentreOf(close);
    // Shares ownership of the stage, so IsRunning can still be asked at the end of the test, after
    // the second Show has destroyed the player it belonged to.
    const std::shared_ptr<UI::XPromoState> ended =
        m_driver->StateMachine()->CurrentState()->shared_from_this();
    Tap(where);
    // The second press lands where the close button was. It must neither report a second finish
    // nor move on to the next stage.
    Tap(where);
    EXPECT_EQ(m_outcomes.finished, 1);
    EXPECT_EQ(StageIndex(), 1);
    // The creative has three stages, yet the driver holds just two states when the close ends the
    // ad in the first.
    EXPECT_TRUE(m_driver->States().size() == 2u);

    // The next creative's close button reaches only its own stage.
    const Outcomes first = m_outcomes;
    Show({{"other.png", "png", {{"close", 1000}}}});
    m_engine->RunFor(1.1, 0.02);
    Tap(CentreOf(ButtonOf(*Media()->CloseCounter())));
    EXPECT_EQ(m_outcomes.finished, first.finished + 1);
    EXPECT_FALSE(ended->IsRunning());
}

TEST_F(XPromoPlayerTest, TheCallToActionOpensOnlyWebOrStoreLinksAndCountsEachPress) {
    struct Case {
        const char* clickUrl;
        std::vector<std::string> opened;
        int clicks;
    };
    const Case cases[] = {
        {"https://store.example/app", {"https://store.example/app"}, 1},
        {"market://details?id=g2", {"market://details?id=g2"}, 1},
        {"javascript:alert(1)", {}, 0},
        {"file:///etc/passwd", {}, 0},
        // The same as the stage's file: no link of its own.
        {"still.png", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clickUrl);
        m_outcomes = {};
        // The list of opened links grows through the whole loop, so only the part added by this
        // case is compared. In the second case the list already holds the https link: before is 1,
        // and the compared tail is the market link alone.
        const std::size_t before = eng::OpenedUrls().size();
        Show({{"still.png", "png", {{"close", 1000}}}}, c.clickUrl);
        ASSERT_NE(Media()->CallToAction(), nullptr);
        Tap(CentreOf(*Media()->CallToAction()));
        const std::vector<std::string> opened = eng::OpenedUrls();
        EXPECT_EQ(
            std::vector<std::string>(opened.begin() + static_cast<std::ptrdiff_t>(before), opened.end()),
            c.opened);
        EXPECT_EQ(m_outcomes.clicked, c.clicks);
        // The stage goes on.
        EXPECT_TRUE(Current()->IsRunning());
        EXPECT_EQ(m_outcomes.finished, 0);
    }
}

TEST_F(XPromoPlayerTest, AnAttributedClickThatFailsStillOpensTheStoreOnceAndReturns) {
    // No attribution provider: every attribution click fails.
    ZVAttribution::AttributionManager attribution;
    // With this manager in place the click takes the attribution route and fails there, which
    // makes the player fall back to the campaign's own clickUrl. The comparison below with a
    // one-element list shows that the link is not opened twice.
    ZVCore::Umbrella::InitialiseAttributionUmbrella(&attribution);
    auto info = std::make_shared<ZVAttribution::CrossPromoAttributionInfo>();
    info->AppId = "g2";
    info->Campaign = "k1";
    Show({{"still.png", "png", {}}}, "https://store.example/app", info);
    Tap(CentreOf(*Media()->CallToAction()));
    EXPECT_EQ(eng::OpenedUrls(), std::vector<std::string>{"https://store.example/app"});
    EXPECT_EQ(m_outcomes.clicked, 1);
    EXPECT_TRUE(Current()->UrlOpened());
    EXPECT_EQ(Current()->StoreView(), nullptr);
    // Back in the app: the stage goes on, ready for the next click.
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(false);
    EXPECT_FALSE(Current()->UrlOpened());
    EXPECT_TRUE(Current()->IsRunning());
}

TEST_F(XPromoPlayerTest, AdTouchesCarryEachStagesIndexAndEachClickThroughsPartition) {
    // Analytics that keep what they are given.
    SettingsSource source;
    source.document = std::make_shared<ZVGameSettings::GameSettings::GameSettings>();
    source.document->firehoseSettings = std::make_shared<ZVGameSettings::GameSettings::FirehoseSettings>();
    source.document->firehoseSettings->enabled = true;
    source.document->firehoseSettings->countToSend = 1000;
    ZVGameSettings::GameSettingsManager settings;
    settings.Initialise(&source);
    ZVCore::Umbrella::InitialiseGameSettingsUmbrella(&settings);
    ZVAnalytics::Analytics::AnalyticsManager analytics;
    analytics.Initialize();
    ZVCore::Umbrella::InitialiseAnalyticsUmbrella(&analytics);
    ASSERT_NE(analytics.GetDebugProvider(), nullptr);

    Show({{"still.png", "png", {{"duration", 2000}}}, {"other.png", "png", {{"close", 1000}}}});
    Tap({0.0f, 1919.0f});
    Tap(CentreOf(*Media()->CallToAction()));
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(false);
    Tap(CentreOf(*Media()->CallToAction()));
    // No return to the app is sent after the second click, yet the 2 second duration still runs
    // out and the second stage starts. On an image stage a click alone does not hold the limit.
    m_engine->RunFor(2.1, 0.05);
    ASSERT_EQ(StageIndex(), 2);
    Tap(CentreOf(*Media()->CallToAction()));
    m_engine->RunFor(1.1, 0.05);
    Tap(CentreOf(ButtonOf(*Media()->CloseCounter())));
    ASSERT_EQ(m_outcomes.finished, 1);

    struct Touches {
        std::int32_t stage;
        std::int32_t partition;
        bool hasData;
        // The comparison of the two vectors below needs an equality operator on the element type.
        bool operator==(const Touches&) const = default;
    };
    std::vector<Touches> touches;
    std::string firstData;
    for (const ZVCore::Hashtable& event : analytics.GetDebugProvider()->GetEventList()) {
        // The provider keeps other events too, so those are passed over before any field is
        // checked.
        if (event.GetString("event_info_type") != "ad_touches") continue;
        EXPECT_EQ(event.GetString("app_ad_id"), "cr1");
        EXPECT_EQ(event.GetString("app_ad_unique_id"), "unit-1");
        if (firstData.empty()) firstData = event.GetString("app_ad_data");
        touches.push_back({event.GetInt("app_ad_stage_index"), event.GetInt("app_ad_partition_index"),
                           !event.GetString("app_ad_data").empty()});
    }
    // Two click-throughs and the duration's end in the first stage; one click-through and the close in
    // the second, whose partitions start again at 0.
    EXPECT_EQ(touches,
              (std::vector<Touches>{{1, 0, true}, {1, 1, true}, {1, 2, true}, {2, 0, true}, {2, 1, true}}));
    // The first part of the first stage: one press, in the top-left cell.
    EXPECT_EQ(firstData.size(), 68u);
    EXPECT_EQ(firstData.substr(0, 2), "AQ");
}

TEST_F(XPromoPlayerTest, TheAudioButtonMutesAndUnmutesTheVideo) {
    Show({{"loop.mp4", "mp4", {}}});
    auto* video = dynamic_cast<UI::XPromoVideoState*>(Current());
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->Player(), nullptr);
    UI::AdAudioController* audio = video->AudioController();
    ASSERT_NE(audio, nullptr);
    m_engine->RunFrame(0.02);
    const glm::vec2 where = CentreOf(audio->Owner());
    Tap(where);
    EXPECT_TRUE(video->Player()->IsMuted());
    EXPECT_FALSE(audio->IsAudioEnabled());
    // ActiveSelf reads each icon's own flag. Exactly one of the two must be on, matching the
    // player's mute state.
    EXPECT_FALSE(audio->m_AudioOnGB.Get()->ActiveSelf());
    EXPECT_TRUE(audio->m_AudioOffGB.Get()->ActiveSelf());
    Tap(where);
    EXPECT_FALSE(video->Player()->IsMuted());
    EXPECT_TRUE(audio->m_AudioOnGB.Get()->ActiveSelf());
    // The counters never go down, so a sum of 0 proves that both are 0: presses on the audio
    // button do not fall through to the call-to-action.
    EXPECT_EQ(m_outcomes.clicked + m_outcomes.finished, 0);
}

TEST_F(XPromoPlayerTest, TheDurationLimitEndsItsStageWhileThePlayerIsAway) {
    Show({{"still.png", "png", {{"duration", 2000}}}, {"loop.mp4", "mp4", {{"duration", 1500}}}});
    ASSERT_NE(Current()->GetDurationTimer(), nullptr);
    // Away from the app the limit waits.
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    // Three seconds would be well past the 2 second limit if time spent away counted. The 2.1
    // seconds after the return are what end the stage.
    m_engine->RunFor(3.0, 0.05);
    EXPECT_EQ(StageIndex(), 1);
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(false);
    m_engine->RunFor(2.1, 0.05);
    EXPECT_EQ(StageIndex(), 2);
    EXPECT_EQ(m_outcomes.finished, 0);
    // The second stage has already used what was left of the previous run, about 0.1 seconds, so
    // this takes it to about 1.7, past its limit of 1.5.
    m_engine->RunFor(1.6, 0.05);
    EXPECT_EQ(m_outcomes.finished, 1);
    m_engine->RunFor(3.0, 0.05);
    EXPECT_EQ(m_outcomes.finished, 1);
    EXPECT_EQ(eng::Object::Find("DurationCounter"), nullptr);
}

TEST_F(XPromoPlayerTest, ADestroyedPlayerLeavesNothingOnScreenAndNeverCallsBack) {
    Show({{"still.png", "png", {{"skip", 1000}, {"close", 1000}, {"duration", 2000}}},
          {"loop.mp4", "mp4", {}}});
    // Past the skip and close count-downs of 1 second but short of the 2 second duration, so both
    // buttons are live and the stage is still the first. Their centres must be read before the
    // reset, which destroys the buttons.
    m_engine->RunFor(1.1, 0.02);
    const glm::vec2 skip = CentreOf(ButtonOf(*Media()->SkipCounter()));
    const glm::vec2 close = CentreOf(ButtonOf(*Media()->CloseCounter()));
    m_driver.reset();
    Tap(skip);
    Tap(close);
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(false);
    // Longer than what remained of the duration limit, so a timer that outlived the player would
    // report a finish here.
    m_engine->RunFor(3.0, 0.05);
    EXPECT_EQ(m_outcomes.failed + m_outcomes.finished + m_outcomes.clicked, 0);
    EXPECT_EQ(eng::Object::Find("Image State GB"), nullptr);
    EXPECT_EQ(eng::Object::Find("DurationCounter"), nullptr);
    EXPECT_EQ(ZVCore::PauseTimeScale::PauseCount(), 0);

    // A page stage dropped mid-load: its view closes and nothing reports.
    Show({{"page.html", "html5", {{"close", 1000}}}});
    // Holding the view keeps it readable after the player is destroyed, so the test can see that
    // it was closed.
    const std::shared_ptr<eng::sdk::WebView> view = dynamic_cast<UI::XPromoHTMLState*>(Current())->View();
    ASSERT_NE(view, nullptr);
    m_driver.reset();
    EXPECT_FALSE(view->IsOpen());
    // Runs one second past the page's load limit. A load timeout still pending after the reset
    // would show up as a failed outcome.
    m_engine->RunFor(UI::XPromoHTMLState::LOAD_LIMIT_SECONDS + 1.0, 0.5);
    EXPECT_EQ(m_outcomes.failed + m_outcomes.finished + m_outcomes.clicked, 0);
}

TEST_F(XPromoPlayerTest, APageGetsItsScriptsAndButtonsAndComesBackAfterAClickThrough) {
    Show({{"page.html", "html5", {{"close", 3000}, {"skip", 1500}, {"duration", 9000}}},
          {"still.png", "png", {}}});
    auto* page = dynamic_cast<UI::XPromoHTMLState*>(Current());
    ASSERT_NE(page, nullptr);
    const std::shared_ptr<eng::sdk::WebView> view = page->View();
    ASSERT_TRUE(RunUntil([&] { return view->PageLoaded(); }));
    // The page may use its creative's other cached files.
    EXPECT_TRUE(view->RequestFromPage("file://" + *ZVCore::Umbrella::Core()->GetCachedResource("still.png")));
    // The start-up scripts are not expected at the moment the page has loaded; two frames pass
    // before they are checked.
    m_engine->RunFrames(2, 0.02);
    ASSERT_EQ(view->Scripts().size(), 2u);
    std::vector<std::string> evaluated;
    for (const eng::sdk::SdkCall& call : view->Calls())
        if (call.operation == "EvaluateJavaScript") evaluated.push_back(call.arguments.at(0));
    // Times reach the page in whole seconds with the fraction dropped: the close of 3000 gives 3
    // and the skip of 1500 gives 1. The size is that of the 1080 x 1920 screen. These ten calls
    // must come first and in this order; the two scripts looked up after them may stand anywhere.
    const std::vector<std::string> init = {
        "setTimeInitial(3);",     "setCloseTimeRemaining(3);", "startCloseTimer();", "initCloseTimer();",
        "setSkipTimeInitial(1);", "setSkipTimeRemaining(1);",  "startSkipTimer();",  "initSkipTimer();",
        "initInfoButton();",      "setSize(1080,1920);"};
    ASSERT_GE(evaluated.size(), init.size());
    EXPECT_EQ(std::vector<std::string>(evaluated.begin(), evaluated.begin() + init.size()), init);
    EXPECT_NE(std::find(evaluated.begin(), evaluated.end(), "window.app.type = 'dravolk';"), evaluated.end());
    EXPECT_NE(std::find(evaluated.begin(), evaluated.end(), "window.mraidbridge.fireReadyEvent();"),
              evaluated.end());
    // The page draws its own call-to-action: the kit's is not added.
    const std::vector<std::string> controls = view->Controls();
    EXPECT_EQ(controls, (std::vector<std::string>{"close_ad", "skip_ad", "open_info"}));

    // A click-through stops the page's count-downs until the player is back.
    view->SendPageMessage("webview", "cta_clicked");
    m_engine->RunFrames(2, 0.02);
    EXPECT_EQ(m_outcomes.clicked, 1);
    EXPECT_EQ(eng::OpenedUrls(), std::vector<std::string>{"https://store.example/app"});
    ASSERT_NE(page->GetDurationTimer(), nullptr);
    EXPECT_FALSE(page->GetDurationTimer()->IsCounting());
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(false);
    EXPECT_TRUE(page->GetDurationTimer()->IsCounting());
    std::vector<std::string> resumed;
    for (const eng::sdk::SdkCall& call : view->Calls())
        if (call.operation == "EvaluateJavaScript") resumed.push_back(call.arguments.at(0));
    // On return the page's count-downs are started again without new initial or remaining times,
    // and skip comes before close, the reverse of the start-up order. Going back two from the end
    // is valid because at least ten scripts were found earlier.
    EXPECT_EQ(std::vector<std::string>(resumed.end() - 2, resumed.end()),
              (std::vector<std::string>{"startSkipTimer();", "startCloseTimer();"}));

    ASSERT_TRUE(view->PressControl("close_ad"));
    // The second press comes before any frame has run, and the view still accepts it. The ad must
    // nevertheless finish just once.
    ASSERT_TRUE(view->PressControl("close_ad"));
    m_engine->RunFrames(3, 0.02);
    EXPECT_EQ(m_outcomes.finished, 1);
    EXPECT_FALSE(view->IsOpen());
    EXPECT_EQ(eng::Object::Find("Background"), nullptr);
}

TEST_F(XPromoPlayerTest, TheHeatMapCountsEachPartOfAStageAndThePrivacyLinkIsNoClick) {
    SettingsSource source;
    source.document = std::make_shared<ZVGameSettings::GameSettings::GameSettings>();
    source.document->xPromoSettings = std::make_shared<ZVGameSettings::GameSettings::XPromoSettings>();
    source.document->xPromoSettings->privacyURL = "https://example.com/privacy";
    ZVGameSettings::GameSettingsManager settings;
    settings.Initialise(&source);
    // The settings must be in place before the information button is used, because the privacy
    // panel's link takes its address from privacyURL.
    ZVCore::Umbrella::InitialiseGameSettingsUmbrella(&settings);

    Show({{"still.png", "png", {{"close", 1000}}}});
    ZVCore::TouchCounterRecorder* recorder = Media()->Recorder();
    ASSERT_NE(recorder, nullptr);
    // Top-left and bottom-right corners of a 1080 x 1920 screen.
    Tap({0.0f, 1919.0f});
    Tap({1079.0f, 1.0f});
    // The grid starts at the top-left cell and ends at the bottom-right one. Screen y grows
    // upwards, so y 1919 is the top row and falls in the front cell, while y 1 falls in the back
    // cell.
    EXPECT_EQ(recorder->GetGridCounterData().front(), 1);
    EXPECT_EQ(recorder->GetGridCounterData().back(), 1);
    // The length is the same as for the ad_touches data in the analytics test, though the presses
    // differ: it does not grow with the number of touches.
    EXPECT_EQ(recorder->GetBase64().size(), 68u);

    // The call-to-action: a click, and the grid stops until the player is back.
    Tap(CentreOf(*Media()->CallToAction()));
    EXPECT_EQ(m_outcomes.clicked, 1);
    EXPECT_FALSE(recorder->IsRecording());
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(false);
    EXPECT_TRUE(recorder->IsRecording());
    // The front cell held 1 before the click. Recording starts again from zero after the return,
    // so presses from before a click-through are not counted twice.
    EXPECT_EQ(recorder->GetGridCounterData().front(), 0);

    // The information button shows the privacy panel; its link opens but is no click-through.
    InfoButtonController* info = Media()->InfoController();
    ASSERT_NE(info, nullptr);
    m_engine->RunFrame(0.02);
    Tap(CentreOf(info->Owner()));
    ASSERT_TRUE(info->PolicyShown());
    Tap(CentreOf(info->GetPolicyClickButton()->Owner()));
    EXPECT_EQ(eng::OpenedUrls(),
              (std::vector<std::string>{"https://store.example/app", "https://example.com/privacy"}));
    EXPECT_EQ(m_outcomes.clicked, 1);
    // Opening the privacy link stops the grid just as a click-through does, although the clicked
    // count stays at 1 and the stage does not finish.
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(m_outcomes.finished, 0);
}

} // namespace
} // namespace ZVXPromo::test
