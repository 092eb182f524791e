/*
 * Checks the three measurements that UseStatsManager takes of the device: download speed, frame
 * rate and memory. All of them stay off until HandleGameSettingsUpdated(true) has been called.
 * Speed and memory are then taken on a move to the background, and the frame rate between the
 * start and end of a game stage. Downloads go to a local HTTP server that each test scripts, and
 * the device profile supplies the memory figures and the screen rate.
 */
#include "engine/device/DeviceProfile.hpp"
#include "kit/ZVCore/UseStats/BandwidthTest.hpp"
#include "kit/ZVCore/UseStats/FramerateTest.hpp"
#include "kit/ZVCore/UseStats/MemoryInfoTest.hpp"
#include "kit/ZVCore/UseStats/MemoryInfoUtils.hpp"
#include "tests/kit/ZVCore/UseStats/UseStatsTestSupport.hpp"
#include "tests/support/TestHttpServer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ZVCore::test {
namespace {

using eng::test::TestHttpReply;

// The server records request paths with a leading slash, so one is put in front of the download
// path to make the two comparable.
const std::string TEST_FILE_PATH = "/" + std::string(BandwidthTest::DOWNLOAD_PATH);

class LowEndDeviceTestsTest : public UseStatsTest {
protected:
    void SetUp() override {
        UseStatsTest::SetUp();
        // Starts from the default profile, so figures edited by another test cannot affect this
        // one.
        eng::Device::SetProfile(eng::DeviceProfile{});
        m_server = eng::test::TestHttpServer::StartPlain();
        ASSERT_NE(m_server, nullptr);
        StartRun(START_MS);
        // The host is set on the stats of the current run, so this has to follow StartRun.
        m_stats->GetBandwidthTest()->SetContentHostURL(m_server->Url("/"));
    }
    void TearDown() override {
        UseStatsTest::TearDown();
        // The server goes after the base class has torn down, so it outlives the run that talks to
        // it.
        m_server.reset();
    }

    // A pause directly followed by a resume, with no frame in between. This is what triggers the
    // download and the memory reading.
    void GoToBackgroundAndBack() {
        m_stats->DoOnApplicationPause(true);
        m_stats->DoOnApplicationPause(false);
    }
    // Runs frames until the download is over, whether it succeeded or failed, so callers check
    // HasFailed or the speed themselves. It returns false if the end was not reached.
    [[nodiscard]] bool DownloadEnds(double dt = 0.01) {
        return RunFramesUntil([this] { return !m_stats->GetBandwidthTest()->IsDownloading(); }, dt);
    }
    [[nodiscard]] std::size_t TestFileRequests() const {
        std::size_t count = 0;
        for (const eng::test::TestHttpSeen& seen : m_server->Received())
            if (seen.method == "GET" && seen.path == TEST_FILE_PATH) ++count;
        return count;
    }

