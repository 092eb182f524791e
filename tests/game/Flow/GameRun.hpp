// One run of the whole game for tests: the kit booted from the boot scene on virtual time, aimed at the
// test backend (which serves the level data), keeping its files in a given data folder so a second run
// finds what the first stored; helpers to play the flow from the screens.
#pragma once

#include "content/scenes/Scenes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Resources.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UIRect.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/UI/GameScreens.hpp"
#include "game/UI/Screen.hpp"
#include "kit/ZVCore/Threading/ActionsDispatcher.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"
#include "kit/ZVServer/HTTP/WebClient.hpp"
#include "kit/ZVServer/Server/ServerEnvironment.hpp"
#include "tests/support/TestBackend.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace game::test {

inline constexpr const char* LEVELS_ASSET = "Levels/dravolk_levels";

inline std::string LevelAssetText() {
    return eng::Resources::LoadText(LEVELS_ASSET).value_or("");
}

class GameRun {
public:
    static constexpr double DT = 1.0 / 60.0;

    // Without a backend the client talks to no host and the offline copies serve.
    GameRun(const std::string& dataDir, const eng::test::TestBackend* backend,
            const eng::DeviceProfile& device = {})
        : m_statics(dataDir, device) {
        eng::Preferences::AttachTo(engine);
        ZVCore::ActionsDispatcher::InstallStartupHook();
        if (backend) {
            ZVServer::Server::ServerEnvironment::SetLiveBaseURL(backend->BaseUrl());
            if (HTTP::WebClient* web = HTTP::WebClient::Current()) web->SetCaFile(backend->CaFile());
        }
        content::RegisterScenesAndBoot(engine);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // A kill: no quit, no pause, nothing saved on the way out (what reached the store stays).
    void Kill() { m_killed = true; }
    ~GameRun() {
        if (!m_killed) {
            engine.PostQuit();
            engine.RunFrame(DT);
        }
    }

    // Frames until `done` holds or `gameSeconds` of frame time ran; answers from the backend come over a
    // local socket, so frames also give way to it for a moment.
    bool RunUntil(const std::function<bool()>& done, double gameSeconds = 120.0) {
        const auto start = std::chrono::steady_clock::now();
        double ran = 0.0;
        while (!done()) {
            if (ran > gameSeconds || std::chrono::steady_clock::now() - start > std::chrono::seconds(90))
                return false;
            engine.RunFrame(DT);
            ran += DT;
            if (m_waitForNetwork) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    void WaitForNetwork(bool wait) noexcept { m_waitForNetwork = wait; }
    // Frames until the fight-over screen shows and its intro has ended (its buttons take presses then).
    bool WaitForFightOverIntro(double gameSeconds = 5.0) {
        return RunUntil(
            [] {
                const LevelCompleteScreen* over = Current<LevelCompleteScreen>();
                return over && over->IntroFinished();
            },
            gameSeconds);
    }

    template <class T> [[nodiscard]] static T* Current() {
        UI::ScreenManager* screens = UI::ScreenManager::ExistingInstance();
        return screens ? dynamic_cast<T*>(screens->GetCurrentScreen()) : nullptr;
    }
    [[nodiscard]] static LevelManager* Level() { return LevelManager::ExistingInstance(); }
    // A start screen shows over a built level: the game is ready to play.
    [[nodiscard]] static bool ReadyToPlay() {
        return Current<StartScreen>() && Level() && Level()->LevelsBuilt() > 0;
    }

private:
    struct Statics {
        Statics(const std::string& dataDir, const eng::DeviceProfile& device) {
            eng::ResetAllStatics();
            eng::Preferences::Reset();
            eng::Folders::SetDataDir(dataDir);
            eng::Device::SetProfile(device);
        }
        ~Statics() {
            eng::ResetAllStatics();
            eng::Preferences::Reset();
            eng::Folders::Reset();
        }
    } m_statics;

public:
    eng::Engine engine;

private:
    bool m_killed = false;
    bool m_waitForNetwork = true;
};

// The middle of the object's rectangle on the screen; (-1, -1) when it is missing or not shown.
inline glm::vec2 CentreOf(eng::Object* object) {
    if (!object || !object->ActiveInHierarchy()) return {-1.0f, -1.0f};
    const eng::PixelRect rect = eng::UIRect::Of(*object).ScreenRect();
    return {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f};
}

// A press and release in the middle of the object's rectangle on the screen, a frame each; false when the
// object is missing or not shown.
inline bool PressObject(GameRun& run, eng::Object* button) {
    if (!button || !button->ActiveInHierarchy()) return false;
    const glm::vec2 centre = CentreOf(button);
    eng::Input::Get().InjectPointerDown(0, centre);
    run.engine.RunFrame(GameRun::DT);
    eng::Input::Get().InjectPointerUp(0, centre);
    run.engine.RunFrame(GameRun::DT);
    return true;
}

// The wallet's balance; -1 without one.
inline std::int64_t Coins() {
    ZVCore::Umbrella::GameCoreAccess* core = ZVCore::Umbrella::GameCore();
    ZVCore::Umbrella::GameCoreAccess::BankAccess* bank = core ? core->Bank() : nullptr;
    ZVGameCore::BaseBank* wallet = bank ? bank->BaseBank() : nullptr;
    return wallet ? wallet->FetchCurrentMoney("") : -1;
}

} // namespace game::test
