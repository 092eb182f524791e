/*
 * Plays cross-promotion ads through the manager with real downloads from a local HTTP server and
 * simulated frames. A test serves asset files, passes a campaign answer straight to the manager,
 * waits until the creative is cached, shows it and then drives the stage states by hand. What
 * comes out is gathered from the static events into one record and compared in order. The cases
 * cover stage sequence, failed loads, web page messages, damaged files, refusals, the debug
 * snapshot and lane selection. The last test checks the timer and link rules without the manager.
 */
#include "kit/ZVXPromo/XPromoManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/render/Image.hpp"
#include "engine/sdk/SdkPump.hpp"
#include "engine/sdk/VideoPlayer.hpp"
#include "engine/sdk/WebView.hpp"
#include "engine/storage/Files.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVCore/Input/AdEvents.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Web/WebResourcesManager.hpp"
#include "kit/ZVGameSettings/GameSettings/CrossPromotionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Requests/XPromoObjects.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "kit/ZVXPromo/LowLatencyCounters/XPromoLowLatencyCountersManager.hpp"
#include "kit/ZVXPromo/UI/XPromoHTMLState.hpp"
#include "kit/ZVXPromo/UI/XPromoMediaState.hpp"
#include "kit/ZVXPromo/XPromoEvents.hpp"
#include "tests/kit/ZVXPromo/XPromoTestSupport.hpp"
#include "tests/support/CleanStatics.hpp"
#include "tests/support/ScratchDir.hpp"
#include "tests/support/TestHttpServer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ZVXPromo::test {
namespace {

using eng::test::TestHttpReply;
using ZVGameSettings::GameSettings::GameSettings;
using ZVGameSettings::GameSettings::XPromoSettings;

// What the cross-promotion events said, in order.
struct Heard {
    std::vector<std::string> events;
    // Ad type passed with each fullscreen-finished event: these tests see 1 for an interstitial
    // and 2 for a reward ad.
    std::vector<int> fullscreenFinished;
};

// Shares one server, settings document and manager per test. Tests that loop over cases reuse the
// same manager, so they clear the record and send a new answer for each case.
class XPromoManagerTest : public XPromoTest {
protected:
    // The order matters: the server supplies the content host URL, the settings are filled before
    // their manager reads them, and the counter URLs are set before the manager is built, so its
    // first requests already go to the local server.
    void SetUp() override {
        m_server = eng::test::TestHttpServer::StartPlain();
        ASSERT_NE(m_server, nullptr);
        StartCore(&m_web);
        ZVServer::Requests::RegisterXPromoObjects();
        m_web.Initialise();
        m_web.SetContentHostURL(m_server->Url("/cdn"));
        // The source and Settings() share this document, so a flag changed later in a test takes
        // effect without initialising again.
        m_source.document = std::make_shared<GameSettings>();
        m_source.document->xPromoSettings = std::make_shared<XPromoSettings>();
        Settings().enableXPromo = true;
        Settings().interstitialNoFillAllowed = true;
        m_settings.Initialise(&m_source);
        ZVCore::Umbrella::InitialiseGameSettingsUmbrella(&m_settings);

        XPromoEvents::OnInterstitialAdStartedEvent.Subscribe([this](const XPromoAdInfo&) { Say("started"); });
        XPromoEvents::OnInterstitialAdFinishedEvent.Subscribe([this](const XPromoAdInfo&) {
            Say("finished");
            // Read at once: the next selection caches the creative again.
            m_cachedAtFinish = ZVCore::Umbrella::Core()->IsResourceCached(m_watchedFile);
        });
        XPromoEvents::OnInterstitialAdClickedEvent.Subscribe([this](const XPromoAdInfo&) { Say("clicked"); });
        XPromoEvents::OnInterstitialAdShowFailedEvent.Subscribe(
            [this](const std::string& message) { Say("failed: " + message); });
        XPromoEvents::OnRewardAdShowFailedEvent.Subscribe(
            [this](std::int32_t code, const std::string& message) {
                Say(std::to_string(code) + " " + message);
            });
        ZVCore::AdEvents::OnFullscreenAdFinishedEvent.Subscribe(
            [this](int type) { m_heard.fullscreenFinished.push_back(type); });
        // The counter service is not part of these tests: its requests get a plain 404.
        LowLatencyCounters::XPromoLowLatencyRequests::SetBaseUrls(m_server->Url("/counters/"),
                                                                  m_server->Url("/counters/"));
        m_manager = std::make_unique<XPromoManager>(nullptr);
    }
    // The manager must go first: it works on the core, and the members declared after it, such as
    // the event record, would otherwise be destroyed before it. The server stays up until nothing
    // can send requests any more.
    void TearDown() override {
        m_manager.reset();
        StopCore();
        m_server.reset();
    }

