/*
 * Tests the manager that downloads files from a content host, stores them in a cache folder and
 * keeps a saved list of what it holds. A request names a resource, an id and a delegate; the
 * delegate later hears that id with success or failure, at once if the file is already cached.
 * Requests for the same resource share one download. Further tests cover timeouts, forgotten
 * delegates, lost files, a broken list and expiry, often by loading the list into a second manager
 * to see what reached the disk.
 */
#include "kit/ZVCore/Web/WebResourcesManager.hpp"

#include "engine/storage/Files.hpp"
#include "engine/time/Time.hpp"
#include "tests/kit/ZVCore/Web/WebTestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ZVCore::test {
namespace {

using eng::test::TestHttpReply;

class Requester final : public WebResourcesManager::IDelegate {
public:
    void GetWebResourceCacheFinished(const std::string& resourceId, bool succeeded) override {
        // Stores the calls in arrival order, so a test can detect a missing, repeated or swapped
        // answer.
        results.emplace_back(resourceId, succeeded);
    }
    std::vector<std::pair<std::string, bool>> results;
};

class WebResourcesManagerTest : public WebTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the host address below is taken from its server.
        WebTest::SetUp();
        m_manager = std::make_unique<WebResourcesManager>();
        m_manager->SetContentHostURL(m_server->Url("/cdn"));
    }
    void TearDown() override {
        // The manager goes before the base tear-down, so it does not outlive the engine and server
        // it works with.
        m_manager.reset();
        WebTest::TearDown();
    }

    std::unique_ptr<WebResourcesManager> m_manager;
};

TEST_F(WebResourcesManagerTest, FileNamesTakeOnlyAShortAlphanumericExtension) {
    struct Case {
        std::string_view url;
        std::string_view format;
    };
    // The query and fragment are cut off before the extension is looked for, so the slash in
    // "?token=a/b" does no harm. The extension must then belong to the last path segment: in
    // "v1.2/../../../etc/passwd" the final segment has no dot, so the result is empty. Characters
    // other than letters and digits, or too great a length, also give an empty format.
    const Case cases[] = {
        {"creatives/intro.mp4", "mp4"},
        {"creatives/intro.mp4?token=a/b", "mp4"},
        {"creatives/page.html#top", "html"},
        {"creatives/noextension", ""},
        {"creatives/v1.2/../../../etc/passwd", ""},
        {"creatives/file.png/..", ""},
        {"creatives/file.p/ng", ""},
        {"creatives/file.?x=../../y", ""},
        {"creatives/file.averyverylongextension", ""},
        {"creatives/file.pn g", ""},
        {"", ""},
    };
    const std::filesystem::path folder(WebResourcesManager::CACHED_RESOURCES_PATH());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url));
        EXPECT_EQ(WebResourcesManager::FormatOf(c.url), c.format);
    }
    // Whatever format a caller or a stored list hands in, the file stays directly in the folder.
    for (std::string_view format : {"png", "../../x", "a/b", "..", "png?x=1", ""}) {
        SCOPED_TRACE(std::string(format));
        const std::filesystem::path path(WebResourcesManager::ComposeResourcePath("creatives/a.png", format));
        EXPECT_EQ(path.parent_path(), folder);
        // No ".." may remain even inside the file name, whatever the format string contained.
        EXPECT_EQ(path.filename().string().find(".."), std::string::npos);
    }
    EXPECT_EQ(std::filesystem::path(WebResourcesManager::ComposeResourcePath("a", "png")).filename().string(),
              "0CC175B9C0F1B6A831C399E269772661.png");
}

