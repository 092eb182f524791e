/*
 * Tests the image loader from request to callback against a local HTTP server, with frames run by
 * hand. A request is answered from memory while someone still holds the texture, then from a cache
 * file young enough to use, and otherwise by a download shared between requesters of the same
 * address. A cancel key identifies the requester, and cancelling it silences its callbacks without
 * stopping the load for others. Heard records what a requester was told, and the tests compare
 * that with the number of requests the server saw.
 */
#include "kit/ZVCore/Web/WebImage.hpp"

#include "engine/storage/Files.hpp"
#include "tests/kit/ZVCore/Web/WebTestSupport.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZVCore::test {
namespace {

using eng::test::TestHttpReply;

// What one requester heard, in order.
struct Heard {
    // The images kept here hold their textures, so a test must clear this list before it can
    // expect the memory entry to disappear.
    std::vector<ServerImage> images;
    std::vector<std::string> errors;
    std::vector<ProgressResponse> progress;
    std::vector<std::string> order; // "progress", "success", "failure"

    ImageSuccessCallback Success() {
        // The callback keeps a pointer to this object, which must therefore stay at the same
        // address and outlive the request.
        return [this](const ServerImage& image) {
            images.push_back(image);
            order.push_back("success");
        };
    }
    ImageFailureCallback Failure() {
        return [this](const std::string& error) {
            errors.push_back(error);
            order.push_back("failure");
        };
    }
    ImageProgressCallback Progress() {
        return [this](const ProgressResponse& response) {
            progress.push_back(response);
            // A run of progress reports is stored as one entry, since their number depends on
            // timing and could not be compared exactly.
            if (order.empty() || order.back() != "progress") order.push_back("progress");
        };
    }
    [[nodiscard]] bool Ended() const { return !images.empty() || !errors.empty(); }
};

class WebImageTest : public WebTest {
protected:
    void Ask(const std::string& url, Heard& heard, const std::string& cancelKey, float timeout = -1.0f) {
        WebImage::Request(url, heard.Success(), heard.Failure(), heard.Progress(), cancelKey, timeout);
    }

