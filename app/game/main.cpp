// The game executable: a window when a display is there, else headless (see --help). It boots the kit
// from the "Boot" scene.
#include "content/scenes/Scenes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/host/HostOptions.hpp"
#include "engine/host/RunHost.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Threading/ActionsDispatcher.hpp"

#include <cstdio>

namespace {

// A run limited by --frames ends like a user leaving the app: the quit is posted in the frame before the
// last, so the last frame delivers it and the kit's quit handling (saves included) runs.
void QuitAtTheFrameLimit(eng::Engine& engine, int frames) {
    if (frames <= 1) return;
    const auto lastButOne = static_cast<std::uint64_t>(frames - 1);
    engine.AddSystem(eng::Phase::LateUpdate, "quit at the frame limit", [&engine, lastButOne] {
        if (eng::Time::FrameCount() == lastButOne) engine.PostQuit();
    });
}

} // namespace

int main(int argc, char** argv) {
    const eng::HostArgsResult parsed = eng::ParseHostArgs(argc, argv);
    if (parsed.help) {
        std::fputs(parsed.error.c_str(), stdout);
        return eng::HOST_EXIT_OK;
    }
    if (!parsed.options) {
        std::fputs(parsed.error.c_str(), stderr);
        return eng::HOST_EXIT_USAGE;
    }
    const eng::HostOptions& options = *parsed.options;
    const int code = eng::RunHost(options, [&options](eng::Engine& engine) {
        eng::Preferences::AttachTo(engine);
        // The dispatcher's start-up hook is registered by a static initialiser that a static library
        // only links in when referenced; registering again is harmless.
        ZVCore::ActionsDispatcher::InstallStartupHook();
        QuitAtTheFrameLimit(engine, options.frames);
        content::RegisterScenesAndBoot(engine);
    });
    // Whatever the last frame left pending reaches the store before the process ends.
    eng::Preferences::Reset();
    return code;
}
