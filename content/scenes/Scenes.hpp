// The game's scenes, registered with the scene manager before the first frame.
#pragma once

namespace eng {
class Engine;
}

namespace content {

inline constexpr const char* BOOT_SCENE = "Boot";

// Registers every scene and loads the first one.
void RegisterScenesAndBoot(eng::Engine& engine);

} // namespace content
