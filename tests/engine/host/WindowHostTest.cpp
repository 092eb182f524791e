/*
 * Runs WindowHost and RunHost on top of SDL: mouse input and closing, sound through the dummy
 * driver, a missing sound device, and a missing display. The window tests share a fixture that
 * sets a tall phone profile before Open, and they skip when no window can be opened. Driver
 * variables are set before the host starts, because SDL reads them when it initializes audio or
 * video. Log captures also start before that, so that warnings from opening are caught.
 */
#include "engine/host/WindowHost.hpp"

#include "engine/audio/AudioOutput.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/Random.hpp"
#include "engine/host/RunHost.hpp"
#include "engine/render/Window.hpp"
#include "engine/ui/Input.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace eng {
namespace {

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied before setenv, which may invalidate the pointer that getenv
    // returned.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    // A copy would restore the variable a second time, at the end of its own scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    // Empty when the variable was not set, which the destructor answers with unsetenv; a variable
    // set to an empty text is put back as such.
    std::optional<std::string> m_old;
};

class WindowHostTest : public testing::Test {
protected:
    // Device holds the profile for the whole process, so TearDown has to reset it. The safe area
    // starts at 96 of 1920 rows and ends at 96 + 1728 = 1824, leaving 96 at the other end too.
    void SetUp() override {
        Device::Edit([](DeviceProfile& profile) {
            profile.screenWidth = 1080;
            profile.screenHeight = 1920;
            profile.safeArea = {0, 96, 1080, 1728}; // 5% notch and home bar
        });
    }
    void TearDown() override { Device::Reset(); }
};

TEST_F(WindowHostTest, MouseIsPointerZeroAndClosingTheWindowQuits) {
    HostOptions options;
    // A limit that ends the run even if the quit event gets lost; the expected count of 1 shows
    // that the quit ended it.
    options.frames = 50;
    WindowHost::OpenResult opened = WindowHost::Open(options);
    if (!opened.host) GTEST_SKIP() << "no window here: " << opened.error;
    WindowHost& host = *opened.host;

    const glm::ivec2 drawable = host.GetWindow().DrawableSize();
    const DeviceProfile profile = Device::Profile();
    EXPECT_EQ(profile.screenWidth, drawable.x) << "the screen is the window";
    EXPECT_EQ(profile.screenHeight, drawable.y);
    EXPECT_LE(drawable.y, 1000) << "halved to fit a desktop";
    // With a drawable 960 high, the inset is 96 * 960 / 1920 = 48, which is 5% again. The
    // tolerance of one pixel allows for rounding.
    EXPECT_NEAR(profile.safeArea.y, 0.05f * static_cast<float>(drawable.y), 1.0f) << "safe area scaled along";

    // Left press near the window's top-left corner, then the window is closed.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 10;
    press.button.y = 20;
    SDL_Event close{};
    close.type = SDL_QUIT;
    // Both events are queued before Run, press first, so a single frame has to handle the click
    // and the quit.
    ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
    ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();

    bool pressed = false;
    glm::vec2 where{0.0f};
    host.GetEngine().AddSystem(Phase::Update, "probe", [&] {
        // Once true it stays true, so a press seen in an earlier frame is not lost if another one
        // follows.
        pressed = pressed || Input::Get().WentDown(0);
        where = Input::Get().Position(0);
    });
    const HostRunResult result = host.Run();
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(result.frames, 1) << "the quit is delivered in the frame after the close";
    EXPECT_TRUE(pressed);
    EXPECT_NEAR(where.x, 10.0f, 1.0f);
    // SDL counts y from the top: 20 in a window 960 high becomes 940 here.
    EXPECT_NEAR(where.y, static_cast<float>(drawable.y) - 20.0f, 1.0f) << "y counts from the bottom";
}

TEST_F(WindowHostTest, TheWindowPlaysTheMixerThroughTheSoundDevice) {
    // Declared before the host, so the variable is set when audio opens and is put back after the
    // host is gone.
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    LogCapture log;
    HostOptions options;
    options.frames = 3;
    WindowHost::OpenResult opened = WindowHost::Open(options);
    if (!opened.host) GTEST_SKIP() << "no window here: " << opened.error;
    WindowHost& host = *opened.host;

    AudioOutput* audio = host.GetAudioOutput();
    if (!audio) {
        // A machine whose SDL lacks even the dummy driver: silent, and said so.
        EXPECT_TRUE(log.Contains("no audio", LogLevel::Warning));
        EXPECT_TRUE(log.Contains("window opened without sound", LogLevel::Warning));
        return;
    }
    EXPECT_GT(audio->SampleRate(), 0);
    EXPECT_EQ(host.Run().frames, 3);
    // The device pulls on its own thread: one buffer takes a few ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // Polls with a deadline, so a device that never pulls fails the check below and does not hang
    // the test.
    while (audio->FramesRendered() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(audio->FramesRendered(), 0u);
}

TEST_F(WindowHostTest, WithoutASoundDeviceTheWindowRunsSilent) {
    // An unknown driver name makes SDL's audio start fail but leaves video alone, so the window
    // must still open, with a null audio output.
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-audio-driver");
    LogCapture log;
    HostOptions options;
    options.frames = 3;
    WindowHost::OpenResult opened = WindowHost::Open(options);
    if (!opened.host) GTEST_SKIP() << "no window here: " << opened.error;
    EXPECT_EQ(opened.host->GetAudioOutput(), nullptr);
    EXPECT_TRUE(log.Contains("no audio", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("window opened without sound", LogLevel::Warning));
    EXPECT_EQ(opened.host->Run().frames, 3);
}

TEST(RunHost, FallsBackToHeadlessWithAMessageWhenThereIsNoDisplay) {
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the pointer; afterwards previous is just tested for
    // null.
    const std::string saved = previous ? previous : "";
    ::setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
    LogCapture log;

    HostOptions options;
    options.frames = 4;
    options.seed = 7u;
    int frames = 0;
    // Setup code gets the engine whichever host is chosen, so the counter proves that the headless
    // fallback ran the same system for the 4 frames.
    const int code = RunHost(
        options, [&](Engine& engine) { engine.AddSystem(Phase::Update, "count", [&] { ++frames; }); });

    // Restored before the checks, so later tests get the old driver whatever the outcome.
    if (previous)
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
    // The run was seeded with 7; this keeps that seed from reaching later tests in the process.
    Random::Reset();

    EXPECT_EQ(code, HOST_EXIT_OK);
    EXPECT_EQ(frames, 4);
    EXPECT_TRUE(log.Contains("running headless for 4 frames", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("random seed 7"));
}

} // namespace
} // namespace eng
