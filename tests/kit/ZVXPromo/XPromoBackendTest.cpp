// Cross-promotion from end to end over the TLS test backend: campaigns, predictions and the counter service
// answered by the backend, creatives downloaded from it and played through every stage.
#include "engine/core/Object.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/sdk/VideoPlayer.hpp"
#include "engine/sdk/WebView.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UIRect.hpp"
#include "kit/ZVCore/Input/AdEvents.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVXPromo/LowLatencyCounters/XPromoLowLatencyCountersManager.hpp"
#include "kit/ZVXPromo/UI/XPromoButtons.hpp"
#include "kit/ZVXPromo/UI/XPromoHTMLState.hpp"
#include "kit/ZVXPromo/UI/XPromoMediaState.hpp"
#include "kit/ZVXPromo/XPromoEvents.hpp"
#include "kit/ZVXPromo/XPromoManager.hpp"
#include "tests/kit/ZVXPromo/XPromoBackendRun.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ZVXPromo::test {
namespace {

using eng::test::XPromoBackendCampaign;
using eng::test::XPromoBackendCreative;
using eng::test::XPromoBackendStage;
using ZVCore::Hashtable;

constexpr const char* STORE_URL = "https://store.example/ragdoll-rally";
constexpr double DT = ZVServer::test::KitServerRun::DT;

class XPromoBackendTest : public XPromoBackendRun {
protected:
    void SetUp() override {
        XPromoBackendRun::SetUp();
        for (const char* file : {"page.html", "still.png", "loop.mp4"})
            m_xpromo->AddFixture(file);
    }
    void TearDown() override { m_manager.reset(); }

    // The kit and the campaign manager; the campaigns are asked for once the settings arrive.
    void StartManager() {
        StartKit();
        XPromoEvents::OnInterstitialAdStartedEvent.Subscribe([this](const XPromoAdInfo&) { Say("started"); });
        XPromoEvents::OnInterstitialAdClickedEvent.Subscribe([this](const XPromoAdInfo&) { Say("clicked"); });
        XPromoEvents::OnInterstitialAdFinishedEvent.Subscribe([this](const XPromoAdInfo& info) {
            Say("finished");
            // Read at once: the next selection caches the creative again.
            m_cachedAtFinish.clear();
            if (info.ad && info.ad->Creative().stages)
                for (const auto& stage : *info.ad->Creative().stages)
                    m_cachedAtFinish.push_back(ZVCore::Umbrella::Core()->IsResourceCached(stage->url));
        });
        XPromoEvents::OnInterstitialAdShowFailedEvent.Subscribe(
            [this](const std::string& message) { Say("failed: " + message); });
        ZVCore::AdEvents::OnFullscreenAdFinishedEvent.Subscribe(
            [this](int type) { Say("fullscreen finished " + std::to_string(type)); });
        m_manager = std::make_unique<XPromoManager>(&m_run->server);
        m_manager->UpdateAdSettings();
    }
    void Say(std::string text) { m_heard.push_back(std::move(text)); }

    // A tap in the middle of where the object is drawn.
    void Tap(glm::vec2 point) {
        eng::Input::Get().InjectPointerDown(0, point);
        eng::Input::Get().InjectPointerUp(0, point);
        m_run->engine.RunFrame(DT);
    }
    static glm::vec2 CentreOf(eng::Object& object) {
        const eng::PixelRect rect = eng::UIRect::Of(object).ScreenRect();
        return {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f};
    }

    // The counter-service body of a path, decoded (the last one received).
    Hashtable LastBody(const std::string& path) const {
        const std::vector<std::string> bodies = m_xpromo->CounterBodies(path);
        if (bodies.empty()) return {};
        const ZVCore::Value value = ZVServer::Server::JSON::JsonDecode(bodies.back());
        return value.AsHashtable() ? *value.AsHashtable() : Hashtable{};
    }

    // Shows the selected interstitial; the player's current stage, of the kind asked for.
    template <typename State> State* Stage() const {
        UI::DisplayDriverManager* driver = m_manager->GetPlayingDriver(XPromoAdType::INTERSTITIAL);
        if (!driver || !driver->StateMachine()) return nullptr;
        return dynamic_cast<State*>(driver->StateMachine()->CurrentState());
    }

