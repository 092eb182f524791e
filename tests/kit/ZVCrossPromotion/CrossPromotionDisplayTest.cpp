/*
 * Runs the cross-promotion display with a real manager, cache and image loader against a loopback
 * server. A test describes its ads as AdSpec values; Answer turns them into the backend's JSON and
 * hands that straight to the manager, which starts the video downloads. The display then builds
 * ambient, interstitial and banner objects from templates, and the tests step the engine to watch
 * visibility, fading, callbacks and the location's index. A video has to be cached before a
 * display that should play it is opened. Whoever replaces the manager must initialise the display
 * again, because it works on a plain pointer.
 */
#include "kit/ZVCrossPromotion/CrossPromotionDisplay.hpp"

#include "content/templates/KitTemplates.hpp"
#include "engine/ui/UIButton.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionInterface.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/render/Image.hpp"
#include "engine/sdk/SdkPump.hpp"
#include "engine/sdk/VideoPlayer.hpp"
#include "engine/storage/Files.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/Input/AdEvents.hpp"
#include "kit/ZVCore/Network/NetworkSettingsManager.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/UI/CoreUI.hpp"
#include "kit/ZVCore/UI/CoreUIInterface.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Web/WebImage.hpp"
#include "kit/ZVCore/Web/WebResourcesManager.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionLocation.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionManager.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotion.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotionAmbient.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotionBanner.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotionInterstitialPopup.hpp"
#include "kit/ZVCrossPromotion/UI/PublishButton.hpp"
#include "kit/ZVGameSettings/GameSettings/CoreSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/CrossPromotionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Requests/XPromoObjects.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "tests/kit/ZVXPromo/XPromoTestSupport.hpp"
#include "tests/support/TestHttpServer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ZVCrossPromotion::test {
namespace {

using eng::test::TestHttpReply;
using UI::CrossPromotion;
using UI::CrossPromotionAmbient;
using UI::CrossPromotionBanner;
using UI::CrossPromotionInterstitialPopup;
using ZVCore::Umbrella;

// A template whose root carries the player, with its picture in a "Visual" container, and T.
template <class T> eng::Template PlayerTemplate(const char* name) {
    // The lambda keeps the `name` pointer and not a copy of the text, so the text has to outlive
    // the template. The callers pass string literals.
    return eng::Template(name, [name]() -> eng::Object& {
        eng::Object& root = eng::Object::Create(name);
        auto& player = root.AddComponent<CrossPromotion>();
        eng::Object& visual = eng::Object::Create("Visual", &root);
        player.m_image = visual.AddComponent<eng::UIImage>();
        player.m_visualContainer = visual;
        // Added last, so that the player already has its image and its container when T joins the
        // object.
        root.AddComponent<T>();
        return root;
    });
}

// Instantiates the plain player template and adds the close icon and the count-down to that
// object, so the template yields one finished popup and not a nested one.
eng::Template InterstitialTemplate() {
    return eng::Template("Interstitial", []() -> eng::Object& {
        eng::Object& root = *PlayerTemplate<CrossPromotionInterstitialPopup>("Interstitial").Instantiate();
        auto* popup = root.GetComponent<CrossPromotionInterstitialPopup>();
        eng::Object& icon = eng::Object::Create("CloseIcon", &root);
        eng::Object& timer = eng::Object::Create("CloseTimer", &root);
        popup->m_closeButtonTimerText = timer.AddComponent<eng::UIText>();
        popup->m_closeButtonIconObject = icon;
        popup->m_closeButtonTimerObject = timer;
        return root;
    });
}

// Supplies templates built in code, so most tests do not depend on the content templates. A later
// test swaps in CrossPromotionInterface as the delegate to cover those.
class Templates final : public CrossPromotionDisplay::IDelegate {
public:
    eng::Template GetPrefabCrossPromotionAmbient() override {
        return PlayerTemplate<CrossPromotionAmbient>("Ambient");
    }
    eng::Template GetPrefabCrossPromotionInterstitial() override { return InterstitialTemplate(); }
    eng::Template GetPrefabCrossPromotionBanner() override {
        return PlayerTemplate<CrossPromotionBanner>("Banner");
    }
    // Gives no name of its own. The tests answer with a location called "Interstitial", and the
    // display finds it under that name.
    std::optional<std::string> GetCrossPromotionInterstitialLocation() override { return std::nullopt; }
    std::optional<std::string> GetCrossPromotionBootInterstitialLocation() override { return ""; }
    std::optional<std::string> GetCrossPromotionBannerLocation() override { return std::nullopt; }
};

// What one ad says, as the backend writes it.
struct AdSpec {
    std::string id{};
    std::string location{};
    std::string video{};
    std::string image{};
    // Plays beyond the first: 0 plays once, 1 plays twice, and -1 repeats without end.
    int loopCount = 0;
    // How long a still image or a pause lasts. With 0 an ambient still image falls back on
    // ambientImageBackupDisplayTime.
    int timerMs = 0;
    // The value "empty" makes the ad a pause slot: nothing is visible for timerMs, then the
    // location moves on.
    std::string status = "ok";
    std::string action = "https://store.example/app";
};

class CrossPromotionDisplayTest : public ZVXPromo::test::XPromoTest {
protected:
    void SetUp() override {
        // Started first, because the content host and the clip's address are both built from its
        // URL.
        m_server = eng::test::TestHttpServer::StartPlain();
        ASSERT_NE(m_server, nullptr);
        StartCore(&m_web, &m_coreUI, &m_network);
        eng::Object& uiRoot = eng::Object::Create("CoreUIRoot");
        auto& ui = uiRoot.AddComponent<ZVCore::CoreUIInterface>();
        ui.m_canvas = eng::Object::Create("Canvas", &eng::Object::Create("UI")).AddComponent<eng::Canvas>();
        m_coreUI.Initialise(&ui);
        m_network.Initialise(&ui);
        m_web.Initialise();
        // Relative image paths are resolved against this, so "img/a.png" is requested as
        // /cdn/img/a.png. The clip is given as a full URL and therefore lies outside /cdn.
        m_web.SetContentHostURL(m_server->Url("/cdn"));
        // Has to come before the first Answer, so that the object types named in the JSON are
        // known when it is turned into ads and locations.
        ZVServer::Requests::RegisterXPromoObjects();

        // The document is filled in before the settings manager is initialised with it. It stays
        // shared with the fixture, so a test can still change it afterwards, as the publish button
        // test does with the links.
        auto cross = std::make_shared<ZVGameSettings::GameSettings::CrossPromotionSettings>();
        cross->maxAdDownloadTime = 2000;
        cross->ambientImageBackupDisplayTime = 4000;
        m_source.document->crossPromotionSettings = cross;
        m_source.document->links = std::make_shared<ZVGameSettings::GameSettings::Links>();
        m_settings.Initialise(&m_source);
        Umbrella::InitialiseGameSettingsUmbrella(&m_settings);

        m_manager = std::make_unique<CrossPromotionManager>();
        m_manager->Initialise();
        // The display gets the bare pointer while the fixture keeps ownership, hence the repeated
        // Initialise in tests that build another manager.
        m_display.Initialise(&m_templates, m_manager.get());
        Umbrella::InitialiseCrossPromotionUmbrella(m_manager.get(), &m_display);

        m_server->Reply("GET", "/cdn/img/a.png", Png());
        // A playable clip of 5 s. The fade test finds 250 frames in it, which makes 50 frames a
        // second.
        m_server->Reply("GET", "/v/clip.mp4", TestHttpReply::Text("DVKVIDEO 5"));
    }
    // The core stops while the manager and the server still exist, and the manager goes before the
    // server it downloads from.
    void TearDown() override {
        StopCore();
        m_manager.reset();
        m_server.reset();
    }

