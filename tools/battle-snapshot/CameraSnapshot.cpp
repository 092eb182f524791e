// Writes the game camera's views of a headless battle to PNG, each from the rig's own rendering camera:
// the idle view on the friendly army once the level's opening pan is over, the battle camera in the middle
// of the fight, and the slow-motion zoom on the final blow.
//
//   camera_snapshot [--out-dir DIR] [--seed S] [--soldiers N]
//
// Writes DIR/idle-view.png, DIR/battle-camera.png and DIR/final-blow-zoom.png (540x960, portrait).
#include "bench/battle/GameRun.hpp"
#include "content/camera/CameraRig.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Object.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "tools/battle-snapshot/BattlePicture.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
bool RunUntil(bench::GameRun& run, const std::function<bool()>& done, double maxSeconds, double extra = 0.0) {
    double t = 0.0;
    while (t < maxSeconds && !done()) {
        run.RunFrame(FRAME);
        t += FRAME;
    }
    if (!done()) return false;
    for (double e = 0.0; e < extra; e += FRAME)
        run.RunFrame(FRAME);
    return true;
}

bool Write(bench::GameRun& run, const std::string& path, bool shown) {
    if (!shown)
        std::fprintf(stderr, "camera_snapshot: %s: the shot never settled, writing it as it is\n",
                     path.c_str());
    bench::PictureOptions options;
    options.width = WIDTH;
    options.height = HEIGHT;
    options.camera = FromRig();
    const std::string error = bench::WriteBattlePicture(run, path, options);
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
    bench::GameRunSpec spec;
    spec.soldiers = 16;
    spec.archers = 0;
    spec.cavalry = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--out-dir" && hasValue) {
            dir = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            spec.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--soldiers" && hasValue) {
            spec.soldiers = std::clamp(std::atoi(argv[++i]), 1, 200);
        } else {
            std::fprintf(stderr, "usage: %s [--out-dir DIR] [--seed S] [--soldiers N]\n", argv[0]);
            return 2;
        }
    }
    bench::GameRun run(spec);
    bool finalBlow = false;
    GameplayEvents::FinalBlow.Subscribe([&finalBlow] { finalBlow = true; });

    // The level's opening pan from the castle ends on the idle view.
    bool ok =
        Write(run, dir + "/idle-view.png",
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
    ok = Write(run, dir + "/battle-camera.png",
               met && RunUntil(
                          run, [] { return Showing(CameraType::BATTLE_CAMERA); }, 20.0)) &&
         ok;
    ok = Write(run, dir + "/final-blow-zoom.png",
               RunUntil(
                   run, [&] { return finalBlow && Showing(CameraType::BATTLE_ZOOM_CAMERA); }, 120.0, 0.5)) &&
         ok;
    return ok ? 0 : 1;
}