TEST_F(WebResourcesManagerTest, ConcurrentRequestsDownloadOnceAndBothHearSuccess) {
    m_server->Reply("GET", "/cdn/creatives/intro.mp4",
                    TestHttpReply::Text("video-bytes").Delay(std::chrono::milliseconds(20)));
    Requester first, second;
    // The two requests differ in id and delegate but name the same resource. The 20 ms delay keeps
    // the first one running when the second arrives.
    m_manager->CacheResource("creatives/intro.mp4", "intro-1", &first);
    m_manager->CacheResource("creatives/intro.mp4", "intro-2", &second);
    ASSERT_TRUE(RunFramesUntil([&] { return !first.results.empty() && !second.results.empty(); }));

    EXPECT_EQ(first.results, (std::vector<std::pair<std::string, bool>>{{"intro-1", true}}));
    // The joined request is answered with its own id, not with that of the request that started
    // the download.
    EXPECT_EQ(second.results, (std::vector<std::pair<std::string, bool>>{{"intro-2", true}}));
    EXPECT_EQ(RequestsFor("/cdn/creatives/intro.mp4"), 1u);
    const std::optional<std::string> path = m_manager->GetCachedResource("creatives/intro.mp4");
    ASSERT_TRUE(path);
    EXPECT_EQ(eng::Files::ReadText(*path), "video-bytes");

    // A new manager reads the saved list.
    WebResourcesManager reloaded;
    reloaded.LoadListFromDisk();
    // The second manager finds the same path from the saved list alone, so the list must have been
    // written by the time the delegates were told.
    EXPECT_EQ(reloaded.GetCachedResource("creatives/intro.mp4"), path);
    ASSERT_EQ(reloaded.CachedResources().count("creatives/intro.mp4"), 1u);
    EXPECT_EQ(reloaded.CachedResources().at("creatives/intro.mp4").format, "mp4");

    // Cached now: answered at once, without a download.
    Requester third;
    m_manager->CacheResource("creatives/intro.mp4", "intro-3", &third);
    // No frame runs between the request and this check, so the delegate is called from within
    // CacheResource.
    EXPECT_EQ(third.results, (std::vector<std::pair<std::string, bool>>{{"intro-3", true}}));
    EXPECT_EQ(RequestsFor("/cdn/creatives/intro.mp4"), 1u);
}

TEST_F(WebResourcesManagerTest, FailuresReportFalse) {
    m_server->Reply("GET", "/cdn/missing.png", TestHttpReply::Text("no", 404));
    Requester requester;
    // An empty resource name fails without a request to the server and is still reported, so the
    // caller is not left waiting.
    m_manager->CacheResource("", "empty", &requester);
    m_manager->CacheResource("missing.png", "missing", &requester);
    ASSERT_TRUE(RunFramesUntil([&] { return requester.results.size() == 2; }));
    EXPECT_EQ(requester.results,
              (std::vector<std::pair<std::string, bool>>{{"empty", false}, {"missing", false}}));
    EXPECT_FALSE(m_manager->IsResourceCached("missing.png", false));
    // A failed download must also leave the set of running ones, or later requests for the address
    // would join it and never be answered.
    EXPECT_FALSE(m_manager->IsDownloading(m_server->Url("/cdn/missing.png")));
}

TEST_F(WebResourcesManagerTest, ADownloadThatOutlivesItsTimeOutFailsAndFreesTheResource) {
    m_server->Reply("GET", "/cdn/slow.html",
                    TestHttpReply::Text("late").Delay(std::chrono::milliseconds(1500)));
    // The limit of 100 ms is far below the 1500 ms the server takes, so the timeout decides the
    // outcome, for the starter and for the joined request alike.
    m_manager->SetDownloadTimeout(std::chrono::milliseconds(100));
    Requester first, waiting;
    m_manager->CacheResource("slow.html", "first", &first);
    m_manager->CacheResource("slow.html", "waiting", &waiting);
    ASSERT_TRUE(RunFramesUntil([&] { return !first.results.empty() && !waiting.results.empty(); }));

    EXPECT_EQ(first.results, (std::vector<std::pair<std::string, bool>>{{"first", false}}));
    EXPECT_EQ(waiting.results, (std::vector<std::pair<std::string, bool>>{{"waiting", false}}));
    EXPECT_FALSE(m_manager->IsResourceCached("slow.html", false));
    EXPECT_FALSE(m_manager->IsDownloading(m_server->Url("/cdn/slow.html")));

    // The address is free again: a host that answers in time is downloaded.
    m_server->Reply("GET", "/cdn/slow.html", TestHttpReply::Text("page"));
    Requester again;
    // This succeeds only if the timed-out attempt was removed completely; its late answer must not
    // be taken for this one.
    m_manager->CacheResource("slow.html", "again", &again);
    ASSERT_TRUE(RunFramesUntil([&] { return !again.results.empty(); }));
    EXPECT_EQ(again.results, (std::vector<std::pair<std::string, bool>>{{"again", true}}));
}

