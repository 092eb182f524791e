// The game executable: a window when a display is there, else headless (see --help).
#include "content/scenes/Scenes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/host/RunHost.hpp"
#include "engine/storage/Preferences.hpp"

int main(int argc, char** argv) {
    const int code = eng::RunHostMain(argc, argv, [](eng::Engine& engine) {
        eng::Preferences::AttachTo(engine);
        content::RegisterScenesAndBoot(engine);
    });
    // Whatever the last frame left pending reaches the store before the process ends.
    eng::Preferences::Reset();
    return code;
}
