/*
 * Feeds hand-built server answers to the cross promotion manager and checks which ads each
 * location may show, then runs its video cache against a local HTTP server. An answer goes from
 * JSON text through the decoder and a response handler straight into the manager's success
 * callback, so grouping and display rules need no request. Ad positions and counters live in core
 * save data, which must be up before a test uses the manager. The last test alone registers
 * replies on the server.
 */
#include "kit/ZVCrossPromotion/CrossPromotionManager.hpp"

#include "engine/storage/Files.hpp"
#include "engine/storage/Folders.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Utils/Encryption.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "tests/kit/ZVXPromo/XPromoTestSupport.hpp"
#include "tests/support/TestHttpServer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ZVCrossPromotion::test {
namespace {

using eng::test::TestHttpReply;

class CrossPromotionTest : public ZVXPromo::test::XPromoTest {
protected:
    void SetUp() override {
        // A failed start returns here, before the core is up; gtest then skips the test body but
        // still calls TearDown.
        m_server = eng::test::TestHttpServer::StartPlain();
        ASSERT_NE(m_server, nullptr);
        StartCore();
        ZVServer::Requests::RegisterXPromoObjects();
    }
    void TearDown() override {
        // The manager goes first, while the core is still up, and the server last, so teardown
        // undoes SetUp in reverse.
        m_manager.reset();
        StopCore();
        m_server.reset();
    }

    // Answers with ads (JSON objects keyed by id, in order) and locations (keyed by id).
    void Answer(const std::string& hits, const std::string& order, const std::string& locations) {
        const std::string json =
            R"({"hits": )" + hits + R"(, "order": )" + order + R"(, "helper_objects": )" + locations + "}";
        ZVCore::Value decoded = ZVServer::Server::JSON::JsonDecode(json);
        // A failed assertion leaves only this helper, not the calling test, and the manager then
        // keeps its earlier state.
        ASSERT_TRUE(decoded.IsHashtable());
        m_manager->GetCrossPromotionSuccess(std::make_shared<ZVServer::Server::ResponseObjectHandler>(
            *decoded.AsHashtable(), std::weak_ptr<ZVServer::Server::ServerCache>()));
    }
    // The arguments are pasted in unescaped, so a quote or backslash in one would break the JSON.
    std::string Ad(const char* id, const char* location, const std::string& video = "") const {
        return std::string("\"") + id + R"(": {"object_id": ")" + id +
               R"(", "object_type": "cross_promotion_ad", "location_id": ")" + location +
               R"(", "video_url": ")" + video + R"("})";
    }
    // Unlike the name, settings goes in without quotes: it must itself be a JSON object.
    static std::string Location(const char* id, const char* name, const std::string& settings = "{}",
                                bool show = true) {
        return std::string("\"") + id + R"(": {"object_id": ")" + id +
               R"(", "object_type": "cross_promotion_location", "name": ")" + name + R"(", "show_ads": )" +
               (show ? "true" : "false") + R"(, "custom_settings": )" + settings + "}";
    }

    std::unique_ptr<eng::test::TestHttpServer> m_server;
    // Built with the fixture, hence before SetUp has started the core.
    std::unique_ptr<CrossPromotionManager> m_manager = std::make_unique<CrossPromotionManager>();
};

TEST_F(CrossPromotionTest, AdsGroupIntoTheirLocationsAndAMissingLocationIsNotReady) {
    Answer(
        "{" + Ad("a1", "L1") + "," + Ad("b1", "L2") + "," + Ad("a2", "L1") + "," + Ad("x1", "nowhere") + "}",
        R"(["a1", "b1", "a2", "x1"])", "{" + Location("L1", "Ambient") + "," + Location("L2", "Boot") + "}");
    // Lookup goes by the location's name, while ads refer to it by id: "L1" ties a1 and a2 to
    // "Ambient". Ad x1 names an id that no location has and must not disturb the others.
    CrossPromotionLocation* ambient = m_manager->GetLocationSettings("Ambient");
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->AdsCount(), 2u);
    ASSERT_NE(ambient->GetAd(), nullptr);
    EXPECT_EQ(ambient->GetAd()->objectID, "a1");
    EXPECT_TRUE(m_manager->CanShowCrossPromotionAtLocation("Ambient"));
    EXPECT_FALSE(m_manager->CanShowCrossPromotionAtLocation("Banner"));
    EXPECT_EQ(m_manager->GetLocationSettings("Banner"), nullptr);

    // A later answer changes the ads, never the flags the location was made with.
    Answer("{" + Ad("a3", "L1") + "}", R"(["a3"])", "{" + Location("L1", "Ambient", "{}", false) + "}");
    EXPECT_EQ(ambient->AdsCount(), 1u);
    EXPECT_TRUE(ambient->ShowAds());
    // The second answer omits L2, yet its location remains and merely loses its ad.
    EXPECT_EQ(m_manager->GetLocationSettings("Boot")->AdsCount(), 0u);
}

