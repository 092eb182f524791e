/*
 * Runs the engine without a window and checks frame counts, timing, quitting and screenshots. A
 * HeadlessHost is built from options, the test adds systems or objects to its engine, and Run then
 * drives frames until the limit is reached or a quit is delivered. In fast mode time is virtual
 * and advances by a fixed step per frame, otherwise frames are paced by the real clock. The result
 * reports how many frames ran and why the run ended.
 */
#include "engine/host/HeadlessHost.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/render/Image.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace eng {
namespace {

// Posts a quit from its update in a given frame and notes when the quit arrives.
class Quitter : public Component {
public:
    // The caller's counter is kept by address and written from OnQuit, so it has to stay alive
    // during the run.
    Quitter(std::uint64_t quitInFrame, std::uint64_t& quitSeenInFrame)
        : m_quitInFrame(quitInFrame), m_quitSeen(&quitSeenInFrame) {}

protected:
    void OnUpdate() override {
        // Posting only queues the quit: the current frame finishes, and OnQuit follows in the next
        // one.
        if (Time::FrameCount() == m_quitInFrame) Engine::Current()->PostQuit();
    }
    void OnQuit() override { *m_quitSeen = Time::FrameCount(); }

private:
    std::uint64_t m_quitInFrame;
    std::uint64_t* m_quitSeen;
};

TEST(HeadlessHost, FastRunsTheFramesOnVirtualTimeAsFastAsItCan) {
    HostOptions options;
    options.fast = true;
    options.frames = 600;
    HeadlessHost host(options);
    int updates = 0;
    // Counts updates independently, so the host's own frame total is checked against work that was
    // really done.
    host.GetEngine().AddSystem(Phase::Update, "count", [&] { ++updates; });

    const auto started = std::chrono::steady_clock::now();
    const HostRunResult result = host.Run();
    const auto elapsed = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(result.frames, 600);
    EXPECT_EQ(updates, 600);
    EXPECT_FALSE(result.quit);
    EXPECT_TRUE(result.error.empty()) << result.error;
    // No step is passed to the host here: 600 frames in ten seconds means a default of 1/60 s.
    EXPECT_NEAR(Time::UnscaledTime(), 10.0, 1e-6) << "ten virtual seconds";
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 10.0, 1e-6) << "the clock is virtual";
    // A generous bound: real-time pacing would take ten seconds, so staying under five rules it
    // out even on a slow machine.
    EXPECT_LT(elapsed, std::chrono::seconds(5)) << "not paced to real time";
}

// Like a device: a frame per frame dt of the real clock, and the device epoch is the system clock's.
TEST(HeadlessHost, ByDefaultPacesFramesInRealTimeOnTheSystemEpoch) {
    using namespace std::chrono;
    HostOptions options;
    options.frames = 12;
    // The second argument is the frame step in seconds, 10 ms.
    HeadlessHost host(options, 0.01);
    const auto started = steady_clock::now();
    const HostRunResult result = host.Run();
    const double elapsed = duration<double>(steady_clock::now() - started).count();

    EXPECT_EQ(result.frames, 12);
    // Twelve frames span at least eleven full 10 ms intervals, hence 0.11 and not 0.12. There is
    // no upper bound, as a busy machine may run late.
    EXPECT_GE(elapsed, 0.11) << "one frame per 10 ms";
    EXPECT_NEAR(Time::RealtimeSinceStartup(), elapsed, 0.05) << "the engine reads the real clock";
    const std::int64_t systemMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Both clocks are read moments apart, so 50 ms of difference is allowed.
    EXPECT_NEAR(static_cast<double>(Time::EpochMs()), static_cast<double>(systemMs), 50.0);
}

TEST(HeadlessHost, StopsAfterTheFrameThatDeliversAQuit) {
    HostOptions options;
    options.fast = true;
    // Only an upper limit; the quit has to end the run long before it.
    options.frames = 100;
    HeadlessHost host(options, 0.02);
    std::uint64_t quitSeen = 0;
    Object::Create("Game").AddComponent<Quitter>(5, quitSeen);

    const HostRunResult result = host.Run();
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(quitSeen, 6u) << "posted in frame 5, delivered at the start of frame 6";
    EXPECT_EQ(result.frames, 6);
    // Six frames of 0.02 s make 0.12 s, so the frame that delivers the quit counts in full.
    EXPECT_NEAR(Time::UnscaledTime(), 0.12, 1e-9);
}

// One way of ending a run. A frames value of 0 sets no limit, so such a row needs a quit to
// finish: posted in frame 2 and delivered in frame 3, it runs 3 frames.
struct ShotCase {
    const char* name;
    int frames;
    std::uint64_t quitInFrame; // 0: never
    int framesRun;
};

// gtest finds this overload by argument type and prints the row's name in failure messages instead
// of raw bytes.
void PrintTo(const ShotCase& row, std::ostream* os) {
    *os << row.name;
}

class HeadlessScreenshot : public testing::TestWithParam<ShotCase> {
protected:
    // The small screen is set before the test body creates its host, and the safe area is changed
    // to match it. The saved image is expected to have the same 90 x 160 size.
    void SetUp() override {
        Device::Edit([](DeviceProfile& profile) {
            profile.screenWidth = 90;
            profile.screenHeight = 160;
            profile.safeArea = {0, 0, 90, 160};
        });
    }
    void TearDown() override { Device::Reset(); }
};

TEST_P(HeadlessScreenshot, SavesTheLastFrame) {
    const ShotCase& row = GetParam();
    // The row name and process id keep parallel runs from overwriting each other's image.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("headless-" + std::string(row.name) + std::to_string(::getpid()) + ".png");
    HostOptions options;
    options.fast = true;
    options.frames = row.frames;
    options.screenshotPath = file.string();
    HeadlessHost host(options);

    Canvas& canvas = Object::Create("Canvas").AddComponent<Canvas>();
    // Same as the screen size, so one canvas unit is one pixel.
    canvas.SetReferenceResolution({90, 160});
    Object& fill = Object::Create("Fill", &canvas.Owner());
    // Stretched over the whole canvas and coloured solid red, so any pixel would do for the check
    // at the end.
    UIRect::Of(fill).Stretch();
    fill.AddComponent<UIImage>().SetColour({1, 0, 0, 1});
    std::uint64_t quitSeen = 0;
    if (row.quitInFrame > 0) canvas.Owner().AddComponent<Quitter>(row.quitInFrame, quitSeen);

    const HostRunResult result = host.Run();
    // A machine without a GL context cannot render, which is no failure of the host; any other
    // screenshot error still fails below.
    if (!result.screenshotSaved && result.error.find("no GL context") != std::string::npos)
        GTEST_SKIP() << result.error;
    EXPECT_EQ(result.frames, row.framesRun);
    ASSERT_TRUE(result.screenshotSaved) << result.error;

    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Deleted before the image checks, so a failure there leaves no file behind.
    std::filesystem::remove(file);
    const std::optional<Image> shot = DecodeImage(bytes);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, 90);
    EXPECT_EQ(shot->height, 160);
    // The centre of the image. The thresholds leave a little room for rounding instead of
    // demanding exactly 255 and 0.
    const glm::u8vec4 pixel = shot->Pixel(45, 80);
    EXPECT_GT(pixel.r, 250);
    EXPECT_LT(pixel.g, 5);
}

INSTANTIATE_TEST_SUITE_P(Runs, HeadlessScreenshot,
                         testing::Values(ShotCase{"FrameLimit", 3, 0, 3}, ShotCase{"UntilQuit", 0, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace eng