    // Produces genuine PNG bytes by saving an image through the engine and reading the file back,
    // so the picture passes through real decoding on its way to the screen.
    static TestHttpReply Png() {
        eng::Image image;
        image.width = 2;
        image.height = 1;
        // Four bytes per pixel for two pixels: one red and one blue, both opaque.
        image.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
        const std::string path = eng::Folders::PersistentDataPath() + "/source.png";
        EXPECT_TRUE(eng::SavePng(image, path));
        TestHttpReply reply = TestHttpReply::Text(eng::Files::ReadText(path).value_or(""));
        reply.contentType = "image/png";
        return reply;
    }

    // One answer: the ads in order; each location name gets a record with its settings.
    void Answer(const std::vector<AdSpec>& ads, const std::map<std::string, std::string>& settings) {
        std::string hits = "{";
        std::string order = "[";
        for (const AdSpec& ad : ads) {
            // The text starts as a single "{", so a length above 1 means an entry is already there
            // and a comma is due.
            if (hits.size() > 1) hits += ",", order += ",";
            // The values are pasted in without escaping, so ids, names and addresses must not
            // contain quotes or backslashes. The ad refers to its location as "loc-" plus the
            // name, which has to match a key written in the second loop.
            hits += "\"" + ad.id + R"(": {"object_id": ")" + ad.id +
                    R"(", "object_type": "cross_promotion_ad", "name": "name-)" + ad.id +
                    R"(", "location_id": "loc-)" + ad.location + R"(", "video_url": ")" + ad.video +
                    R"(", "backup_image_url": ")" + ad.image + R"(", "loop_count": )" +
                    std::to_string(ad.loopCount) + R"(, "timer_ms": )" + std::to_string(ad.timerMs) +
                    R"(, "status": ")" + ad.status + R"(", "actioned_url": ")" + ad.action + "\"}";
            // The ids are also listed in an array, which carries the order of the ads; `hits` is
            // an object keyed by id, so ids must differ within one answer.
            order += "\"" + ad.id + "\"";
        }
        std::string locations = "{";
        for (const auto& [name, custom] : settings) {
            if (locations.size() > 1) locations += ",";
            // `custom` goes in as raw JSON and has to be a complete object, if only "{}".
            locations += R"("loc-)" + name + R"(": {"object_id": "loc-)" + name +
                         R"(", "object_type": "cross_promotion_location", "name": ")" + name +
                         R"(", "show_ads": true, "custom_settings": )" + custom + "}";
        }
        const std::string json =
            R"({"hits": )" + hits + R"(}, "order": )" + order + R"(], "helper_objects": )" + locations + "}}";
        ZVCore::Value decoded = ZVServer::Server::JSON::JsonDecode(json);
        // A failure here returns from Answer only; the calling test carries on with no ads
        // delivered.
        ASSERT_TRUE(decoded.IsHashtable()) << json;
        // Calls the handler for a successful request directly, so no request for the list itself
        // is involved. The empty weak pointer means there is no server cache behind the answer.
        m_manager->GetCrossPromotionSuccess(std::make_shared<ZVServer::Server::ResponseObjectHandler>(
            *decoded.AsHashtable(), std::weak_ptr<ZVServer::Server::ServerCache>()));
    }

    void RunFor(double seconds, double dt = 1.0 / 60.0) { m_engine->RunFor(seconds, dt); }

    std::string Clip() const { return m_server->Url("/v/clip.mp4"); }
    bool ClipCached() { return m_manager->Cache().IsVideoCached(Clip(), false); }
    // Accepts a null player because it is polled while the display is still being built. Alpha and
    // SpriteName do not, so they are for use once a player is there.
    static bool Visible(const CrossPromotion* player) {
        const eng::Object* visual = player ? player->m_visualContainer.Get() : nullptr;
        return visual && visual->ActiveSelf();
    }
    static float Alpha(const CrossPromotion* player) { return player->m_image.Get()->GetColour().a; }
    static std::string SpriteName(const CrossPromotion* player) {
        const auto& sprite = player->m_image.Get()->GetSprite();
        return sprite ? sprite->Name() : std::string();
    }

    std::unique_ptr<eng::test::TestHttpServer> m_server;
    ZVCore::CoreUI m_coreUI;
    ZVCore::NetworkSettingsManager m_network;
    ZVCore::WebResourcesManager m_web;
    ZVXPromo::test::SettingsSource m_source{std::make_shared<ZVGameSettings::GameSettings::GameSettings>()};
    ZVGameSettings::GameSettingsManager m_settings;
    Templates m_templates;
    std::unique_ptr<CrossPromotionManager> m_manager;
    // Declared last and so destroyed first, before the templates it was given a pointer to.
    CrossPromotionDisplay m_display;
};

