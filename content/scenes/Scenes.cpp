#include "content/scenes/Scenes.hpp"

#include "content/templates/KitTemplates.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/scenes/SceneManager.hpp"

namespace content {

void RegisterScenesAndBoot(eng::Engine& engine) {
    RegisterKitTemplates();
    auto& scenes = engine.Service<eng::SceneManager>();
    scenes.RegisterScene(BOOT_SCENE, [] { BuildBootScene(); });
    scenes.RegisterScene(MAIN_SCENE, [] { BuildMainScene(); });
    scenes.LoadScene(BOOT_SCENE);
    eng::Log(eng::LogLevel::Info, "boot", "boot scene requested");
}

} // namespace content
