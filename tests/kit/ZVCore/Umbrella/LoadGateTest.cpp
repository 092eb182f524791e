/*
 * Checks the gate that keeps the loading screen up until its last holder has unregistered.
 * ZVLoadManager::Initialise builds the screen from the template on GameCoreInterface, and the
 * screen carries a settings wait that is itself a holder. Other components register and unregister
 * through Umbrella::GameCore(). The wait lets go when game settings arrive or its time runs out;
 * once nothing holds the gate, the screen is destroyed and LoadScreenClosedEvent is sent.
 */
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVGameCore/GameCoreInterface.hpp"
#include "kit/ZVGameCore/ZVLoadEvents.hpp"
#include "kit/ZVGameCore/ZVLoadGameSettings.hpp"
#include "kit/ZVGameCore/ZVLoadManager.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"

#include <gtest/gtest.h>

namespace ZVCore {
namespace {

using ZVGameCore::ZVLoadEvents;
using ZVGameCore::ZVLoadGameSettings;

// Stands in for the splash and other holders of the gate.
class Holder final : public eng::Component {};

class LoadGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetAllStatics();
        ZVLoadEvents::LoadScreenClosedEvent.Subscribe([this] { ++closedEvents; });
        canvas = &eng::Object::Create("Canvas");
        gameCore = &eng::Object::Create("GameCore").AddComponent<ZVGameCore::GameCoreInterface>();
        // The template creates a bare object and keeps a handle to it. Parent, persistence and the
        // settings component seen by the tests are therefore added by the load manager, not here.
        gameCore->m_loadingScreenPrefab = eng::Template("LoadingScreen", [this]() -> eng::Object& {
            eng::Object& screen = eng::Object::Create("LoadingScreen");
            loadScreen = &screen;
            return screen;
        });
        Umbrella::InitialiseGameCoreUmbrella(&loadManager, nullptr, nullptr);
    }
    void TearDown() override { eng::ResetAllStatics(); }

    void Frame() { engine.RunFrame(0.02); }

    int closedEvents = 0;
    ZVGameCore::ZVLoadManager loadManager;
    eng::Engine engine;
    eng::Object* canvas = nullptr;
    ZVGameCore::GameCoreInterface* gameCore = nullptr;
    // Reads as false once the screen has been destroyed, which is how the tests see the gate
    // close.
    eng::Handle<eng::Object> loadScreen;
};

TEST_F(LoadGateTest, TheLastUnregistrationClosesTheLoadingScreen) {
    loadManager.Initialise(gameCore, canvas);
    ASSERT_TRUE(loadScreen);
    EXPECT_EQ(loadScreen->Parent(), canvas);
    EXPECT_TRUE(loadScreen->IsPersistent());
    EXPECT_NE(loadScreen->GetComponent<ZVLoadGameSettings>(), nullptr);
    Frame(); // the settings wait registers itself at its first frame

    Holder& splash = eng::Object::Create("Splash").AddComponent<Holder>();
    Holder& other = eng::Object::Create("Other").AddComponent<Holder>();
    Umbrella::GameCore()->RegisterObject(&splash);
    // Registering the same holder twice counts once: the single unregistration of splash below is
    // enough to release it.
    Umbrella::GameCore()->RegisterObject(&splash);
    Umbrella::GameCore()->RegisterObject(&other);

    Umbrella::GameCore()->UnregisterObject(&splash);
    Umbrella::GameCore()->UnregisterObject(&other);
    // Both holders are gone, but the settings wait still holds the gate, so the screen stays.
    EXPECT_TRUE(loadScreen);
    EXPECT_EQ(closedEvents, 0);

    // The first settings document lets the wait go: nothing holds the gate any more.
    ZVGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_FALSE(loadScreen);
    EXPECT_EQ(closedEvents, 1);

    // Every later unregistration with nothing left announces the close again.
    Umbrella::GameCore()->UnregisterObject(&other);
    EXPECT_EQ(closedEvents, 2);
}

TEST_F(LoadGateTest, TheSettingsWaitRunsOutAfterTheFirstBootWait) {
    int runOuts = 0;
    ZVLoadGameSettings::OnTimerRunOut.Subscribe([&] { ++runOuts; });
    // The value is -1 until the wait has had its first frame, and an epoch time in milliseconds
    // after that.
    EXPECT_EQ(ZVLoadGameSettings::LoadingStartTime, -1);
    loadManager.Initialise(gameCore, canvas);
    Frame();
    EXPECT_GT(ZVLoadGameSettings::LoadingStartTime, 0);
    EXPECT_LE(ZVLoadGameSettings::LoadingStartTime, eng::Time::EpochMs());

    // Long frames count as 1/30 s each: 2.5 s of waiting needs 75 of them.
    for (int frame = 0; frame < 73; ++frame)
        engine.RunFrame(0.5);
    // 73 capped frames make about 2.43 s, or 2.45 s if the first 0.02 s frame is counted, so the
    // 2.5 s limit is not reached. Two more frames pass it either way.
    EXPECT_EQ(runOuts, 0);
    EXPECT_TRUE(loadScreen);
    engine.RunFrames(2, 0.5);
    EXPECT_EQ(runOuts, 1);
    EXPECT_FALSE(loadScreen);
    EXPECT_EQ(closedEvents, 1);

    // The time-out fires once; further frames must not announce it again.
    engine.RunFrames(10, 0.5);
    EXPECT_EQ(runOuts, 1);
}

TEST_F(LoadGateTest, WithoutATemplateThereIsNoLoadingScreenAndTheGateClosesWithItsLastHolder) {
    gameCore->m_loadingScreenPrefab = eng::Template();
    loadManager.Initialise(gameCore, canvas);
    // A null game core is accepted as well and, like an empty template, gives no screen.
    loadManager.Initialise(nullptr, canvas);
    Frame();
    EXPECT_FALSE(loadScreen);

    Holder& splash = eng::Object::Create("Splash").AddComponent<Holder>();
    Umbrella::GameCore()->RegisterObject(&splash);
    // No settings wait exists without a screen, so splash is the only holder and its release below
    // closes the gate.
    EXPECT_EQ(closedEvents, 0);
    Umbrella::GameCore()->UnregisterObject(&splash);
    EXPECT_EQ(closedEvents, 1);
}

} // namespace
} // namespace ZVCore
