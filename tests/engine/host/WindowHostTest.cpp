#include "engine/host/WindowHost.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/Random.hpp"
#include "engine/host/RunHost.hpp"
#include "engine/render/Window.hpp"
#include "engine/ui/Input.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace eng {
namespace {

class WindowHostTest : public testing::Test {
protected:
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
    options.frames = 50;
    WindowHost::OpenResult opened = WindowHost::Open(options);
    if (!opened.host) GTEST_SKIP() << "no window here: " << opened.error;
    WindowHost& host = *opened.host;

    const glm::ivec2 drawable = host.GetWindow().DrawableSize();
    const DeviceProfile profile = Device::Profile();
    EXPECT_EQ(profile.screenWidth, drawable.x) << "the screen is the window";
    EXPECT_EQ(profile.screenHeight, drawable.y);
    EXPECT_LE(drawable.y, 1000) << "halved to fit a desktop";
    EXPECT_NEAR(profile.safeArea.y, 0.05f * static_cast<float>(drawable.y), 1.0f) << "safe area scaled along";

    // Left press near the window's top-left corner, then the window is closed.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 10;
    press.button.y = 20;
    SDL_Event close{};
    close.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
    ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();

    bool pressed = false;
    glm::vec2 where{0.0f};
    host.GetEngine().AddSystem(Phase::Update, "probe", [&] {
        pressed = pressed || Input::Get().WentDown(0);
        where = Input::Get().Position(0);
    });
    const HostRunResult result = host.Run();
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(result.frames, 1) << "the quit is delivered in the frame after the close";
    EXPECT_TRUE(pressed);
    EXPECT_NEAR(where.x, 10.0f, 1.0f);
    EXPECT_NEAR(where.y, static_cast<float>(drawable.y) - 20.0f, 1.0f) << "y counts from the bottom";
}

TEST(RunHost, FallsBackToHeadlessWithAMessageWhenThereIsNoDisplay) {
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = previous ? previous : "";
    ::setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
    LogCapture log;

    HostOptions options;
    options.frames = 4;
    options.seed = 7u;
    int frames = 0;
    const int code = RunHost(
        options, [&](Engine& engine) { engine.AddSystem(Phase::Update, "count", [&] { ++frames; }); });

    if (previous)
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
    Random::Reset();

    EXPECT_EQ(code, HOST_EXIT_OK);
    EXPECT_EQ(frames, 4);
    EXPECT_TRUE(log.Contains("running headless for 4 frames", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("random seed 7"));
}

} // namespace
} // namespace eng