TEST_F(CrossPromotionDisplayTest, AmbientPlaysVideoRepeatsPausesShowsStillImageAndMovesOn) {
    m_server->Reply("GET", "/cdn/img/b.png", Png());
    // Three slots in order: a video played twice, a pause of 3 s, and a still image with no timer
    // that stays for the fallback of 4 s.
    Answer({{.id = "a1", .location = "Ambient", .video = Clip(), .image = "img/a.png", .loopCount = 1},
            {.id = "a2", .location = "Ambient", .timerMs = 3000, .status = "empty"},
            {.id = "a3", .location = "Ambient", .image = "img/b.png"}},
           {{"Ambient", "{}"}});
    ASSERT_TRUE(RunUntil([&] { return ClipCached(); }));
    CrossPromotionLocation* location = m_manager->GetLocationSettings("Ambient");

    eng::Object& container = eng::Object::Create("AmbientContainer");
    ASSERT_TRUE(m_display.TryShowCrossPromotionAmbient(&container));
    ASSERT_EQ(container.ChildCount(), 1);
    auto* ambient = container.GetComponentInChildren<CrossPromotionAmbient>();
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->AnalyticsLocation(), "demo_loc");
    EXPECT_EQ(ambient->Location(), location);

    // First play of the video: it fades in from transparent and has its own sound.
    CrossPromotion* player = ambient->Player();
    ASSERT_TRUE(RunUntil([&] { return ambient->Player() && Visible(ambient->Player()); }));
    player = ambient->Player();
    // Keeping this reference holds the first video player alive, so the next one cannot be created
    // at the same address and the comparison further down is reliable.
    const std::shared_ptr<eng::sdk::VideoPlayer> first = player->VideoPlayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Path(), *m_manager->Cache().GetCachedVideo(Clip()));
    EXPECT_EQ(SpriteName(player), "crosspromotion-video");
    EXPECT_FLOAT_EQ(Alpha(player), 0.0f);
    // Still 0 during the first of two plays: the index moves on when the last play of a slot
    // starts, not when it ends.
    EXPECT_EQ(location->Index(), 0);
    // The still image is fetched too (it is what shows when a video cannot play).
    ASSERT_TRUE(RunUntil([&] { return !player->IsImageLoading(); }));
    // Two seconds into a clip of 5 s lie past the fade-in and well before the fade-out.
    RunFor(2.0);
    EXPECT_FLOAT_EQ(Alpha(player), 1.0f);

    // A full-screen ad mutes it until the ad was shown.
    ASSERT_NE(player->AudioSource(), nullptr);
    ZVCore::AdEvents::SendAdStartedShowEvent();
    EXPECT_TRUE(first->IsMuted());
    EXPECT_FLOAT_EQ(player->AudioSource()->Volume(), 0.0f);
    ZVCore::AdEvents::SendAdShownEvent("before_results");
    EXPECT_FALSE(first->IsMuted());
    EXPECT_FLOAT_EQ(player->AudioSource()->Volume(), 1.0f);

    // loop_count 1: a second play, after which the location has moved on.
    first->ReachEnd();
    // A repeat uses a new video player object instead of rewinding the old one, so a changed
    // pointer marks the second play.
    ASSERT_TRUE(RunUntil([&] { return player->VideoPlayer() && player->VideoPlayer() != first; }));
    EXPECT_EQ(location->Index(), 1);
    ASSERT_TRUE(RunUntil([&] { return player->VideoPlayer()->IsPrepared(); }));
    EXPECT_TRUE(Visible(player));

    // The pause slot hides the ad for 3 s of game time.
    player->VideoPlayer()->ReachEnd();
    ASSERT_TRUE(RunUntil([&] { return !Visible(player); }));
    EXPECT_EQ(player->VideoPlayer(), nullptr);
    // The pause slot counts as used as soon as it begins, so the index already points at the still
    // image.
    EXPECT_EQ(location->Index(), 2);
    // Just short of the 3 s pause, to show that it does not end early.
    RunFor(2.8);
    EXPECT_FALSE(Visible(player));
    EXPECT_EQ(location->Index(), 2);

    // The still image without a timer stays for imageBackupDisplayTime, then the list is over.
    ASSERT_TRUE(RunUntil([&] { return Visible(player); }));
    EXPECT_EQ(SpriteName(player), "crosspromotion-image");
    EXPECT_FLOAT_EQ(Alpha(player), 1.0f);
    EXPECT_EQ(location->Index(), 3);
    // 3.8 s and then 0.4 s more fall on either side of the 4000 ms fallback time.
    RunFor(3.8);
    EXPECT_TRUE(Visible(player));
    RunFor(0.4);
    EXPECT_FALSE(Visible(player));
    // The index equals the number of slots, so nothing is left to show and a new request for the
    // same container is refused.
    EXPECT_FALSE(location->CanShow());
    EXPECT_FALSE(m_display.TryShowCrossPromotionAmbient(&container));
}