    XPromoSettings& Settings() { return *m_source.document->xPromoSettings; }
    void Say(std::string text) { m_heard.events.push_back(std::move(text)); }

    // A campaign answer: one interstitial creative "cr1" with the given stages JSON and one campaign.
    void Answer(const std::string& stages, const std::string& campaigns) {
        // Both arguments are spliced in as raw JSON arrays, so they need their own brackets. The
        // campaigns refer to the creative through the fixed id "cr1".
        const std::string json =
            R"({"hits": {"cr1": {"object_id": "cr1", "object_type": "xpromo_creative", "name": "promo-one",
            "ad_type": "int", "target_game_id": "g2", "stages": )" +
            stages + R"(}}, "order": ["cr1"], "helper_objects": {"xs": {"object_type":
            "xpromo_struct", "current_ltv": 2, "ordered_campaigns": )" +
            campaigns + "}}}";
        ZVCore::Value decoded = ZVServer::Server::JSON::JsonDecode(json);
        // A failed assertion here leaves only this helper; the calling test goes on without an
        // answer and fails at its next check.
        ASSERT_TRUE(decoded.IsHashtable());
        auto handler = std::make_shared<ZVServer::Server::ResponseObjectHandler>(
            *decoded.AsHashtable(), std::weak_ptr<ZVServer::Server::ServerCache>());
        // Hands over the answer as if a request had succeeded, so no campaign request is needed.
        // The handler gets an empty cache pointer.
        m_manager->GetXPromoFromServerSuccess(handler);
    }
    // The probability is fixed at 1 so that chance does not decide between campaigns. The id and
    // type are not escaped and must be plain text. The bid is written with six decimals, 0.5 as
    // 0.500000.
    std::string Campaign(const char* id, const char* type, float maxBid) const {
        return std::string(R"({"xpromo_creative_id": "cr1", "xpromo_campaign_id": ")") + id +
               R"(", "campaign_type": ")" + type + R"(", "probability": 1, "max_bid": )" +
               std::to_string(maxBid) + R"(, "click_url": "https://store.example/app"})";
    }
    // Timer values are in milliseconds. The file name is relative to the content host set in
    // SetUp, so "still.png" is fetched from "/cdn/still.png".
    std::string Stage(const std::string& file, const char* type, const std::string& timers = "[]") const {
        return R"({"url": ")" + file + R"(", "asset_type": ")" + type + R"(", "timers": )" + timers + "}";
    }

    std::unique_ptr<eng::test::TestHttpServer> m_server;
    ZVCore::WebResourcesManager m_web;
    SettingsSource m_source;
    ZVGameSettings::GameSettingsManager m_settings;
    std::unique_ptr<XPromoManager> m_manager;
    Heard m_heard;
    // File whose cache state is sampled when an ad finishes; a test must set it before showing the
    // ad.
    std::string m_watchedFile;
    // Overwritten at each finish and not cleared between cases, so it is meaningful only after a
    // finished event was heard.
    bool m_cachedAtFinish = false;
};

