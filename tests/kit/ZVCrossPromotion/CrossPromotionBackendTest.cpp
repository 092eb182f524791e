// Location cross-promotion over the TLS test backend: the locations list fetched, each location's video
// downloaded into the persistent data folder and listed in the cache's list file, and played by the ambient
// component.
#include "content/templates/KitTemplates.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/sdk/VideoPlayer.hpp"
#include "engine/storage/Files.hpp"
#include "engine/storage/Folders.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionDisplay.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionInterface.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionManager.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotion.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotionAmbient.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "tests/kit/ZVXPromo/XPromoBackendRun.hpp"
#include "tests/kit/ZVXPromo/XPromoTestSupport.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ZVCrossPromotion::test {
namespace {

// Holds the manager in the fixture so that a test can replace it halfway, which is how a second
// start over the same data folder is played out.
class CrossPromotionBackendTest : public ZVXPromo::test::XPromoBackendRun {
protected:
    // Lets the manager go while the backend and the engine of the base fixture still exist.
    void TearDown() override { m_manager.reset(); }

    std::unique_ptr<CrossPromotionManager> m_manager;
};

TEST_F(CrossPromotionBackendTest, LocationsCacheTheirVideosOnceInThePersistentFolderAndSlowOnesTimeOut) {
    m_xpromo->AddFixture("loop.mp4");
    // The server takes this request and does not answer it, so the download can only end through
    // the time limit set below.
    m_backend->Script("GET", "cdn/slow.mp4", eng::test::TestBackendReply::Hang());
    const std::string clip = m_xpromo->ContentHost() + "loop.mp4";
    const std::string slow = m_xpromo->ContentHost() + "slow.mp4";
    m_xpromo->AddLocation("L1", "Ambient");
    m_xpromo->AddLocation("L2", "Boot");
    m_xpromo->AddLocationAd({"a1", "L1", clip, "https://store.example/ragdoll-rally"});
    m_xpromo->AddLocationAd({"b1", "L2", slow, "https://store.example/ragdoll-rally"});
    // In milliseconds, and set before the kit and the manager start, so that the limit already
    // applies to the first download.
    m_source.document->crossPromotionSettings->maxAdDownloadTime = 300;
    StartKit();

    m_manager = std::make_unique<CrossPromotionManager>();
    m_manager->Initialise();
    CrossPromotionCache& cache = m_manager->Cache();
    // All three parts are needed. Before the answer arrives the slow clip is not downloading
    // either, so its last condition would hold too early without the check for the Boot location.
    ASSERT_TRUE(RunUntil([&] {
        return m_manager->GetLocationSettings("Boot") && cache.IsVideoCached(clip, false) &&
               !cache.IsDownloading(slow);
    }));
    EXPECT_TRUE(m_manager->CanShowCrossPromotionAtLocation("Ambient"));
    // A location the answer does not carry is not ready.
    EXPECT_EQ(m_manager->GetLocationSettings("Banner"), nullptr);
    EXPECT_FALSE(m_manager->CanShowCrossPromotionAtLocation("Banner"));

    // The video sits in the persistent folder under its digest, and the list file names it.
    const std::optional<std::string> path = cache.GetCachedVideo(clip);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, CrossPromotionCache::ComposeVideoPath(clip, "mp4"));
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // path begins with the persistent folder.
    EXPECT_EQ(path->rfind(eng::Folders::PersistentDataPath() + "/", 0), 0u);
    EXPECT_EQ(eng::Files::ReadText(*path), eng::test::XPromoBackend::Fixture("loop.mp4"));
    const ZVCore::Value list = ZVServer::Server::JSON::JsonDecode(
        eng::Files::ReadText(eng::Folders::PersistentDataPath() + CrossPromotionCache::LIST_PATH)
            .value_or(""));
    ASSERT_NE(list.AsArrayList(), nullptr);
    // Exactly one entry: the clip that timed out must not be listed beside the one that arrived.
    ASSERT_EQ(list.AsArrayList()->Count(), 1);
    const ZVCore::Hashtable* entry = (*list.AsArrayList())[0].AsHashtable();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetString("URL"), clip);
    EXPECT_EQ(entry->GetString("format"), "mp4");

    // The download that took longer than the settings allow left nothing behind.
    EXPECT_FALSE(cache.IsVideoCached(slow, false));
    EXPECT_FALSE(eng::Files::Exists(CrossPromotionCache::ComposeVideoPath(slow, "mp4")));

    // Started again, the manager finds the video through its list file and downloads it no more.
    m_manager = std::make_unique<CrossPromotionManager>();
    // The new manager shares nothing in memory with the old one, so whatever it knows of the clip
    // comes from the files in the persistent folder.
    m_manager->Initialise();
    ASSERT_TRUE(RunUntil([&] { return m_manager->GetLocationSettings("Ambient") != nullptr; }));
    EXPECT_TRUE(m_manager->Cache().IsVideoCached(clip, false));
    // Gives an unwanted second download a few frames to reach the backend before the requests are
    // counted.
    m_run->engine.RunFrames(5, ZVServer::test::KitServerRun::DT);
    // The backend's record spans the whole test, so the single call is the one made by the first
    // manager.
    EXPECT_EQ(m_backend->Calls("GET", "cdn/loop.mp4").size(), 1u);
    EXPECT_EQ(m_xpromo->Faults(), std::vector<std::string>{});
}