    std::unique_ptr<eng::test::TestHttpServer> m_server;
};

TEST_F(LowEndDeviceTestsTest, DownloadSpeedIsMeasuredOnEachMoveToTheBackground) {
    m_server->Reply("GET", TEST_FILE_PATH, TestHttpReply::Text(std::string(2048, 'x')));
    BandwidthTest& bandwidth = *m_stats->GetBandwidthTest();

    GoToBackgroundAndBack();
    EXPECT_FALSE(bandwidth.IsDownloading()) << "switched off until the settings say otherwise";

    m_stats->HandleGameSettingsUpdated(true);
    GoToBackgroundAndBack();
    EXPECT_TRUE(bandwidth.IsDownloading());
    ASSERT_TRUE(DownloadEnds());
    EXPECT_GT(bandwidth.GetDownloadTime(), 0.0f);
    // The speed divides a fixed 128000 by the time taken, not the 2048 characters served here. A
    // download of 0.5 s, for example, would give 256000.
    EXPECT_FLOAT_EQ(m_stats->GetDownloadSpeed(), 128000.0f / bandwidth.GetDownloadTime());

    GoToBackgroundAndBack();
    ASSERT_TRUE(DownloadEnds());
    // Three trips to the background but two requests, because the first came while the test was
    // switched off.
    EXPECT_EQ(TestFileRequests(), 2u);
    EXPECT_FALSE(bandwidth.HasFailed());
}

TEST_F(LowEndDeviceTestsTest, AFailedDownloadLeavesTheSpeedAndIsNotRetried) {
    const struct {
        const char* name;
        TestHttpReply reply;
        bool unreachable;
        double dt; // frame length: the hanging answer needs the time-out to pass
    } cases[] = {
        {"server error", TestHttpReply::Text("nope", 500), false, 0.01},
        {"no answer before the time-out", TestHttpReply::Hang(), false, 1.0},
        {"nothing listening", TestHttpReply::Text(""), true, 0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case starts with an empty list of received requests, so the counts
        // below concern this case alone.
        m_server = eng::test::TestHttpServer::StartPlain();
        ASSERT_NE(m_server, nullptr);
        m_server->Reply("GET", TEST_FILE_PATH, c.reply);
        StartRun(START_MS);
        BandwidthTest& bandwidth = *m_stats->GetBandwidthTest();
        // A new run needs its host set again. The unreachable case points at an unused port
        // instead of the server, so its scripted reply is not served.
        bandwidth.SetContentHostURL(c.unreachable
                                        ? "http://127.0.0.1:" + std::to_string(eng::test::UnusedTcpPort())
                                        : m_server->Url("/"));
        m_stats->HandleGameSettingsUpdated(true);

        GoToBackgroundAndBack();
        ASSERT_TRUE(DownloadEnds(c.dt));
        EXPECT_TRUE(bandwidth.HasFailed());
        EXPECT_EQ(m_stats->GetDownloadSpeed(), 0.0f);

        // Taken after the failure and compared after one more trip to the background. With nothing
        // listening the count is 0 both times, and IsDownloading is what shows that no retry
        // began.
        const std::size_t asked = TestFileRequests();
        GoToBackgroundAndBack();
        EXPECT_FALSE(bandwidth.IsDownloading());
        EXPECT_EQ(TestFileRequests(), asked);
        // Ends the run before the next pass replaces the server it was using.
        EndRun();
    }
}

TEST_F(LowEndDeviceTestsTest, FrameRateIsAveragedOverAStageAndCappedByTheScreen) {
    FramerateTest& framerate = *m_stats->GetFramerateTest();
    m_stats->HandleGameStageStarted();
    m_engine->RunFrames(10, 1.0 / 30.0);
    m_stats->HandleGameStageEnded();
    // The ten frames of this stage were not sampled, since the settings had not yet switched the
    // test on.
    EXPECT_EQ(m_stats->GetAverageFPSPerStage(), 0.0f) << "switched off";

    m_stats->HandleGameSettingsUpdated(true);
    m_stats->HandleGameStageStarted();
    m_engine->RunFrames(20, 1.0 / 30.0);
    m_stats->HandleGameStageEnded();
    // The count covers the enabled stage only: 20, not 30.
    EXPECT_EQ(framerate.GetFrameCount(), 20);
    EXPECT_NEAR(m_stats->GetAverageFPSPerStage(), 30.0f, 0.01f);
    EXPECT_FALSE(framerate.IsSampling());

    // The reference phone's screen runs at 60 Hz.
    m_stats->HandleGameStageStarted();
    m_engine->RunFrames(20, 1.0 / 75.0);
    m_stats->HandleGameStageEnded();
    // Frames of 1/75 s would average 75, so the screen's 60 is reported instead.
    EXPECT_EQ(m_stats->GetAverageFPSPerStage(), 60.0f);

    // A stage with no sampled frame leaves the last average.
    m_stats->HandleGameStageStarted();
    m_stats->HandleGameStageEnded();
    EXPECT_EQ(m_stats->GetAverageFPSPerStage(), 60.0f);
}

TEST_F(LowEndDeviceTestsTest, MemoryFiguresComeFromTheDeviceOnEachMoveToTheBackground) {
    // Editing the profile changes nothing in the stats by itself; the figures are read on the next
    // move to the background.
    eng::Device::Edit([](eng::DeviceProfile& profile) {
        profile.freeMemoryMB = 700;
        profile.cachedMemoryMB = 300;
        profile.freeStorageMB = 5000;
    });
    GoToBackgroundAndBack();
    EXPECT_EQ(m_stats->GetAvailableRAMSpaceInMB(), 0) << "switched off";
    EXPECT_EQ(m_stats->GetAvailableDiskSpaceInMB(), 0);

    m_stats->HandleGameSettingsUpdated(true);
    GoToBackgroundAndBack();
    // Available RAM is free plus cached memory: 700 + 300 = 1000. Storage is passed on as it
    // stands.
    EXPECT_EQ(m_stats->GetAvailableRAMSpaceInMB(), 1000);
    EXPECT_EQ(m_stats->GetAvailableDiskSpaceInMB(), 5000);

    // This machine's own figures.
    eng::Device::SetProfile(eng::MachineDeviceProfile());
    // Real figures vary by machine, so only their sign is checked.
    EXPECT_GT(MemoryInfoUtils::GetAvailableRAMSpace(), 0);
    EXPECT_GT(MemoryInfoUtils::GetTotalDiskSpace(), 0);
    EXPECT_GE(MemoryInfoUtils::GetOccupiedDiskSpace(), 0);
}

} // namespace
} // namespace ZVCore::test
