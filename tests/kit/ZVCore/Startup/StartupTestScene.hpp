// A boot scene for the start-up tests: a popup canvas, a "Bootstrap" object with its interface
// components and (optionally) the splash, a loading-screen template, and a main scene whose canvas
// registers itself. Statics, preferences and the data folder are fresh per test; network time goes to a
// loopback port where nothing answers.
#pragma once

#include "kit/ZVCore/SaveData/SaveDataInterface.hpp"
#include "kit/ZVCore/Startup/Bootstrap.hpp"
#include "kit/ZVCore/Startup/SplashScreenInterface.hpp"
#include "kit/ZVCore/Startup/SplashScreenUI.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ZVCore::test {

class EmptySaveDataInterface final : public SaveDataInterface {
public:
    void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& /*buckets*/) override {}
};

struct BootOptions {
    bool splash = true;
    bool input = true;
    // The game-core interface gets a loading-screen template (and so the settings wait).
    bool loadingScreen = true;
    bool waitForCanvasOverride = true;
    float splashLength = 2.0f;
    // Inactive objects listed for activation by the last start-up step, named "Ordered0", ...
    int orderedObjects = 0;
};

class StartupTest : public ::testing::Test {
public:
    static constexpr double DT = 1.0 / 60.0;
    static constexpr const char* BOOT_SCENE = "Boot";
    static constexpr const char* MAIN_SCENE = "MainScene";
    static constexpr const char* SPLASH_TEMPLATE = "Tests/Splash";
    static constexpr const char* LOADING_TEMPLATE = "Tests/LoadingScreen";

protected:
    StartupTest();
    ~StartupTest() override;

    // Builds the boot objects outside a frame: the start-up runs before this returns, the first-frame
    // callbacks at the next frame.
    Bootstrap& Boot(const BootOptions& options = {});
    // The same objects as a scene builder.
    static void BuildBootObjects(const BootOptions& options);

    void Frame() { m_engine.RunFrame(DT); }
    void Frames(int count) { m_engine.RunFrames(count, DT); }
    // Frames until `seconds` of frame time have run since start-up.
    void RunUntil(double seconds);

    // The messages of one log category, in order.
    [[nodiscard]] static std::vector<std::string> Lines(const eng::LogCapture& log,
                                                        std::string_view category);

    struct Environment {
        Environment();
        ~Environment();
        std::filesystem::path dataDir;
    } m_environment;
    eng::Engine m_engine;
};

} // namespace ZVCore::test