// Walks one ad through three stages and checks that they count as a single impression: one start,
// one click and one finish, however many stages were passed.
TEST_F(XPromoManagerTest, ACachedCreativePlaysEveryStageOnceWithSkipClickAndClose) {
    m_server->Reply("GET", "/cdn/page.html", TestHttpReply::Text("<html>page</html>"));
    m_server->Reply("GET", "/cdn/still.png", TestHttpReply::Text(PngBytes()));
    m_server->Reply("GET", "/cdn/loop.mp4", TestHttpReply::Text("DVKVIDEO 4"));
    // Skip after 2500 ms on the page, skip after 1000 ms on the picture, close after 1000 ms on
    // the video. The states report whole seconds, so these read as 2, 1 and 1.
    Answer("[" + Stage("page.html", "html5", R"([{"key": "skip", "value": 2500}])") + "," +
               Stage("still.png", "png", R"([{"key": "skip", "value": 1000}])") + "," +
               Stage("loop.mp4", "mp4", R"([{"key": "close", "value": 1000}])") + "]",
           "[" + Campaign("k1", "testing", 0.5f) + "]");
    ASSERT_EQ(m_manager->GetAllAds(XPromoAdType::INTERSTITIAL, XPromoLaneType::TESTING).size(), 1u);
    ASSERT_NE(m_manager->GetSelectedAd(XPromoAdType::INTERSTITIAL), nullptr);
    // Selection happens as soon as the answer is in, but the ad is available only once its files
    // have been downloaded, which takes frames.
    ASSERT_TRUE(RunUntil([&] { return m_manager->IsInterstitialAdAvailable(); }));
    EXPECT_FALSE(m_manager->IsRewardAdAvailable());
    EXPECT_FLOAT_EQ(m_manager->GetCurrentLtv(), 2.0f);

    int shown = 0;
    m_manager->ShowInterstitialAd("unit-1", "before_results", nullptr, false, [&] { ++shown; });
    // Checked with no frame run in between, so the callback must have been called during the show
    // call itself.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(m_manager->GetDisplayingInterstitialAdId(), "unit-1");
    UI::DisplayDriverManager* driver = m_manager->GetPlayingDriver(XPromoAdType::INTERSTITIAL);
    ASSERT_NE(driver, nullptr);
    UI::XPromoStateMachineManager* machine = driver->StateMachine();
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(machine->CurrentState(), nullptr);
    EXPECT_EQ(machine->CurrentState()->Type(), UI::AssetType::HTML5);
    EXPECT_EQ(machine->CurrentState()->SkipButtonTimer(), 2);

    // Skipping a stage that is not the last enters the next one at once. The state has to be
    // fetched from the machine again, since the earlier pointer belongs to the stage that was
    // left.
    machine->CurrentState()->OnSkipped();
    auto* still = dynamic_cast<UI::XPromoImageState*>(machine->CurrentState());
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->Type(), UI::AssetType::PNG);
    EXPECT_TRUE(still->HasPicture());
    // The index reads 2 while the second of the three stages is showing, so it is not the
    // zero-based position of the current stage.
    EXPECT_EQ(machine->StateIndex(), 2);
    // Opening the link counts as the click but does not end the stage; the skip that follows does.
    still->OnUrlOpened(still->ClickUrl(), false);
    EXPECT_EQ(eng::OpenedUrls(), std::vector<std::string>{"https://store.example/app"});
    still->OnSkipped();

    auto* video = dynamic_cast<UI::XPromoVideoState*>(machine->CurrentState());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Type(), UI::AssetType::MP4);
    EXPECT_EQ(video->CloseButtonTimer(), 1);
    ASSERT_NE(video->Player(), nullptr);
    // A shared copy keeps the player alive past the end of the stage, so that it can still be
    // asked whether it stopped.
    const std::shared_ptr<eng::sdk::VideoPlayer> player = video->Player();
    int loops = 0;
    player->onLoopPoint = [&] { ++loops; };
    // Nine simulated seconds in half-second steps pass the loop point twice. The video keeps
    // playing past its close timer until it is closed.
    m_engine->RunFor(9.0, 0.5);
    EXPECT_EQ(loops, 2);
    EXPECT_TRUE(player->IsPlaying());
    // Leaving the last stage ends the whole ad, which is what sends the finished event.
    video->OnExit();
    EXPECT_FALSE(player->IsPlaying());
    // A second close of the ended stage reaches nothing.
    video->OnExit();

    EXPECT_EQ(m_heard.events, (std::vector<std::string>{"started", "clicked", "finished"}));
    EXPECT_EQ(m_heard.fullscreenFinished, std::vector<int>{1});
    EXPECT_EQ(m_manager->GetImpressionsCount(), 1);
    EXPECT_EQ(m_manager->GetDisplayingInterstitialAdId(), "");
    // The impression is logged once, clicked, with the counts from before it.
    const auto& log = m_manager->CountersManager()->SessionImpressions();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].GetString("ad_unit"), "interstitial");
    EXPECT_EQ(log[0].GetString("app_creative_id"), "cr1");
    EXPECT_EQ(log[0].GetString("app_ad_unique_id"), "unit-1");
    EXPECT_TRUE(log[0].GetBool("clicked"));
    EXPECT_EQ(log[0].GetInt("previous_mirevon_interstitial_impressions_game"), 0);
    // The log entry keeps the counts from before the impression, whereas the local counters
    // already include it, hence 1 click here.
    EXPECT_EQ(
        m_manager->CountersManager()->LocalCounters().GetInt("previous_mirevon_interstitial_clicks_game"), 1);
    // The testing entry rested and moved on: with one entry it wraps to 0 and stamps its display.
    EXPECT_EQ(ZVCore::Umbrella::Core()->GetInt(ZVCore::BucketXPromo::CAMPAIGN_INDEX, -1, "k1"), 0);
    // The key joins the campaign id and the index that was displayed, so "k1_0" is entry 0 of
    // campaign k1.
    EXPECT_GT(ZVCore::Umbrella::Core()->GetLong(ZVCore::BucketXPromo::CAMPAIGN_INDEX_TIMESTAMP, 0, "k1_0"),
              0);
}