    std::unique_ptr<XPromoManager> m_manager;
    std::vector<std::string> m_heard;
    std::vector<bool> m_cachedAtFinish;
};

// Three stages (page, picture, video) on the ML lane, and a one-picture testing creative the prediction
// outbids.
void AddThreeStageCampaigns(eng::test::XPromoBackend& backend) {
    backend.AddCreative({"cr1",
                         "promo-one",
                         "int",
                         {{"page.html", "html5", {{"skip", 2500}}},
                          {"still.png", "png", {{"skip", 1000}}},
                          {"loop.mp4", "mp4", {{"close", 1000}}}}});
    backend.AddCreative({"cr2", "promo-two", "int", {{"still.png", "png", {}}}});
    backend.AddCampaign({"m1", "cr1", "ml", 1, 0, 0, STORE_URL});
    backend.AddCampaign({"k1", "cr2", "testing", 1, 0.5f, 0, STORE_URL});
    backend.AddPrediction("m1", "int", 0.8f, 0.6f);
    backend.SetCurrentLtv(2);
}

TEST_F(XPromoBackendTest, FetchedCampaignsPlayEveryStageAndAreCountedAndWrittenOnce) {
    AddThreeStageCampaigns(*m_xpromo);
    StartManager();
    // Campaigns, the counters' read and the prediction: the ML candidate outbids the testing one.
    ASSERT_TRUE(RunUntil([&] {
        const XPromoAdPtr selected = m_manager->GetSelectedAd(XPromoAdType::INTERSTITIAL);
        return selected && selected->CampaignID() == "m1" && m_manager->IsInterstitialAdAvailable();
    }));
    EXPECT_FLOAT_EQ(m_manager->GetCurrentLtv(), 2.0f);
    const auto queries = m_backend->Calls("GET", "xpromo/query");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_TRUE(queries[0].signatureValid);
    ASSERT_EQ(m_xpromo->PredictBodies().size(), 1u);
    EXPECT_EQ(m_xpromo->CounterBodies("read").size(), 1u);

    int shown = 0;
    m_manager->ShowInterstitialAd("unit-1", "before_results", nullptr, false, [&] { ++shown; });
    EXPECT_EQ(shown, 1);

    // The page: loaded from the cache; its own call to action opens the store, its skip button (once its
    // count-down is over) moves on.
    auto* page = Stage<UI::XPromoHTMLState>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->SkipButtonTimer(), 2);
    const std::shared_ptr<eng::sdk::WebView> view = page->View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(RunUntil([&] { return view->PageLoaded(); }));
    view->SendPageMessage("webview", "cta_clicked");
    m_run->engine.RunFor(2.1, DT);
    ASSERT_TRUE(view->PressControl("skip_ad"));
    m_run->engine.RunFrames(2, DT);
    EXPECT_FALSE(view->IsOpen());