TEST_F(WebResourcesManagerTest, ForgottenDelegateIsNeverCalled) {
    m_server->Reply("GET", "/cdn/a.png", TestHttpReply::Text("x").Delay(std::chrono::milliseconds(20)));
    Requester gone, staying;
    m_manager->CacheResource("a.png", "gone", &gone);
    m_manager->CacheResource("a.png", "staying", &staying);
    // The forgotten delegate started the download, which must still finish for the other. A
    // delegate that is about to be destroyed has to be forgotten like this, because the manager
    // was given a plain pointer.
    m_manager->ForgetDelegate(&gone);
    ASSERT_TRUE(RunFramesUntil([&] { return !staying.results.empty(); }));
    // Extra frames after the other answer would reveal a late call to the forgotten delegate.
    m_engine->RunFrames(3, FRAME_DT);
    EXPECT_TRUE(gone.results.empty());
}

TEST_F(WebResourcesManagerTest, MissingFileAndBrokenListAreDropped) {
    m_server->Reply("GET", "/cdn/a.png", TestHttpReply::Text("x"));
    Requester requester;
    m_manager->CacheResource("a.png", "a", &requester);
    ASSERT_TRUE(RunFramesUntil([&] { return !requester.results.empty(); }));
    const std::optional<std::string> path = m_manager->GetCachedResource("a.png");
    ASSERT_TRUE(path);

    ASSERT_TRUE(eng::Files::Delete(*path));
    // The check looks for the file itself and, when it is gone, also drops the entry from the
    // list, as the next line shows.
    EXPECT_FALSE(m_manager->IsResourceCached("a.png", false));
    EXPECT_TRUE(m_manager->CachedResources().empty());

    ASSERT_TRUE(eng::Files::WriteText(WebResourcesManager::CACHED_DATA_LIST_PATH(), "{not json"));
    WebResourcesManager reloaded;
    reloaded.LoadListFromDisk();
    EXPECT_TRUE(reloaded.CachedResources().empty());
    // A list that cannot be parsed is deleted as well as ignored, so it is not read again at the
    // next start.
    EXPECT_FALSE(eng::Files::Exists(WebResourcesManager::CACHED_DATA_LIST_PATH()));
}

TEST_F(WebResourcesManagerTest, ExpiredEntriesLeaveTheListButKeepTheirFiles) {
    m_server->Reply("GET", "/cdn/old.png", TestHttpReply::Text("old"));
    m_server->Reply("GET", "/cdn/new.png", TestHttpReply::Text("new"));
    Requester requester;
    m_manager->CacheResource("old.png", "old", &requester);
    ASSERT_TRUE(RunFramesUntil([&] { return requester.results.size() == 1; }));
    // The path is taken now, because the entry that leads to it will be gone when the file is
    // checked at the end.
    const std::string oldPath = *m_manager->GetResourcePath("old.png");

    // Puts the two time stamps at least a second apart. When the old entry is one second past the
    // limit, the new one is at most exactly at it and stays.
    eng::Time::SetEpochMs(eng::Time::EpochMs() + 1000);
    m_manager->CacheResource("new.png", "new", &requester);
    ASSERT_TRUE(RunFramesUntil([&] { return requester.results.size() == 2; }));

    // The old one is exactly at the limit: kept. A second later it is past it.
    const std::int64_t oldStamp = m_manager->CachedResources().at("old.png").timeStamp;
    // Time stamps and the limit are in seconds while the clock takes milliseconds, hence the
    // factor 1000.
    eng::Time::SetEpochMs((oldStamp + WebResourcesManager::MIN_EXPIRE_TIME_SECONDS) * 1000);
    m_manager->RemoveExpiredResources();
    EXPECT_EQ(m_manager->CachedResources().size(), 2u);

    eng::Time::SetEpochMs((oldStamp + WebResourcesManager::MIN_EXPIRE_TIME_SECONDS + 1) * 1000);
    m_manager->RemoveExpiredResources();
    EXPECT_EQ(m_manager->CachedResources().count("old.png"), 0u);
    EXPECT_EQ(m_manager->CachedResources().count("new.png"), 1u);
    // Expiry removes the list entry but not the file, so code that must free disk space cannot
    // rely on this call.
    EXPECT_TRUE(eng::Files::Exists(oldPath));

    WebResourcesManager reloaded;
    reloaded.LoadListFromDisk();
    // A fresh manager also sees just the one remaining entry, so the expiry holds beyond the
    // manager that carried it out.
    EXPECT_EQ(reloaded.CachedResources().size(), 1u);
}

} // namespace
} // namespace ZVCore::test