// One link and what a press on it may open. `opened` is the complete list of opened addresses, so
// an empty one means the press was refused.
struct LinkCase {
    const char* name;
    const char* actionedUrl;
    std::vector<std::string> opened;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures instead of the raw bytes of the struct.
void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

// The base is already a test fixture, so only the parameter interface is added; deriving from
// TestWithParam would bring in a second ::testing::Test.
class CrossPromotionAmbientBackendTest : public CrossPromotionBackendTest,
                                         public ::testing::WithParamInterface<LinkCase> {};

TEST_P(CrossPromotionAmbientBackendTest, TheAmbientPlaysTheFetchedVideoAndOpensOnlyAWebOrStoreLink) {
    const LinkCase& c = GetParam();
    m_xpromo->AddFixture("loop.mp4");
    const std::string clip = m_xpromo->ContentHost() + "loop.mp4";
    m_xpromo->AddLocation("L1", "Ambient");
    m_xpromo->AddLocationAd({"a1", "L1", clip, c.actionedUrl});
    // Far longer than the limit in the time-out test, because here the download has to succeed.
    m_source.document->crossPromotionSettings->maxAdDownloadTime = 2000;
    StartKit();
    content::RegisterCrossPromotionTemplates();
    auto& configuration =
        eng::Object::Create("CrossPromotionInterface").AddComponent<CrossPromotionInterface>();
    configuration.m_prefabCrossPromotionAmbient =
        eng::Template::FromPath(content::CROSS_PROMOTION_AMBIENT_TEMPLATE);
    m_manager = std::make_unique<CrossPromotionManager>();
    m_manager->Initialise();
    CrossPromotionDisplay display;
    display.Initialise(&configuration, m_manager.get());
    // The display is asked only after the clip is on disk, since the ambient plays the local file
    // and this ad is given no still image here.
    ASSERT_TRUE(RunUntil([&] { return m_manager->Cache().IsVideoCached(clip, false); }));

    // The ambient plays the video the backend served, from the persistent folder.
    eng::Object& container = eng::Object::Create("AmbientContainer");
    ASSERT_TRUE(display.TryShowCrossPromotionAmbient(&container));
    auto* ambient = container.GetComponentInChildren<UI::CrossPromotionAmbient>();
    ASSERT_NE(ambient, nullptr);
    // Shown once the video's first frame is there.
    ASSERT_TRUE(RunUntil([&] {
        // The player may not exist yet in the first frames, so each step of the chain is checked
        // before the next one is used.
        const UI::CrossPromotion* player = ambient->Player();
        const eng::Object* visual = player ? player->m_visualContainer.Get() : nullptr;
        return visual && visual->ActiveSelf() && player->VideoPlayer();
    }));
    EXPECT_EQ(ambient->Player()->VideoPlayer()->Path(), CrossPromotionCache::ComposeVideoPath(clip, "mp4"));

    // A press opens the ad's link only when it is a web or store link.
    ASSERT_TRUE(ZVXPromo::test::ClickButton(container, "Visual"));
    // Compares the whole list, so a refused link that was opened and an allowed one that was
    // opened twice would both fail.
    EXPECT_EQ(eng::OpenedUrls(), c.opened);
    EXPECT_EQ(m_xpromo->Faults(), std::vector<std::string>{});
}

// An https link passes through unchanged, while the intent and javascript schemes must open
// nothing.
const LinkCase LINK_CASES[] = {
    {"StoreLink", "https://store.example/ragdoll-rally", {"https://store.example/ragdoll-rally"}},
    {"AppIntent", "intent://store/ragdoll-rally#Intent;end", {}},
    {"Script", "javascript:alert(1)", {}},
};

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Backend, CrossPromotionAmbientBackendTest, ::testing::ValuesIn(LINK_CASES),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

} // namespace
} // namespace ZVCrossPromotion::test