TEST_F(CrossPromotionTest, IndexBootsAndAdsBetweenRules) {
    // The saved positions must be in place before the answer creates the locations. Both lie past
    // the end of their lists, which hold three ads and one.
    ZVCore::Umbrella::Core()->SetInt(ZVCore::BucketCrossPromotion::CROSS_PROMOTION_LOC_INDEX, 5, "Ambient");
    ZVCore::Umbrella::Core()->SetInt(ZVCore::BucketCrossPromotion::CROSS_PROMOTION_LOC_INDEX, 5, "Banner");
    Answer("{" + Ad("a1", "L1") + "," + Ad("a2", "L1") + "," + Ad("a3", "L1") + "," + Ad("b1", "L2") + "}",
           R"(["a1", "a2", "a3", "b1"])",
           "{" +
               Location("L1", "Ambient",
                        R"({"loopList": true, "adsBeforeFirst": 3, "delayBeforeClose": 2500})") +
               "," + Location("L2", "Banner", R"({"loopList": 1})") + "}");
    CrossPromotionLocation* ambient = m_manager->GetLocationSettings("Ambient");
    // With looping on, a position past the end restarts at 0; it is not wrapped by remainder, as 5
    // over 3 ads would give 2.
    EXPECT_EQ(ambient->Index(), 0);
    EXPECT_TRUE(ambient->CanShow());
    // A parameter of the wrong kind reads as its default: no looping, so index 5 cannot show.
    EXPECT_FALSE(m_manager->CanShowCrossPromotionAtLocation("Banner"));
    EXPECT_FLOAT_EQ(ambient->GetDelayBeforeClose(), 2.5f);

    // With adsBeforeFirst at 3, counts 0, 1 and 2 are refused and 3 is accepted. After that yes
    // the saved counter reads 0; the default of -1 would reveal a counter that was never stored.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ambient->CanShow_AdsBetween());
        ambient->IncreaseAdsBetweenCounter();
    }
    EXPECT_TRUE(ambient->CanShow_AdsBetween());
    EXPECT_EQ(ZVCore::Umbrella::Core()->GetInt(ZVCore::BucketCrossPromotion::BANNER_COUNTER, -1, "Ambient"),
              0);

    // Boots: 2 before the first, 1 between: boots 1 and 2 refused, 3 shows, 4 refused, 5 shows.
    std::vector<bool> boots;
    // Each pass builds a new location object to stand for a process start, so the boot count has
    // to survive in save data. Repeated questions to one object count as a single boot.
    for (int boot = 0; boot < 5; ++boot) {
        auto info = std::make_shared<CrossPromotionLocationInfo>();
        info->customSettings = ZVCore::Hashtable{{"bootsBeforeFirst", 2}, {"bootsBetween", 1}};
        CrossPromotionLocation configured("Boot", info, {}, nullptr);
        boots.push_back(configured.CanShow_BootsBetween());
        // Asked again in the same process, the answer stays.
        EXPECT_EQ(configured.CanShow_BootsBetween(), boots.back());
    }
    EXPECT_EQ(boots, (std::vector<bool>{false, false, true, false, true}));
}

TEST_F(CrossPromotionTest, VideosAreCachedUnderPlainExtensionsOnlyAndDownloadsTimeOut) {
    m_server->Reply("GET", "/v/clip.mp4", TestHttpReply::Text("video-bytes"));
    m_server->Reply("GET", "/v/slow.mp4", TestHttpReply::Hang());
    CrossPromotionCache& cache = m_manager->Cache();
    // Set before the first download; it also bounds how long the hanging reply below can last.
    cache.SetDownloadTimeoutMs(200);
    const std::string clip = m_server->Url("/v/clip.mp4");
    cache.CacheVideo(clip);
    cache.CacheVideo(clip);
    ASSERT_TRUE(RunUntil([&] { return cache.IsVideoCached(clip, false); }));
    // The file name is a hash of the whole URL plus its extension, so the extension is the only
    // part of the URL's text that reaches the path.
    EXPECT_EQ(cache.GetCachedVideo(clip), eng::Folders::PersistentDataPath() + "/crossPromoCachedVideo" +
                                              ZVCore::Encryption::CalculateMD5Hash(clip) + ".mp4");

    // These URLs have a slash or percent escape after the last dot, or no extension on the file.
    // They must be refused within CacheVideo itself, so no download is pending right after the
    // call.
    for (const std::string& hostile : {m_server->Url("/v/clip.mp4/../../../x"),
                                       m_server->Url("/v/clip.mp4%2F..%2Fx"), m_server->Url("/v/noext")}) {
        cache.CacheVideo(hostile);
        EXPECT_FALSE(cache.IsDownloading(hostile)) << hostile;
    }

    const std::string slow = m_server->Url("/v/slow.mp4");
    cache.CacheVideo(slow);
    EXPECT_TRUE(cache.IsDownloading(slow));
    EXPECT_TRUE(RunUntil([&] { return !cache.IsDownloading(slow); }));
    EXPECT_FALSE(cache.IsVideoCached(slow, false));

    // A video whose file went away leaves the list; a damaged list file starts the cache empty.
    ASSERT_TRUE(eng::Files::Delete(*cache.GetVideoPath(clip)));
    // This query also drops the entry when its file is gone, so it has to come before the check of
    // the known URLs.
    EXPECT_FALSE(cache.IsVideoCached(clip, false));
    EXPECT_TRUE(cache.KnownUrls().empty());
    // The first entry is complete but the array is cut off after it. Nothing may be salvaged: "x"
    // must not appear among the known URLs once Init has read the list again.
    ASSERT_TRUE(eng::Files::WriteText(eng::Folders::PersistentDataPath() + CrossPromotionCache::LIST_PATH,
                                      "[{\"URL\": \"x\", \"format\": \"../../etc\"}, 7"));
    cache.Init();
    EXPECT_TRUE(cache.KnownUrls().empty());
}

} // namespace
} // namespace ZVCrossPromotion::test
