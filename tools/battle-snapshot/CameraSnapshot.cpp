// Writes the game camera's views to PNG, each from the rig's own rendering camera. Of a headless battle:
// the idle view on the friendly army once the opening pan is over, the battle camera in the middle of the
// fight, and the slow-motion zoom on the final blow. With --level, of the whole game booted on its offline
// level data: the castle at the start of the level, and the king in flight at its end.
//
//   camera_snapshot [--out-dir DIR] [--seed S] [--soldiers N]
//   camera_snapshot --level [--out-dir DIR]
//
// Writes DIR/idle-view.png, DIR/battle-camera.png and DIR/final-blow-zoom.png, or DIR/castle-view.png and
// DIR/king-in-flight.png (540x960, portrait).
#include "bench/battle/GameRun.hpp"
#include "content/camera/CameraRig.hpp"
#include "content/scenes/Scenes.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/time/Time.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/TimelineEventHandler.hpp"
#include "game/UI/GameScreens.hpp"
#include "game/UI/Screen.hpp"
#include "kit/ZVCore/Threading/ActionsDispatcher.hpp"
#include "tools/battle-snapshot/BattlePicture.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using CameraType = CameraDirector::CameraType;

constexpr double FRAME = 1.0 / 60.0;
constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

bench::PictureCamera FromRig() {
    bench::PictureCamera picture;
    const eng::Camera* camera = CameraController::Instance()->Camera();
    picture.view = camera->ViewMatrix();
    picture.projection = camera->ProjectionMatrix();
    const eng::Transform& transform = camera->GetTransform();
    picture.focus = transform.Position() + transform.Forward() * 20.0f;
    return picture;
}

// The brain shows `type`, fully blended in.
bool Showing(CameraType type) {
    const eng::CameraBrain* brain = eng::CameraBrain::Main();
    const CameraDirector* director = CameraController::Instance()->GetCameraDirector();
    return brain && director && brain->LiveCamera() == director->GetCamera(type) && !brain->IsBlending();
}

// Frames until `done` holds (then `extra` more seconds), at most `maxSeconds` of frame time.
bool RunUntil(const std::function<void()>& frame, const std::function<bool()>& done, double maxSeconds,
              double extra = 0.0) {
    double t = 0.0;
    while (t < maxSeconds && !done()) {
        frame();
        t += FRAME;
    }
    if (!done()) return false;
    for (double e = 0.0; e < extra; e += FRAME)
        frame();
    return true;
}

bool RunUntil(bench::GameRun& run, const std::function<bool()>& done, double maxSeconds, double extra = 0.0) {
    return RunUntil([&run] { run.RunFrame(FRAME); }, done, maxSeconds, extra);
}

template <class T> T* CurrentScreen() {
    UI::ScreenManager* screens = UI::ScreenManager::ExistingInstance();
    return screens ? dynamic_cast<T*>(screens->GetCurrentScreen()) : nullptr;
}

bool Write(const std::string& path, bool shown);