    // The picture: decoded from its cached file; the kit's call to action opens the store again, the skip
    // button shows after its second and moves on.
    auto* still = Stage<UI::XPromoImageState>();
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->Type(), UI::AssetType::PNG);
    EXPECT_TRUE(still->HasPicture());
    ASSERT_NE(still->CallToAction(), nullptr);
    Tap(CentreOf(*still->CallToAction()));
    ASSERT_NE(still->SkipCounter(), nullptr);
    eng::Object& skip = *still->SkipCounter()->m_button.Get();
    m_run->engine.RunFor(1.1, DT);
    ASSERT_TRUE(skip.ActiveInHierarchy());
    Tap(CentreOf(skip));

    // The video: plays its cached stand-in looping until its close button is pressed.
    auto* video = Stage<UI::XPromoVideoState>();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Type(), UI::AssetType::MP4);
    const std::shared_ptr<eng::sdk::VideoPlayer> player = video->Player();
    ASSERT_NE(player, nullptr);
    int loops = 0;
    player->onLoopPoint = [&] { ++loops; };
    m_run->engine.RunFor(9.0, 0.5);
    EXPECT_EQ(loops, 2);
    ASSERT_NE(video->CloseCounter(), nullptr);
    eng::Object& close = *video->CloseCounter()->m_button.Get();
    ASSERT_TRUE(close.ActiveInHierarchy());
    const glm::vec2 closeAt = CentreOf(close);
    Tap(closeAt);
    EXPECT_FALSE(player->IsPlaying());
    // A second press reaches nothing.
    Tap(closeAt);

    EXPECT_EQ(m_heard, (std::vector<std::string>{"started", "clicked", "clicked", "finished",
                                                 "fullscreen finished 1"}));
    EXPECT_EQ(m_cachedAtFinish, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(eng::OpenedUrls(), (std::vector<std::string>{STORE_URL, STORE_URL}));
    EXPECT_EQ(m_manager->GetImpressionsCount(), 1);

    // The impression is logged once, clicked (once, for both presses); the unknown creative's counters are
    // asked for once.
    ASSERT_EQ(m_manager->CountersManager()->SessionImpressions().size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return m_xpromo->CounterBodies("creative-read").size() == 1; }));
    const Hashtable creativeRead = LastBody("creative-read");
    const Hashtable* asked = creativeRead.GetHashtable("creative_ids");
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->ContainsKey("cr1"));

    // Leaving the app writes the counters with the impression; the log empties once the service took it.
    m_manager->DoOnApplicationFocus(false);
    ASSERT_TRUE(RunUntil([&] { return m_manager->CountersManager()->SessionImpressions().empty(); }));
    const Hashtable write = LastBody("write");
    const ZVCore::ArrayList* impressions = write.GetArrayList("impressions");
    ASSERT_NE(impressions, nullptr);
    ASSERT_EQ(impressions->Count(), 1);
    const Hashtable* impression = (*impressions)[0].AsHashtable();
    ASSERT_NE(impression, nullptr);
    EXPECT_EQ(impression->GetString("app_creative_id"), "cr1");
    EXPECT_EQ(impression->GetString("app_ad_unique_id"), "unit-1");
    EXPECT_EQ(impression->GetString("ad_unit"), "interstitial");
    EXPECT_TRUE(impression->GetBool("clicked"));
    EXPECT_EQ(impression->GetInt("previous_mirevon_interstitial_impressions_game"), 0);
    const Hashtable* data = write.GetHashtable("low_latency_data");
    ASSERT_NE(data, nullptr);
    const Hashtable* counted = data->GetHashtable("player");
    ASSERT_NE(counted, nullptr);
    const Hashtable* xpromo = counted->GetHashtable("xpromo");
    ASSERT_NE(xpromo, nullptr);
    ASSERT_NE(xpromo->GetHashtable("interstitial"), nullptr);
    EXPECT_EQ(xpromo->GetHashtable("interstitial")->GetInt("impressions"), 1);
    EXPECT_EQ(xpromo->GetHashtable("interstitial")->GetInt("clicks"), 1);

    // The next write carries no impression again.
    m_manager->DoOnApplicationFocus(false);
    ASSERT_TRUE(RunUntil([&] { return m_xpromo->CounterBodies("write").size() == 2; }));
    EXPECT_FALSE(LastBody("write").ContainsKey("impressions"));
    EXPECT_EQ(m_xpromo->Faults(), std::vector<std::string>{});
}

// A creative the backend serves broken: the ad closes early or is never offered, and whoever asked hears
// one answer.
struct BrokenCase {
    const char* name;
    std::function<void(eng::test::XPromoBackend&, eng::test::TestBackend&)> serve;
    // The candidate's state once the answers are in: true once ready, false once it is known it never will.
    bool ready;
    // What the page (its own messages) and the player (its buttons) do once the page is loaded.
    std::function<void(eng::sdk::WebView&)> page;
    std::vector<std::string> heard;
    // The page file is still cached when the ad finished.
    bool pageCached;
};

void PageCampaign(eng::test::XPromoBackend& backend, const char* clickUrl) {
    backend.AddCreative({"cr1", "promo-one", "int", {{"page.html", "html5", {{"close", 1000}}}}});
    backend.AddCampaign({"k1", "cr1", "testing", 1, 0.5f, 0, clickUrl});
}

const std::string NOT_LOADED = "failed: No INTERSTITIAL ad is loaded. This shouldn't happen.";

