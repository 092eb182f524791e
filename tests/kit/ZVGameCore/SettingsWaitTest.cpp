/*
 * Measures in frames how long the load gate stays up while it waits for the game settings, and
 * checks that the wait runs out once. Boot builds the whole setup: the runs that count boots, the
 * settings document, the facades, the listeners and last the gate. FramesUntilClosed then drives
 * the engine until the close event stores the frame number. A test calls Boot first, since the
 * engine belongs to the run it creates.
 */
#include "kit/ZVGameCore/ZVLoadGameSettings.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGameCore/GameCoreInterface.hpp"
#include "kit/ZVGameCore/ZVLoadEvents.hpp"
#include "kit/ZVGameCore/ZVLoadManager.hpp"
#include "kit/ZVGameSettings/GameSettings/CoreSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "tests/kit/ZVGameCore/GameCoreRun.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace ZVGameCore::test {
namespace {

using ZVGameSettings::GameSettings::GameSettings;

struct RemoteDocument final : ZVGameSettings::GameSettingsManager::IDelegate {
    std::shared_ptr<GameSettings> document = std::make_shared<GameSettings>();
    std::shared_ptr<GameSettings> GetGameSettings() override { return document; }
};

// A later boot (the third) with a settings document whose later-boot wait is `timeoutMs` (none: the
// document has no game-core section).
class SettingsWaitTest : public ::testing::Test {
protected:
    void Boot(std::optional<std::int64_t> timeoutMs, int boots = 3) {
        for (int boot = 0; boot < boots; ++boot) {
            // The old run must be gone before the new one is built. Its destructor saves the boot
            // count that the next run reads, and it resets the statics; assigning over it directly
            // would build the new run first, then wipe the statics that run had just set up.
            m_run.reset();
            m_run = std::make_unique<GameCoreRun>(m_store);
        }
        if (timeoutMs) {
            m_remote.document->gameCoreSettings =
                std::make_shared<ZVGameSettings::GameSettings::GameCoreSettings>();
            m_remote.document->gameCoreSettings->timeoutOnSubsequentBoots = *timeoutMs;
        }
        m_settings = std::make_unique<ZVGameSettings::GameSettingsManager>();
        m_settings->Initialise(&m_remote);
        ZVCore::Umbrella::InitialiseGameSettingsUmbrella(m_settings.get());
        m_gate = std::make_unique<ZVLoadManager>();
        ZVCore::Umbrella::InitialiseGameCoreUmbrella(m_gate.get(), nullptr, nullptr);
        // Subscribed after the last run, whose constructor resets the statics, and before the gate
        // starts, so that no close or run-out is missed.
        ZVLoadEvents::LoadScreenClosedEvent.Subscribe([this] { m_closedAtFrame = m_frames; });
        ZVLoadGameSettings::OnTimerRunOut.Subscribe([this] { ++m_runOuts; });
        auto& gameCore = eng::Object::Create("GameCore").AddComponent<GameCoreInterface>();
        gameCore.m_loadingScreenPrefab = eng::Template(
            "LoadingScreen", []() -> eng::Object& { return eng::Object::Create("LoadingScreen"); });
        m_gate->Initialise(&gameCore, &eng::Object::Create("Canvas"));
    }
    // Frames of 1/60 s until the gate closes; -1 when it stays up for 5 s.
    int FramesUntilClosed() {
        // The close handler runs inside RunFrame, before the counter goes up, so a gate that
        // closes in the very first frame gives 0.
        for (m_frames = 0; m_frames < 300 && m_closedAtFrame < 0; ++m_frames)
            m_run->engine.RunFrame(1.0 / 60.0);
        return m_closedAtFrame;
    }

    void TearDown() override {
        // The gate and the settings manager go before the run that holds the engine they were made
        // under.
        m_gate.reset();
        m_settings.reset();
        m_run.reset();
    }

    eng::KeyValueStore m_store;
    std::unique_ptr<GameCoreRun> m_run;
    RemoteDocument m_remote;
    std::unique_ptr<ZVGameSettings::GameSettingsManager> m_settings;
    std::unique_ptr<ZVLoadManager> m_gate;
    int m_frames = 0;
    int m_closedAtFrame = -1;
    int m_runOuts = 0;
};

TEST_F(SettingsWaitTest, ALaterBootWaitsTheSettingsTimeOut) {
    Boot(400);
    EXPECT_EQ(ZVLoadGameSettings::WaitMs(m_run->useStats.GetNumberOfBoots()), 400);
    // The wait registers at the first frame and counts from the next: 0.4 s is 24 frames.
    EXPECT_NEAR(FramesUntilClosed(), 24, 1);
    EXPECT_EQ(m_runOuts, 1);
}

struct WaitCase {
    const char* name;
    std::optional<std::int64_t> timeoutMs;
    int boots;
    std::int64_t waitMs;
    bool logged;
};

class SettingsWaitCases : public SettingsWaitTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SettingsWaitCases, EachWaitEndsWithOneRunOut) {
    const WaitCase& c = GetParam();
    // Opened before Boot, so that an error logged while the settings are set up is caught as well.
    eng::LogCapture log;
    Boot(c.timeoutMs, c.boots);
    EXPECT_EQ(ZVLoadGameSettings::WaitMs(m_run->useStats.GetNumberOfBoots()), c.waitMs);
    EXPECT_EQ(log.Contains("timeoutOnSubsequentBoots is negative", eng::LogLevel::Error), c.logged);
    EXPECT_NEAR(FramesUntilClosed(), static_cast<double>(c.waitMs) * 60.0 / 1000.0, 1.5);
    EXPECT_EQ(m_runOuts, 1);
}

// A missing section and a negative value both fall back to the later-boot constant, but only the
// negative one logs an error. Zero is a valid wait. FirstBoot has 400 in its document and still
// expects the first-boot constant, so the document's value counts only on later boots.
INSTANTIATE_TEST_SUITE_P(
    Waits, SettingsWaitCases,
    ::testing::Values(
        WaitCase{"NoGameCoreSection", std::nullopt, 3, ZVLoadGameSettings::TIME_WAIT_MS_OTHER_BOOT, false},
        WaitCase{"NegativeIsRefused", -50, 3, ZVLoadGameSettings::TIME_WAIT_MS_OTHER_BOOT, true},
        WaitCase{"ZeroRunsOutAtOnce", 0, 3, 0, false},
        WaitCase{"FirstBoot", 400, 1, ZVLoadGameSettings::TIME_WAIT_MS_FIRST_BOOT, false}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ZVGameCore::test