// The whole game on virtual time from its boot scene, with its files in a scratch folder, played through
// one level from the start screens.
int WriteLevelPictures(const std::string& dir) {
    char folder[] = "/tmp/dravolk-camera-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "camera_snapshot: no scratch folder\n");
        return 1;
    }
    eng::ResetAllStatics();
    eng::Folders::SetDataDir(folder);
    eng::Device::SetProfile(eng::DeviceProfile{});
    bool ok = true;
    {
        eng::Engine engine;
        eng::Preferences::AttachTo(engine);
        ZVCore::ActionsDispatcher::InstallStartupHook();
        content::RegisterScenesAndBoot(engine);
        const auto frame = [&engine] { engine.RunFrame(FRAME); };
        const auto levelBuilt = [] {
            return LevelManager::ExistingInstance() && LevelManager::ExistingInstance()->LevelsBuilt() > 0;
        };
        ok = Write(dir + "/castle-view.png",
                   RunUntil(
                       frame, [&] { return levelBuilt() && Showing(CameraType::CASTLE_CAMERA); }, 60.0, 1.0));
        double launched = -1.0;
        TimelineEventHandler::EventCalledFromTimeline.Subscribe([&launched](int order) {
            if (order == LevelManager::KING_LAUNCH_ORDER) launched = eng::Time::ScaledTime();
        });
        for (int fight = 0; fight < 8 && launched < 0.0; ++fight) {
            if (!RunUntil(
                    frame, [] { return CurrentScreen<StartScreen>() != nullptr; }, 60.0))
                break;
            CurrentScreen<StartScreen>()->StartGame();
            if (!RunUntil(
                    frame, [&] { return launched >= 0.0 || CurrentScreen<LevelCompleteScreen>(); }, 180.0))
                break;
            if (launched >= 0.0) break;
            CurrentScreen<LevelCompleteScreen>()->OnCollectPressed();
        }
        ok = Write(dir + "/king-in-flight.png",
                   launched >= 0.0 &&
                       RunUntil(
                           frame,
                           [&] {
                               const eng::CameraBrain* brain = eng::CameraBrain::Main();
                               const eng::VirtualCamera* live = brain ? brain->LiveCamera() : nullptr;
                               return eng::Time::ScaledTime() > launched + 0.8 && live &&
                                      live->Owner().Name() == "KingFlightCamera" && !brain->IsBlending();
                           },
                           20.0)) &&
             ok;
        engine.PostQuit();
        engine.RunFrame(FRAME);
    }
    eng::ResetAllStatics();
    eng::Preferences::Reset();
    eng::Folders::Reset();
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}

bool Write(const std::string& path, bool shown) {
    if (!shown)
        std::fprintf(stderr, "camera_snapshot: %s: the shot never settled, writing it as it is\n",
                     path.c_str());
    bench::PictureOptions options;
    options.width = WIDTH;
    options.height = HEIGHT;
    options.camera = FromRig();
    const std::string error = bench::WriteScenePicture(path, options);
    if (!error.empty()) {
        std::fprintf(stderr, "camera_snapshot: %s\n", error.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = ".";
    bool level = false;
    bench::GameRunSpec spec;
    spec.soldiers = 16;
    spec.archers = 0;
    spec.cavalry = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--level") {
            level = true;
        } else if (arg == "--out-dir" && hasValue) {
            dir = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            spec.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--soldiers" && hasValue) {
            spec.soldiers = std::clamp(std::atoi(argv[++i]), 1, 200);
        } else {
            std::fprintf(stderr, "usage: %s [--level] [--out-dir DIR] [--seed S] [--soldiers N]\n", argv[0]);
            return 2;
        }
    }
    if (level) return WriteLevelPictures(dir);
    bench::GameRun run(spec);
    bool finalBlow = false;
    GameplayEvents::FinalBlow.Subscribe([&finalBlow] { finalBlow = true; });

    // The level's opening pan from the castle ends on the idle view.
    bool ok =
        Write(dir + "/idle-view.png",
              RunUntil(
                  run,
                  [] {
                      const eng::TimelinePlayer* pan =
                          CameraController::Instance()->GetCameraDirector()->GetTimeline(
                              CameraDirector::Timeline::TRANSITION_FROM_CASTLE);
                      return pan && pan->Time() >= pan->Duration() && Showing(CameraType::IDLE_ON_FRIENDLY);
                  },
                  content::FROM_CASTLE_DURATION + 2.0, 0.3));
    run.Start();
    const bool met = bench::RunToMidBattle(run, 30.0);
    ok = Write(dir + "/battle-camera.png",
               met && RunUntil(
                          run, [] { return Showing(CameraType::BATTLE_CAMERA); }, 20.0)) &&
         ok;
    ok = Write(dir + "/final-blow-zoom.png",
               RunUntil(
                   run, [&] { return finalBlow && Showing(CameraType::BATTLE_ZOOM_CAMERA); }, 120.0, 0.5)) &&
         ok;
    return ok ? 0 : 1;
}
