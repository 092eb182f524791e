/*
 * Hands the game's and the kit's template builders to the template registry, names the two scenes
 * to the scene manager, then requests the first one. Registration comes before that request, so a
 * scene builder finds every template in place.
 */
#include "content/scenes/Scenes.hpp"

#include "content/effects/EffectTemplates.hpp"
#include "content/levels/LevelScenes.hpp"
#include "content/templates/KitTemplates.hpp"
#include "content/templates/ScreenTemplates.hpp"
#include "content/units/CavalryTemplates.hpp"
#include "content/units/SoldierTemplates.hpp"
#include "content/units/WeaponTemplates.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/scenes/SceneManager.hpp"

namespace content {

void RegisterGameContent() {
    RegisterWeaponTemplates();
    RegisterSoldierTemplates();
    RegisterCavalryTemplates();
    RegisterEffectTemplates();
    RegisterScreenTemplates();
    RegisterLevelScenes();
}

void RegisterScenesAndBoot(eng::Engine& engine) {
    RegisterKitTemplates();
    RegisterGameContent();
    auto& scenes = engine.Service<eng::SceneManager>();
    scenes.RegisterScene(BOOT_SCENE, [] { BuildBootScene(); });
    scenes.RegisterScene(MAIN_SCENE, [] { BuildMainScene(); });
    // Both scenes have their names by now, so code in the boot scene can request the main one.
    scenes.LoadScene(BOOT_SCENE);
    eng::Log(eng::LogLevel::Info, "boot", "boot scene requested");
}

} // namespace content