// Covers a download that fails and a download that succeeds but has an asset type no stage can
// play. In both cases the ad must leave its lane and the selection.
TEST_F(XPromoManagerTest, ACreativeThatCannotLoadLosesItsLaneAndIsNeverShown) {
    struct Case {
        const char* name;
        std::string file;
        const char* type;
        TestHttpReply reply;
    };
    const Case cases[] = {
        {"missing file", "gone.png", "png", TestHttpReply::Text("no", 404)},
        {"unplayable stage", "anim.gif", "gif", TestHttpReply::Text("gif")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_heard = {};
        m_server->Reply("GET", "/cdn/" + c.file, c.reply);
        Answer("[" + Stage(c.file, c.type) + "]", "[" + Campaign("k1", "testing", 0.5f) + "]");
        // Waits for both effects, because the lane and the selected ad are read separately and the
        // download needs frames to fail.
        EXPECT_TRUE(RunUntil([&] {
            return m_manager->GetAllAds(XPromoAdType::INTERSTITIAL, XPromoLaneType::TESTING).empty() &&
                   !m_manager->GetSelectedAd(XPromoAdType::INTERSTITIAL);
        }));
        EXPECT_FALSE(m_manager->IsInterstitialAdAvailable());
        m_manager->ShowInterstitialAd("unit-2", "before_results", nullptr, false, nullptr);
        // Showing with nothing loaded reports the failure and no start. The fullscreen-finished
        // event still arrives, so code waiting for the end of the ad is released, and no
        // impression is counted.
        EXPECT_EQ(m_heard.events,
                  std::vector<std::string>{"failed: No INTERSTITIAL ad is loaded. This shouldn't happen."});
        EXPECT_EQ(m_heard.fullscreenFinished, std::vector<int>{1});
        EXPECT_EQ(m_manager->GetImpressionsCount(), 0);
    }
}

// A page may report a click or ask to close through the two known schemes. An unknown message, a
// foreign scheme, a request for another file or a page that never loads ends the ad without a
// click and drops the page from the cache.
TEST_F(XPromoManagerTest, APageSpeaksOnlyItsTwoSchemesAndLoadsOnlyItsOwnFile) {
    struct Case {
        const char* name;
        std::function<void(eng::sdk::WebView&)> page;
        std::vector<std::string> heard;
        bool staysCached;
    };
    // Each case gives the page's action, the events expected in order and whether the file is
    // still cached at the finish. The opening by "mraid" counts as a click just like
    // "cta_clicked", but neither closes the ad; a second message does.
    const Case cases[] = {
        {"call to action then close",
         [](eng::sdk::WebView& view) {
             view.SendPageMessage("webview", "cta_clicked");
             view.SendPageMessage("webview", "close_ad");
         },
         {"started", "clicked", "finished"},
         true},
        {"store link through mraid then skip",
         [](eng::sdk::WebView& view) {
             view.SendPageMessage("mraid", "open");
             view.SendPageMessage("webview", "skip_ad");
         },
         {"started", "clicked", "finished"},
         true},
        {"unknown message",
         [](eng::sdk::WebView& view) { view.SendPageMessage("webview", "steal_coins"); },
         {"started", "finished"},
         false},
        {"foreign scheme",
         [](eng::sdk::WebView& view) { view.SendPageMessage("javascript", "close_ad"); },
         {"started", "finished"},
         false},
        {"file outside its own",
         [](eng::sdk::WebView& view) { EXPECT_FALSE(view.RequestFromPage("file:///etc/passwd")); },
         {"started", "finished"},
         false},
        {"never loads", [](eng::sdk::WebView&) {}, {"started", "finished"}, false},
    };
    m_server->Reply("GET", "/cdn/page.html", TestHttpReply::Text("<html>page</html>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_heard = {};
        m_watchedFile = "page.html";
        // The load has to be scripted before the show call, which creates the view.
        if (std::string(c.name) == "never loads")
            eng::sdk::WebView::ScriptLoad({.latencySeconds = eng::sdk::NEVER});
        // Sent again for each case, because a case that drops the page from the cache leaves
        // nothing ready to show for the next one.
        Answer("[" + Stage("page.html", "html5") + "]", "[" + Campaign("k1", "testing", 0.5f) + "]");
        ASSERT_TRUE(RunUntil([&] { return m_manager->IsInterstitialAdAvailable(); }));
        m_manager->ShowInterstitialAd("unit-h", "before_results", nullptr, false, nullptr);
        auto* state = dynamic_cast<UI::XPromoHTMLState*>(
            m_manager->GetPlayingDriver(XPromoAdType::INTERSTITIAL)->StateMachine()->CurrentState());
        ASSERT_NE(state, nullptr);
        ASSERT_NE(state->View(), nullptr);
        // The shared copy lets the test ask whether the view is closed after the state that owned
        // it has ended.
        const std::shared_ptr<eng::sdk::WebView> view = state->View();
        c.page(*view);
        // One second beyond the load limit is enough for the page that never loads to time out.
        // The other cases have their answer from the page action before that.
        m_engine->RunFor(UI::XPromoHTMLState::LOAD_LIMIT_SECONDS + 1.0, 0.5);
        EXPECT_EQ(m_heard.events, c.heard);
        EXPECT_FALSE(view->IsOpen());
        EXPECT_EQ(m_cachedAtFinish, c.staysCached);
        eng::sdk::WebView::Reset();
    }
    // Opened links add up over the whole loop: one from each of the first two cases and none from
    // the other four.
    EXPECT_EQ(eng::OpenedUrls(),
              (std::vector<std::string>{"https://store.example/app", "https://store.example/app"}));
}

// Here the download succeeds, so the ad is offered and starts; the bad content shows only when the
// stage tries to use it. The ad must then finish by itself and the file must leave the cache, so
// that it is not played again from there.
TEST_F(XPromoManagerTest, ATruncatedOrForeignFileClosesTheAdAndLeavesTheCache) {
    struct Case {
        const char* file;
        const char* type;
        std::string bytes;
    };
    const std::string png = PngBytes();
    // Half a PNG has a valid beginning but lacks its end, while the other two hold content of a
    // different kind from what their type says.
    const Case cases[] = {
        {"cut.png", "png", png.substr(0, png.size() / 2)},
        {"foreign.jpg", "jpg", "<html>not a picture</html>"},
        {"foreign.mp4", "mp4", "GIF89a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_heard = {};
        m_watchedFile = c.file;
        m_server->Reply("GET", std::string("/cdn/") + c.file, TestHttpReply::Text(c.bytes));
        Answer("[" + Stage(c.file, c.type) + "]", "[" + Campaign("k1", "testing", 0.5f) + "]");
        // Being available means that the bytes are cached, not that they can be decoded, so even
        // these files get this far.
        ASSERT_TRUE(RunUntil([&] { return m_manager->IsInterstitialAdAvailable(); }));
        m_manager->ShowInterstitialAd("unit-f", "before_results", nullptr, false, nullptr);
        // No stage is skipped or closed by hand: a few frames must be enough for the ad to end.
        m_engine->RunFrames(3, 0.1);
        EXPECT_EQ(m_heard.events, (std::vector<std::string>{"started", "finished"}));
        EXPECT_EQ(m_heard.fullscreenFinished, std::vector<int>{1});
        EXPECT_FALSE(m_cachedAtFinish);
    }
}

// A refused reward ad gives one failure and one fullscreen-finished event. The 2 in the text is
// the failure code, while the 2 in the list is the ad type; they only happen to be equal.
TEST_F(XPromoManagerTest, RefusalsAnswerOnceWithTheirCodes) {
    Settings().rewardNoFillAllowed = false;
    m_manager->ShowRewardAd("unit-3", "shop", nullptr, true, nullptr);
    EXPECT_EQ(m_heard.events, std::vector<std::string>{"2 REWARD no fill ads are not allowed."});
    EXPECT_EQ(m_heard.fullscreenFinished, std::vector<int>{2});
}

// Pins the key texts of the debug snapshot, which contain counts and names, so a change in wording
// or in the number of ads breaks these lookups.
TEST_F(XPromoManagerTest, TheSnapshotListsAdsCandidatesSelectionsLtvAndPlays) {
    m_server->Reply("GET", "/cdn/still.png", TestHttpReply::Text(PngBytes()));
    Answer("[" + Stage("still.png", "png") + "]", "[" + Campaign("k1", "testing", 0.5f) + "]");
    // Taken without waiting for the download, since ads are listed and selected before their files
    // are cached.
    const ZVCore::Hashtable snapshot = m_manager->GenerateHashTable();

    const ZVCore::Hashtable* all = snapshot.GetHashtable("all ads");
    ASSERT_NE(all, nullptr);
    const ZVCore::Hashtable* interstitials = all->GetHashtable("INTERSTITIAL (1)");
    ASSERT_NE(interstitials, nullptr);
    ASSERT_NE(all->GetHashtable("REWARD (0)"), nullptr);
    const ZVCore::Hashtable* testing = interstitials->GetHashtable("TESTING Lane (1)");
    ASSERT_NE(testing, nullptr);
    EXPECT_NE(interstitials->GetHashtable("ML Lane (0)"), nullptr);
    const ZVCore::Hashtable* ad = testing->GetHashtable("1. promo-one");
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->GetString("campaign id"), "k1");
    EXPECT_EQ(ad->GetString("creative"), "promo-one");
    // Here and for the play count, the default of -1 keeps a missing key from passing as 0.
    EXPECT_EQ(ad->GetInt("index", -1), 0);
    ASSERT_NE(ad->GetHashtable("campaigns"), nullptr);
    EXPECT_NE(ad->GetHashtable("campaigns")->GetHashtable("index 0"), nullptr);
    ASSERT_NE(ad->GetHashtable("current campaign"), nullptr);
    EXPECT_EQ(ad->GetHashtable("current campaign")->GetString("campaignID"), "k1");
    EXPECT_NE(ad->GetHashtable("index timestamps"), nullptr);

    const ZVCore::Hashtable* preselected = snapshot.GetHashtable("preselected ads");
    ASSERT_NE(preselected, nullptr);
    const ZVCore::Hashtable* candidates = preselected->GetHashtable("INTERSTITIAL (1)");
    ASSERT_NE(candidates, nullptr);
    // A lane with a candidate is a table whose key joins lane and creative name. A lane without
    // one is the plain key with the text "None", so the two need different getters.
    EXPECT_NE(candidates->GetHashtable("TESTING - promo-one"), nullptr);
    EXPECT_EQ(candidates->GetString("ML"), "None");

    const ZVCore::Hashtable* selected = snapshot.GetHashtable("selected ads");
    ASSERT_NE(selected, nullptr);
    EXPECT_NE(selected->GetHashtable("INTERSTITIAL - TESTING - promo-one"), nullptr);
    EXPECT_EQ(selected->GetString("REWARD"), "None");

    const ZVCore::Hashtable* ltv = snapshot.GetHashtable("ltv");
    ASSERT_NE(ltv, nullptr);
    // The answer carries a lifetime value of 2 and nothing was added since the boost, so the total
    // is 2 + 0 = 2.
    EXPECT_FLOAT_EQ(ltv->GetFloat("lifetime"), 2.0f);
    EXPECT_FLOAT_EQ(ltv->GetFloat("since boost"), 0.0f);
    EXPECT_FLOAT_EQ(ltv->GetFloat("total"), 2.0f);
    ASSERT_NE(snapshot.GetHashtable("playCount"), nullptr);
    EXPECT_EQ(snapshot.GetHashtable("playCount")->GetInt("play Count", -1), 0);
}

// The ML campaign starts with a bid of 0 and gets 0.4 from its prediction, equal to the testing
// campaign's 0.4. The ML lane wins that tie unless the exclusive flag decides for testing.
TEST_F(XPromoManagerTest, TheMlLaneTakesThePredictionsAndWinsATie) {
    // These bytes are no real picture, which does not matter because the ad is selected here but
    // not shown.
    m_server->Reply("GET", "/cdn/a.png", TestHttpReply::Text("png"));
    Answer("[" + Stage("a.png", "png") + "]",
           "[" + Campaign("t1", "testing", 0.4f) + "," + Campaign("m1", "ml", 0.0f) + "]");
    auto prediction = std::make_shared<ZVServer::Requests::XPromoPredict>();
    prediction->campaignId = "m1";
    prediction->adType = "int";
    prediction->bid = 0.4f;
    prediction->model_bid = 0.3f;
    // A copy that differs only in its campaign id. It is placed first to prove that an unmatched
    // prediction is passed over and does not stop the one after it.
    auto unknown = std::make_shared<ZVServer::Requests::XPromoPredict>(*prediction);
    unknown->campaignId = "nobody";
    m_manager->SetXPromoPredictResponse({unknown, prediction});
    const XPromoAdPtr selected = m_manager->GetSelectedAd(XPromoAdType::INTERSTITIAL);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->CampaignID(), "m1");
    ASSERT_TRUE(selected->MlPredictValues().modelBid.has_value());
    EXPECT_FLOAT_EQ(*selected->MlPredictValues().modelBid, 0.3f);
    // Losing the selection does not remove the testing ad from its lane's candidates.
    ASSERT_NE(m_manager->GetPreselectedAd(XPromoAdType::INTERSTITIAL, XPromoLaneType::TESTING), nullptr);

    Settings().useAdExclusiveFlag = true;
    // A probability of 1 makes the exclusive choice certain, so the result does not depend on
    // chance.
    Settings().testingAdExclusiveProbability = 1.0f;
    // Sending the prediction again triggers a new selection under the changed settings; the bids
    // are the same as before, so only the flag can move the choice to "t1".
    m_manager->SetXPromoPredictResponse({prediction});
    EXPECT_EQ(m_manager->GetSelectedAd(XPromoAdType::INTERSTITIAL)->CampaignID(), "t1");
}

// Milliseconds are cut down, not rounded, so 1500 gives 1 and 999 gives 0, and a negative timer
// also gives 0. Links are judged by their scheme: a missing, empty or unlisted one is refused, and
// letter case does not matter.
TEST(XPromoStateTest, TimersBecomeWholeSecondsAndOnlyWebOrStoreLinksOpen) {
    // There is no fixture here, so this object isolates the static state, such as the list of
    // opened links, that the test reads.
    eng::test::CleanStatics clean;
    EXPECT_EQ(UI::XPromoState::ToSeconds(999), 0);
    EXPECT_EQ(UI::XPromoState::ToSeconds(-1), 0);
    EXPECT_EQ(UI::XPromoState::ToSeconds(1000), 1);
    EXPECT_EQ(UI::XPromoState::ToSeconds(1500), 1);
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "intent://x", "no-scheme", ":x"})
        EXPECT_FALSE(UI::IsOpenableUrl(refused)) << refused;
    for (const char* allowed : {"https://a.example", "HTTP://a.example", "market://details?id=x"})
        EXPECT_TRUE(UI::IsOpenableUrl(allowed)) << allowed;
    // The state keeps the unsuitable click link as given; the refusal comes when it is opened, so
    // the list of opened links stays empty.
    UI::XPromoState state(UI::AssetType::PNG, "png", "u", -1, -1, -1, "javascript:alert(1)", "k", "c");
    state.OnUrlOpened(state.ClickUrl(), false);
    EXPECT_TRUE(eng::OpenedUrls().empty());
    // A click URL equal to the stage's own is blank.
    EXPECT_EQ(UI::XPromoState(UI::AssetType::PNG, "png", "u", -1, -1, -1, "u", "k", "c").ClickUrl(), "");
}

} // namespace
} // namespace ZVXPromo::test
