// The game's scenes, registered with the scene manager before the first frame.
#pragma once

namespace eng {
class Engine;
}

namespace content {

// The first scene: the kit's start-up object and its configuration.
inline constexpr const char* BOOT_SCENE = "Boot";
// Loaded behind the splash.
inline constexpr const char* MAIN_SCENE = "MainScene";

// The game's templates and level scenes (units, weapons, screens, chunks, castles) in the current engine.
void RegisterGameContent();
// Registers the kit's templates and every scene, then loads the first one.
void RegisterScenesAndBoot(eng::Engine& engine);

// The scene builders.
void BuildBootScene();
void BuildMainScene();

} // namespace content