const BrokenCase BROKEN_CASES[] = {
    {"UnknownPageMessage",
     [](eng::test::XPromoBackend& backend, eng::test::TestBackend&) { PageCampaign(backend, STORE_URL); },
     true,
     [](eng::sdk::WebView& view) { view.SendPageMessage("webview", "grant_gems"); },
     {"started", "finished", "fullscreen finished 1"},
     false},
    {"ForeignClickLink",
     [](eng::test::XPromoBackend& backend, eng::test::TestBackend&) {
         PageCampaign(backend, "intent://store/ragdoll-rally");
     },
     true,
     [](eng::sdk::WebView& view) {
         view.SendPageMessage("webview", "cta_clicked");
         view.SendPageMessage("mraid", "open");
         EXPECT_TRUE(view.PressControl("close_ad"));
     },
     {"started", "finished", "fullscreen finished 1"},
     true},
    {"PictureCutOffInTransfer",
     [](eng::test::XPromoBackend& backend, eng::test::TestBackend& server) {
         backend.AddCreative({"cr1", "promo-one", "int", {{"cut.png", "png", {}}}});
         backend.AddCampaign({"k1", "cr1", "testing", 1, 0.5f, 0, STORE_URL});
         server.Script("GET", "cdn/cut.png", eng::test::TestBackendReply::NoAnswer());
     },
     false,
     nullptr,
     {NOT_LOADED, "fullscreen finished 1"},
     false},
    {"MlLaneWithoutPrediction",
     [](eng::test::XPromoBackend& backend, eng::test::TestBackend&) {
         backend.AddCreative({"cr1", "promo-one", "int", {{"page.html", "html5", {}}}});
         backend.AddCampaign({"m1", "cr1", "ml", 1, 0, 0, STORE_URL});
     },
     false,
     nullptr,
     {NOT_LOADED, "fullscreen finished 1"},
     false},
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

class XPromoBrokenCreativeTest : public XPromoBackendTest,
                                 public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(XPromoBrokenCreativeTest, ClosesOrIsRefusedWithOneAnswer) {
    const BrokenCase& c = GetParam();
    c.serve(*m_xpromo, *m_backend);
    StartManager();
    // Ready, or the prediction answered and neither lane holding a candidate any more.
    const auto settled = [&] {
        if (m_manager->IsInterstitialAdAvailable()) return true;
        return !c.ready && m_xpromo->PredictBodies().size() == 1 &&
               !m_manager->CountersManager()->PredictRequestInProgress() &&
               !m_manager->GetPreselectedAd(XPromoAdType::INTERSTITIAL, XPromoLaneType::TESTING) &&
               !m_manager->GetPreselectedAd(XPromoAdType::INTERSTITIAL, XPromoLaneType::ML);
    };
    ASSERT_TRUE(RunUntil(settled));
    EXPECT_EQ(m_manager->IsInterstitialAdAvailable(), c.ready);

    int shown = 0;
    m_manager->ShowInterstitialAd("unit-b", "before_results", nullptr, false, [&] { ++shown; });
    if (c.ready) {
        auto* page = Stage<UI::XPromoHTMLState>();
        ASSERT_NE(page, nullptr);
        const std::shared_ptr<eng::sdk::WebView> view = page->View();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(RunUntil([&] { return view->PageLoaded(); }));
        m_run->engine.RunFrames(2, DT);
        c.page(*view);
        m_run->engine.RunFor(1.0, 0.1);
    }
    EXPECT_EQ(m_heard, c.heard);
    EXPECT_EQ(shown, c.ready ? 1 : 0);
    EXPECT_TRUE(eng::OpenedUrls().empty());
    EXPECT_EQ(m_manager->CountersManager()->SessionImpressions().size(), c.ready ? 1u : 0u);
    if (c.ready) {
        EXPECT_EQ(m_cachedAtFinish, std::vector<bool>{c.pageCached});
    }
    EXPECT_EQ(m_xpromo->Faults(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Backend, XPromoBrokenCreativeTest, ::testing::ValuesIn(BROKEN_CASES),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

} // namespace
} // namespace ZVXPromo::test