    // Writes a cached image file for `url` as if it had been downloaded `ageSeconds` before the device
    // clock of a fresh engine.
    void SeedDiskCache(const std::string& url, std::int64_t ageSeconds) {
        const std::string path = WebImage::GetCacheFilePath(WebImage::GetHashCodeInt64(url));
        ASSERT_TRUE(eng::Files::WriteText(path, PngBytes(7)));
        // The file gets its real write time, and the engine is restarted with its clock set
        // relative to that. This fakes the age without touching the file; the time is in
        // milliseconds, hence the factor 1000.
        const std::optional<std::int64_t> written = eng::Files::LastWriteTimeUtc(path);
        ASSERT_TRUE(written);
        StartEngine(*written + ageSeconds * 1000);
    }
};

TEST_F(WebImageTest, KeyAndCacheFileComeFromTheHashOfTheAddress) {
    // The cache file name is built from this number, so a change in the hash would leave existing
    // cache files unfound.
    EXPECT_EQ(WebImage::GetHashCodeInt64("abc"), 1597853994008899301ull);
    const std::string path = WebImage::GetCacheFilePath(WebImage::GetHashCodeInt64("abc"));
    EXPECT_EQ(path, eng::Folders::TemporaryCachePath() + "/CACHE1597853994008899301");
    // An address full of path tricks still lands in the cache folder under a plain number.
    const std::string tricky =
        WebImage::GetCacheFilePath(WebImage::GetHashCodeInt64("http://h/../../x?y=/z"));
    EXPECT_EQ(std::filesystem::path(tricky).parent_path(),
              std::filesystem::path(eng::Folders::TemporaryCachePath()));
}

TEST_F(WebImageTest, EmptyCancelKeyNeitherLoadsNorCallsBack) {
    m_server->Reply("GET", "/a.png", TestHttpReply::Text(PngBytes(1)));
    Heard heard;
    Ask(m_server->Url("/a.png"), heard, "");
    WebImage::Request(m_server->Url("/a.png"), heard.Success(), heard.Failure(), heard.Progress(),
                      std::nullopt, -1.0f);
    // A few frames give a wrongly started download or a late callback the chance to show itself
    // before the checks.
    m_engine->RunFrames(5, FRAME_DT);
    EXPECT_TRUE(heard.order.empty());
    EXPECT_EQ(RequestsFor("/a.png"), 0u);
}

TEST_F(WebImageTest, ConcurrentRequestsShareOneDownloadAndAllAreServedInOrder) {
    // The delay keeps the download running while the second and third requests arrive, so they
    // have to join it.
    m_server->Reply("GET", "/a.png", TestHttpReply::Text(PngBytes(10)).Delay(std::chrono::milliseconds(20)));
    const std::string url = m_server->Url("/a.png");
    Heard first, second, third;
    std::vector<std::string> order;
    Ask(url, first, "popup-1");
    WebImage::Request(
        url, [&](const ServerImage&) { order.push_back("second"); }, second.Failure(), second.Progress(),
        "popup-2", -1.0f);
    Ask(url, third, "popup-3");
    // The second requester is not awaited: it is served between the other two, so it has been
    // called by the time the third is done.
    ASSERT_TRUE(RunFramesUntil([&] { return first.Ended() && third.Ended(); }));

    EXPECT_EQ(RequestsFor("/a.png"), 1u);
    ASSERT_EQ(first.images.size(), 1u);
    ASSERT_EQ(third.images.size(), 1u);
    EXPECT_FALSE(first.images[0].isCached);
    // The requesters receive the same texture object, not separately decoded copies.
    EXPECT_EQ(first.images[0].texture, third.images[0].texture);
    EXPECT_EQ(first.images[0].texture->Pixel(0, 0).r, 10);
    EXPECT_EQ(order, std::vector<std::string>{"second"});
    // Only the requester that started the download hears its progress.
    EXPECT_FALSE(first.progress.empty());
    EXPECT_TRUE(first.progress.back().isDone);
    EXPECT_TRUE(second.progress.empty());
    EXPECT_TRUE(third.progress.empty());
}

TEST_F(WebImageTest, MemoryHitWhileShownThenDiskHitOnceReleased) {
    m_server->Reply("GET", "/a.png", TestHttpReply::Text(PngBytes(20)));
    const std::string url = m_server->Url("/a.png");
    Heard downloaded;
    Ask(url, downloaded, "view");
    ASSERT_TRUE(RunFramesUntil([&] { return downloaded.Ended(); }));
    m_engine->RunFrames(2, FRAME_DT); // the disk write is released at a frame end

    Heard fromMemory;
    Ask(url, fromMemory, "view");
    ASSERT_EQ(fromMemory.images.size(), 1u); // at once, no frame needed
    EXPECT_TRUE(fromMemory.images[0].isCached);
    EXPECT_EQ(fromMemory.images[0].texture, downloaded.images[0].texture);
    EXPECT_EQ(fromMemory.order, (std::vector<std::string>{"progress", "success"}));
    ASSERT_EQ(fromMemory.progress.size(), 1u);
    EXPECT_FLOAT_EQ(fromMemory.progress[0].progress, 1.0f);
    EXPECT_TRUE(fromMemory.progress[0].isDone);

    // No view holds the image any more: the weak memory entry is gone and the file serves it.
    downloaded.images.clear();
    fromMemory.images.clear();
    Heard fromDisk;
    Ask(url, fromDisk, "view");
    ASSERT_TRUE(RunFramesUntil([&] { return fromDisk.Ended(); }));
    ASSERT_EQ(fromDisk.images.size(), 1u);
    // isCached marks a memory hit; an image read back from its file reports false, although no
    // second download took place.
    EXPECT_FALSE(fromDisk.images[0].isCached);
    EXPECT_EQ(fromDisk.images[0].texture->Pixel(0, 0).r, 20);
    EXPECT_EQ(RequestsFor("/a.png"), 1u);
}

TEST_F(WebImageTest, DiskCopyServesBelowTheAgeLimitOnly) {
    struct Case {
        std::int64_t ageSeconds;
        bool fromDisk;
    };
    // The limit is 4320 seconds and is exclusive: a file aged 4319 is still used, one aged exactly
    // 4320 is downloaded again.
    for (const Case& c : {Case{0, true}, Case{4319, true}, Case{4320, false}, Case{100000, false}}) {
        SCOPED_TRACE(c.ageSeconds);
        // The server's picture has the value 99 and the seeded file 7, so the pixel tells which
        // source answered.
        m_server->Reply("GET", "/old.png", TestHttpReply::Text(PngBytes(99)));
        const std::string url = m_server->Url("/old.png");
        // The request count keeps growing over the loop, so the check below uses the difference.
        const std::size_t before = RequestsFor("/old.png");
        SeedDiskCache(url, c.ageSeconds);
        Heard heard;
        Ask(url, heard, "view");
        ASSERT_TRUE(RunFramesUntil([&] { return heard.Ended(); }));
        ASSERT_EQ(heard.images.size(), 1u);
        EXPECT_EQ(heard.images[0].texture->Pixel(0, 0).r, c.fromDisk ? 7 : 99);
        EXPECT_EQ(RequestsFor("/old.png") - before, c.fromDisk ? 0u : 1u);
        // Letting go of the texture and clearing the cache keeps this case from answering the next
        // one.
        heard.images.clear();
        WebImage::ClearCache();
    }
}

TEST_F(WebImageTest, CancelledRequesterHearsNothingYetTheImageIsCached) {
    m_server->Reply("GET", "/a.png", TestHttpReply::Text(PngBytes(30)).Delay(std::chrono::milliseconds(20)));
    const std::string url = m_server->Url("/a.png");
    Heard cancelled, waiting;
    Ask(url, cancelled, "closed-popup");
    Ask(url, waiting, "open-popup");
    // The cancelled requester is the one that started the download, which must carry on for the
    // one still waiting.
    WebImage::CancelRequest("closed-popup");
    ASSERT_TRUE(RunFramesUntil([&] { return waiting.Ended(); }));
    m_engine->RunFrames(2, FRAME_DT);

    EXPECT_TRUE(cancelled.images.empty());
    EXPECT_TRUE(cancelled.errors.empty());
    ASSERT_EQ(waiting.images.size(), 1u); // a cancelled starter does not withhold it from the others
    waiting.images.clear();

    // Nobody holds it now, so a live key is served from the disk copy without a second download.
    Heard later;
    // Reusing the cancelled key works: a cancellation affects requests pending at that moment, not
    // later ones under the same key.
    Ask(url, later, "closed-popup");
    ASSERT_TRUE(RunFramesUntil([&] { return later.Ended(); }));
    ASSERT_EQ(later.images.size(), 1u);
    EXPECT_EQ(RequestsFor("/a.png"), 1u);
}

TEST_F(WebImageTest, UndecodableBytesFailEveryRequesterAndAreNotCached) {
    // The transfer itself succeeds, so the failure arises only when the body is decoded.
    m_server->Reply("GET", "/bad.png", TestHttpReply::Text("<html>not an image</html>"));
    const std::string url = m_server->Url("/bad.png");
    Heard first, second;
    Ask(url, first, "a");
    Ask(url, second, "b");
    ASSERT_TRUE(RunFramesUntil([&] { return first.Ended() && second.Ended(); }));
    m_engine->RunFrames(2, FRAME_DT);

    EXPECT_EQ(first.errors, std::vector<std::string>{std::string(WebImage::ERROR_UNDECODABLE)});
    EXPECT_EQ(second.errors, first.errors);
    EXPECT_TRUE(first.images.empty());
    EXPECT_FALSE(eng::Files::Exists(WebImage::GetCacheFilePath(WebImage::GetHashCodeInt64(url))));
    // The address must be released after the failure, or the next request would wait for a
    // download that has already ended.
    EXPECT_FALSE(WebImage::IsLoading(url));

    Heard again;
    Ask(url, again, "a");
    ASSERT_TRUE(RunFramesUntil([&] { return again.Ended(); }));
    // The failure is not remembered: asking again reaches the server a second time.
    EXPECT_EQ(RequestsFor("/bad.png"), 2u);
}

TEST_F(WebImageTest, HttpErrorAndTimeoutReachTheCaller) {
    m_server->Reply("GET", "/missing.png", TestHttpReply::Text("gone", 404));
    m_server->Reply("GET", "/slow.png", TestHttpReply::Hang());
    Heard missing, slow;
    Ask(m_server->Url("/missing.png"), missing, "a");
    Ask(m_server->Url("/slow.png"), slow, "b", 5.0f);
    ASSERT_TRUE(RunFramesUntil([&] { return missing.Ended(); }));
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_FALSE(missing.errors[0].empty());

    // Half-second frames: 5.0 s is reached, not exceeded, after ten of them.
    ASSERT_TRUE(RunFramesUntil([&] { return slow.Ended(); }, 0.5));
    EXPECT_EQ(slow.errors, std::vector<std::string>{std::string(WebImage::ERROR_TIMEOUT)});
    EXPECT_FALSE(WebImage::IsLoading(m_server->Url("/slow.png")));
}

TEST_F(WebImageTest, AtMostFiveDiskReadsBeginInAFrame) {
    std::vector<std::string> urls;
    for (int i = 0; i < 6; ++i) {
        // The .invalid domain never resolves, so these images can come only from the files written
        // here.
        urls.push_back("http://images.invalid/" + std::to_string(i) + ".png");
        ASSERT_TRUE(eng::Files::WriteText(WebImage::GetCacheFilePath(WebImage::GetHashCodeInt64(urls.back())),
                                          PngBytes(static_cast<std::uint8_t>(i))));
    }
    // Sized once before the requests start, because the callbacks point into these elements and a
    // reallocation would leave them dangling.
    std::vector<Heard> heard(urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i)
        Ask(urls[i], heard[i], "grid");

    std::size_t served = 0;
    for (const Heard& h : heard)
        served += h.images.size();
    // Five of the six reads are answered inside Ask itself, before a frame has run; the sixth has
    // to queue.
    EXPECT_EQ(served, 5u);
    // The finished reads still occupy their slots until the next frame, which is what makes the
    // limit count per frame.
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 5);
    EXPECT_TRUE(heard[5].images.empty());

    m_engine->RunFrame(FRAME_DT);
    // This frame frees the five slots and serves the queued sixth image; the following frame frees
    // its slot too.
    EXPECT_EQ(heard[5].images.size(), 1u);
    m_engine->RunFrame(FRAME_DT);
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 0);
}

} // namespace
} // namespace ZVCore::test