TEST_F(CrossPromotionDisplayTest, ContinuousVideoFadesOverHalfASecondOfFixedSteps) {
    Answer({{.id = "a1", .location = "Ambient", .video = Clip(), .image = "img/a.png", .loopCount = -1}},
           {{"Ambient", "{}"}});
    ASSERT_TRUE(RunUntil([&] { return ClipCached(); }));
    // Fixed step -> frames of fade: 0.02 s -> 25, 0.01 s -> 50. A 5 s stand-in has 250 frames.
    for (const auto& [fixedStep, fadeFrames] : {std::pair{0.02f, 25.0f}, std::pair{0.01f, 50.0f}}) {
        SCOPED_TRACE(fixedStep);
        eng::Time::SetFixedDeltaTime(fixedStep);
        eng::Object& container = eng::Object::Create("AmbientContainer");
        ASSERT_TRUE(m_display.TryShowCrossPromotionAmbient(&container));
        auto* ambient = container.GetComponentInChildren<CrossPromotionAmbient>();
        ASSERT_TRUE(RunUntil([&] { return ambient->Player() && Visible(ambient->Player()); }));
        CrossPromotion* player = ambient->Player();
        const std::shared_ptr<eng::sdk::VideoPlayer> video = player->VideoPlayer();
        ASSERT_EQ(video->FrameCount(), 250);
        // The change of alpha in one video frame: 1/25 = 0.04 or 1/50 = 0.02. It serves as the
        // tolerance, since the engine step and the video frame need not line up.
        const float oneFrame = 1.0f / fadeFrames;
        // 0.2 s at 50 frames a second is about frame 10, so alpha should be near 10/25 = 0.4 in
        // the first pass and 10/50 = 0.2 in the second.
        RunFor(0.2, 0.02);
        EXPECT_NEAR(Alpha(player), static_cast<float>(video->Frame()) / fadeFrames, oneFrame);
        // Checks against the elapsed time as well, because the line above would also hold if the
        // video were stuck on a wrong frame.
        EXPECT_NEAR(Alpha(player), 10.0f / fadeFrames, 2 * oneFrame);
        RunFor(2.0, 0.02);
        EXPECT_FLOAT_EQ(Alpha(player), 1.0f);
        // 4.8 s have now run, which is about frame 240. The 10 frames left give the same 0.4 or
        // 0.2 on the way out.
        RunFor(2.6, 0.02);
        EXPECT_NEAR(Alpha(player), static_cast<float>(250 - video->Frame()) / fadeFrames, oneFrame);
        EXPECT_LT(Alpha(player), 1.0f);

        // loop_count -1: it plays again and again and the location never moves on.
        for (int play = 0; play < 3; ++play) {
            // Held for the same reason as in the ambient test: the old player must stay alive
            // while the new pointer is compared with it.
            const std::shared_ptr<eng::sdk::VideoPlayer> ending = player->VideoPlayer();
            ending->ReachEnd();
            ASSERT_TRUE(RunUntil([&] {
                return player->VideoPlayer() && player->VideoPlayer() != ending &&
                       player->VideoPlayer()->IsPrepared();
            }));
        }
        EXPECT_EQ(m_manager->GetLocationSettings("Ambient")->Index(), 0);
        // Removes this ambient and lets a few frames pass, so the next fixed step starts without a
        // second player on the same location.
        eng::Destroy(&container);
        RunFor(0.1);
    }
}

TEST_F(CrossPromotionDisplayTest,
       BootInterstitialCountsDownTheCloseButtonInRealTimeAndReportsItsLocationOnce) {
    // The Boot entry has no picture. It allows the boot interstitial, while the picture, the close
    // delay and the name reported to listeners come from the Interstitial location.
    Answer({{.id = "i1", .location = "Interstitial", .image = "img/a.png", .timerMs = 1000},
            {.id = "b1", .location = "Boot"}},
           {{"Interstitial", R"({"delayBeforeClose": 2500, "coolDown": 30000})"}, {"Boot", "{}"}});
    std::vector<std::string> heard;
    // Both listeners write into one list with different prefixes, so the order of the two events
    // can be checked as well as their number.
    ZVAds::AdEvents::CrossPromotionAdShown.Subscribe(
        [&](const std::string& l) { heard.push_back("xpromo " + l); });
    ZVCore::AdEvents::AdShown.Subscribe([&](const std::string& l) { heard.push_back("ad " + l); });
    int finished = 0;
    ASSERT_TRUE(m_display.TryShowBootPromotionInterstitial([&] { ++finished; }));
    // One attempt per process.
    EXPECT_FALSE(m_display.TryShowBootPromotionInterstitial([&] { ++finished; }));

    auto* popup = m_coreUI.GetCanvas()->Owner().GetComponentInChildren<CrossPromotionInterstitialPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->AnalyticsLocation(), "boot");
    const auto countDown = [&] { return popup->m_closeButtonTimerText.Get()->Text(); };
    const auto iconShown = [&] { return popup->m_closeButtonIconObject.Get()->ActiveSelf(); };
    // The remaining time is rounded up to whole seconds: 2.5 s shows 3, after 0.7 s the 1.8 s left
    // show 2, and after 1.7 s the 0.8 s left show 1. At 2.7 s the delay is over and the icon takes
    // the place of the number.
    EXPECT_EQ(countDown(), "3");
    EXPECT_FALSE(iconShown());

    // The game is paused: the count-down still runs, the ad stays.
    eng::Time::SetTimeScale(0.0f);
    RunFor(0.7);
    EXPECT_EQ(countDown(), "2");
    RunFor(1.0);
    EXPECT_EQ(countDown(), "1");
    EXPECT_FALSE(iconShown());
    RunFor(1.0);
    EXPECT_TRUE(iconShown());
    EXPECT_FALSE(popup->m_closeButtonTimerObject.Get()->ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return Visible(popup->Player()); }));
    // Nothing is reported while the ad is open; both events come when it is closed.
    EXPECT_TRUE(heard.empty());

    popup->PressedX();
    // The close is finished in the following frames, so the callback is checked only after some
    // have run.
    RunFor(0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"xpromo Interstitial", "ad Interstitial"}));
    // Game time runs again before the clock checks below; the scale is a global setting and not
    // one of the popup.
    eng::Time::SetTimeScale(1.0f);

    // coolDown 30 s: still cooling down 30 s later, no more at 31 s.
    const std::int64_t shown =
        Umbrella::Core()->GetLong(ZVCore::BucketCrossPromotion::INTERSTITIAL_SHOWN_TIMESTAMP, 0) * 1000;
    // The save data holds whole seconds, which the multiplication turns into milliseconds. A
    // result of 0 would mean that showing the ad was never recorded.
    ASSERT_GT(shown, 0);
    eng::Time::SetEpochMs(shown + 30'000);
    EXPECT_TRUE(m_display.IsCrossPromotionCoolingDown());
    eng::Time::SetEpochMs(shown + 31'000);
    EXPECT_FALSE(m_display.IsCrossPromotionCoolingDown());
}

TEST_F(CrossPromotionDisplayTest, AnInterstitialThatCannotShowItsAdClosesItselfAndTheCallerHears) {
    m_server->Reply("GET", "/cdn/img/missing.png", TestHttpReply::Text("no", 404));
    Answer({{.id = "i1", .location = "Interstitial", .image = "img/missing.png"}}, {{"Interstitial", "{}"}});
    int finished = 0;
    m_display.ShowCrossPromotionInterstitial([&] { ++finished; }, "level_end");
    ASSERT_TRUE(RunUntil([&] { return finished > 0; }));
    // Further frames after the first callback, so that a second one would be noticed.
    RunFor(0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(m_coreUI.GetCanvas()->Owner().GetComponentInChildren<CrossPromotionInterstitialPopup>(),
              nullptr);

    // No interstitial location at all: the popup closes at once.
    m_manager = std::make_unique<CrossPromotionManager>();
    // The manager just made has received no answer and so knows no locations. The display still
    // points at the previous one until it is initialised again.
    m_display.Initialise(&m_templates, m_manager.get());
    m_display.ShowCrossPromotionInterstitial([&] { ++finished; }, "level_end");
    RunFor(0.1);
    // The total over both parts: one call for the missing image and one for the missing location.
    EXPECT_EQ(finished, 2);
}

// One banner and its outcome. `played` and `failed` are the expected numbers of callbacks, and in
// each row they add up to one.
struct BannerCase {
    const char* name;
    AdSpec ad;
    // The clip is cached as usual, but its player does not become ready, so the banner has to give
    // up waiting for it.
    bool neverPrepared;
    int played;
    int failed;
    // The bytes cached for the clip before the banner shows; none keeps the playable clip.
    const char* cachedClip = nullptr;
    // The clip is still cached once the banner is gone.
    bool clipKept = true;
};

TEST_F(CrossPromotionDisplayTest, ABannerPlaysOneAdThenRemovesItselfAndReportsOnce) {
    m_server->Reply("GET", "/cdn/img/missing.png", TestHttpReply::Text("no", 404));
    const BannerCase cases[] = {
        {"still image", {.id = "s", .location = "Banner", .image = "img/a.png", .timerMs = 500}, false, 1, 0},
        {"video never prepared: still image instead",
         {.id = "v", .location = "Banner", .video = "", .image = "img/a.png", .timerMs = 500},
         true,
         1,
         0},
        {"no picture at all", {.id = "n", .location = "Banner", .image = "img/missing.png"}, false, 0, 1},
        {"location may not show", {.id = "x", .location = "Elsewhere", .image = "img/a.png"}, false, 0, 1},
        {"foreign cached file: still image instead, file forgotten",
         {.id = "f", .location = "Banner", .image = "img/a.png", .timerMs = 500},
         false,
         1,
         0,
         "<html>not a video</html>",
         false},
        {"truncated cached file: still image instead, file forgotten",
         {.id = "t", .location = "Banner", .image = "img/a.png", .timerMs = 500},
         false,
         1,
         0,
         "DVKVID",
         false},
    };
    // Taken by copy, because the addresses of the clips depend on the running server and are
    // filled in for each row.
    for (BannerCase banner : cases) {
        SCOPED_TRACE(banner.name);
        if (banner.neverPrepared) {
            banner.ad.video = Clip();
            // A static setting that affects the players made from here on; it is put back at the
            // end of the row.
            eng::sdk::VideoPlayer::SetPrepareDelay(eng::sdk::NEVER);
        }
        if (banner.cachedClip) {
            // A clip of its own: the playable one of the earlier cases stays cached.
            banner.ad.video = m_server->Url("/v/" + banner.ad.id + ".mp4");
            // The reply has to be in place before Answer, which starts the download.
            m_server->Reply("GET", "/v/" + banner.ad.id + ".mp4", TestHttpReply::Text(banner.cachedClip));
        }
        // The position in a location's list is kept in the save data and survives a new manager.
        // Without the reset, a row would start after the ad used by the row before and find
        // nothing to show.
        ZVCore::Umbrella::Core()->SetInt(ZVCore::BucketCrossPromotion::CROSS_PROMOTION_LOC_INDEX, 0,
                                         "Banner");
        m_manager = std::make_unique<CrossPromotionManager>();
        m_display.Initialise(&m_templates, m_manager.get());
        Answer({banner.ad}, {{banner.ad.location, "{}"}});
        const auto videoCached = [&] { return m_manager->Cache().IsVideoCached(banner.ad.video, false); };
        if (!banner.ad.video.empty()) {
            // Even the unplayable bytes count as cached at this point; they are found out only
            // when the banner tries to play them.
            ASSERT_TRUE(RunUntil(videoCached));
        }
        int played = 0;
        int failed = 0;
        m_display.ShowCrossPromotionBanner([&] { ++played; }, [&] { ++failed; });
        // The banner exists right after the call in the failing rows too, so a failure is reported
        // in a later frame and not from within the call.
        ASSERT_NE(m_display.Banner(), nullptr);
        if (banner.neverPrepared) {
            // Not prepared within MaxWaitTime (2 s): the still image shows instead.
            RunFor(1.5);
            // After 1.5 s the wait of 2 s is not over, so neither the video nor the still image
            // may be visible yet.
            EXPECT_FALSE(Visible(m_display.Banner()->Player()));
        }
        ASSERT_TRUE(RunUntil([&] { return played + failed > 0; }));
        // Leaves time for a second callback, so that the counts below also prove that the banner
        // reports only once.
        RunFor(1.0);
        EXPECT_EQ(played, banner.played);
        EXPECT_EQ(failed, banner.failed);
        EXPECT_EQ(m_display.Banner(), nullptr);
        EXPECT_EQ(m_coreUI.GetCanvas()->Owner().GetComponentInChildren<CrossPromotionBanner>(true), nullptr);
        if (!banner.ad.video.empty()) {
            // The cache's own answer and the file on disk have to agree: an unplayable clip must
            // be gone from both, and a sound one must remain in both, even when it was not ready
            // in time.
            EXPECT_EQ(videoCached(), banner.clipKept);
            EXPECT_EQ(eng::Files::Exists(CrossPromotionCache::ComposeVideoPath(banner.ad.video, "mp4")),
                      banner.clipKept);
        }
        eng::sdk::VideoPlayer::SetPrepareDelay(0.0);
    }
}

TEST_F(CrossPromotionDisplayTest, APressOpensOnlyWebAndStoreLinks) {
    eng::Object& object = eng::Object::Create("Player");
    auto& player = object.AddComponent<CrossPromotion>();
    const std::pair<const char*, bool> links[] = {{"https://store.example/app?id=1", true},
                                                  {"http://store.example/app", true},
                                                  {"market://details?id=com.example", true},
                                                  {"javascript:alert(1)", false},
                                                  {"file:///etc/passwd", false},
                                                  {"intent://scan/#Intent;end", false},
                                                  {"", false},
                                                  {"/relative/path", false}};
    for (const auto& [url, opens] : links) {
        SCOPED_TRACE(url);
        auto info = std::make_shared<CrossPromotionLocationInfo>();
        auto ad = std::make_shared<CrossPromotionAd>();
        ad->actionUrl = url;
        // Built by hand without a manager, since only the ad's link matters here.
        CrossPromotionLocation location("Settings Popup", info, {ad}, nullptr);
        location.Init();
        player.Initialize(&location, {});
        // The list of opened links grows over the rows, so each row is measured against its length
        // just before the press.
        const std::size_t before = eng::OpenedUrls().size();
        player.PressedAdd();
        const std::vector<std::string> opened = eng::OpenedUrls();
        ASSERT_EQ(opened.size(), before + (opens ? 1 : 0));
        if (opens) {
            EXPECT_EQ(opened.back(), url);
        }
        // The player has to let go of the location here, because it is a local of this round and
        // is destroyed at the closing brace while the player lives on.
        player.Initialize(nullptr, {});
    }
}

TEST_F(CrossPromotionDisplayTest, APlayerDestroyedWhileItsImageDownloadsHearsNothingAfter) {
    // The delay keeps the download open long enough for the banner to be destroyed in the middle
    // of it.
    m_server->Reply("GET", "/cdn/img/slow.png", Png().Delay(std::chrono::milliseconds(300)));
    Answer({{.id = "s", .location = "Banner", .image = "img/slow.png"}}, {{"Banner", "{}"}});
    int outcomes = 0;
    m_display.ShowCrossPromotionBanner([&] { ++outcomes; }, [&] { ++outcomes; });
    CrossPromotion* player = m_display.Banner()->Player();
    ASSERT_TRUE(RunUntil([&] { return player->IsImageLoading(); }));
    // Waits until the request has reached the server, so the banner is destroyed during a real
    // transfer and not before it began.
    ASSERT_TRUE(RunUntil([&] { return !m_server->Received().empty(); }));
    m_display.BannerDestroy();
    const std::string url = m_server->Url("/cdn/img/slow.png");
    // The download itself goes on without its player. Only when it has ended and another second
    // has passed is it certain that no late answer reached the callbacks.
    ASSERT_TRUE(RunUntil([&] { return !ZVCore::WebImage::IsLoading(url); }));
    RunFor(1.0);
    // Destroying the banner from outside counts as neither played nor failed, so neither callback
    // may run.
    EXPECT_EQ(outcomes, 0);
    EXPECT_EQ(m_display.Banner(), nullptr);
}

TEST_F(CrossPromotionDisplayTest, ThePublishButtonHidesWithoutALinkAndOpensIt) {
    eng::Object& hidden = eng::Object::Create("NoLink");
    hidden.AddComponent<PublishButton>();
    // About three frames, enough for the button to find that the settings hold no link and hide
    // its object.
    RunFor(0.05);
    EXPECT_FALSE(hidden.ActiveSelf());

    // Edits the document that the settings manager already uses, so the second button sees the
    // link without another Initialise.
    m_source.document->links->publishingLink = "https://publisher.example/games";
    m_source.document->links->publishingBannerURI = "img/a.png";
    eng::Object& shown = eng::Object::Create("Publish");
    auto& button = shown.AddComponent<PublishButton>();
    // Assigned before any frame runs, so the picture has a place to go once it has been
    // downloaded.
    button.m_banner = shown.AddComponent<eng::UIImage>();
    ASSERT_TRUE(RunUntil([&] { return button.m_banner.Get()->GetSprite().has_value(); }));
    EXPECT_TRUE(shown.ActiveSelf());
    button.OnPublishPressed();
    ASSERT_FALSE(eng::OpenedUrls().empty());
    EXPECT_EQ(eng::OpenedUrls().back(), "https://publisher.example/games");
}

// Clicks the active button on the object named `name` under `root`.
bool Click(const eng::Object& root, std::string_view name) {
    return ZVXPromo::test::ClickButton(root, name);
}

TEST_F(CrossPromotionDisplayTest, TheContentTemplatesPlayTheirAdsAndTheirButtonsWork) {
    content::RegisterCrossPromotionTemplates();
    auto& configuration =
        eng::Object::Create("CrossPromotionInterface").AddComponent<CrossPromotionInterface>();
    configuration.m_prefabCrossPromotionAmbient =
        eng::Template::FromPath(content::CROSS_PROMOTION_AMBIENT_TEMPLATE);
    configuration.m_prefabCrossPromotionInterstitial =
        eng::Template::FromPath(content::CROSS_PROMOTION_INTERSTITIAL_TEMPLATE);
    configuration.m_prefabCrossPromotionBanner =
        eng::Template::FromPath(content::CROSS_PROMOTION_BANNER_TEMPLATE);
    // Replaces the delegate given in SetUp, so that the three displays are now made from the
    // registered content templates.
    m_display.Initialise(&configuration, m_manager.get());
    Answer(
        {{.id = "a", .location = "Ambient", .image = "img/a.png", .action = "https://store.example/ambient"},
         {.id = "i", .location = "Interstitial", .image = "img/a.png", .action = "https://store.example/i"},
         {.id = "b", .location = "Boot"},
         {.id = "n", .location = "Banner", .image = "img/a.png", .timerMs = 500}},
        {{"Ambient", "{}"},
         {"Interstitial", R"({"delayBeforeClose": 1000})"},
         {"Boot", "{}"},
         {"Banner", "{}"}});

    // The ambient ad: its picture with "Play now" under it; a press opens the ad's store link.
    eng::Object& container = eng::Object::Create("AmbientContainer");
    ASSERT_TRUE(m_display.TryShowCrossPromotionAmbient(&container));
    auto* ambient = container.GetComponentInChildren<CrossPromotionAmbient>();
    ASSERT_TRUE(RunUntil([&] { return ambient->Player() && Visible(ambient->Player()); }));
    // Searched by name in the whole scene, which works because only one ambient exists in this
    // test.
    const eng::Object* playNow = eng::Object::Find("PlayNow");
    ASSERT_NE(playNow, nullptr);
    EXPECT_TRUE(playNow->ActiveSelf());
    ASSERT_TRUE(Click(container, "Visual"));
    EXPECT_EQ(eng::OpenedUrls(), std::vector<std::string>{"https://store.example/ambient"});

    // The boot interstitial: the close icon takes presses only after the delay.
    int finished = 0;
    ASSERT_TRUE(m_display.TryShowBootPromotionInterstitial([&] { ++finished; }));
    eng::Object* popup = eng::Object::Find("CrossPromotionInterstitial");
    ASSERT_NE(popup, nullptr);
    // Click only presses an active button, so false here means that the close icon is not
    // available before the delay of 1000 ms has passed.
    EXPECT_FALSE(Click(*popup, "CloseIcon"));
    RunFor(1.2);
    ASSERT_TRUE(Click(*popup, "CloseIcon"));
    RunFor(0.1);
    EXPECT_EQ(finished, 1);

    // The banner plays its still image once and goes.
    int played = 0;
    // The failure callback is left out on purpose; only a successful play is expected.
    m_display.ShowCrossPromotionBanner([&] { ++played; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return played > 0; }));
    RunFor(0.1);
    EXPECT_EQ(m_display.Banner(), nullptr);
    EXPECT_EQ(eng::Object::Find("CrossPromotionBanner"), nullptr);
}

TEST_F(CrossPromotionDisplayTest, InterstitialAndBannerRulesAskTheNetworkAndCountRefusals) {
    Answer({{.id = "i", .location = "Interstitial", .image = "img/a.png"},
            {.id = "b", .location = "Boot"},
            {.id = "n", .location = "Banner", .image = "img/a.png"}},
           {{"Interstitial", R"({"adsBeforeFirst": 1})"},
            {"Boot", "{}"},
            {"Banner", R"({"adsBeforeFirst": 2})"}});
    // Changes the reachability of the device profile. A local network is enough to count as
    // online.
    const auto offline = [](bool off) {
        eng::Device::Edit([off](eng::DeviceProfile& profile) {
            profile.reachability = off ? eng::Reachability::None : eng::Reachability::LocalNetwork;
        });
    };
    offline(true);
    // These refusals come from the missing network and must not count towards adsBeforeFirst, or
    // the banner would be allowed too early further down.
    EXPECT_FALSE(m_display.CanShowCrossPromotionInterstitial());
    EXPECT_FALSE(m_display.CanShowCrossPromotionBanner());
    // Offline the boot attempt is not used up.
    EXPECT_FALSE(m_display.TryShowBootPromotionInterstitial(nullptr));
    offline(false);

    // Each refused banner request counts an ad: the third one shows.
    EXPECT_FALSE(m_display.CanShowCrossPromotionBanner());
    EXPECT_FALSE(m_display.CanShowCrossPromotionBanner());
    EXPECT_TRUE(m_display.CanShowCrossPromotionBanner());
    // The interstitial only counts the full-screen ads it is told about.
    EXPECT_FALSE(m_display.CanShowCrossPromotionInterstitial());
    // Asked twice to show that the refusal itself does not count: with adsBeforeFirst at 1, a
    // counted refusal would have allowed the second request.
    EXPECT_FALSE(m_display.CanShowCrossPromotionInterstitial());
    // One other full-screen ad is reported, which satisfies the adsBeforeFirst of 1.
    m_display.OtherInsterstitialShown();
    EXPECT_TRUE(m_display.CanShowCrossPromotionInterstitial());

    EXPECT_TRUE(m_display.TryShowBootPromotionInterstitial(nullptr));
    EXPECT_EQ(m_display.BootInterstitialLocation(), "Boot");
}

} // namespace
} // namespace ZVCrossPromotion::test
