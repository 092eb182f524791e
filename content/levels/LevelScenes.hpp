// The chunk scenes of the three level themes (grass, snow, sand): a background, a start chunk, three
// battle chunks and an end chunk with the castle container each, every chunk 30 long along +z; the
// castles under "Prefabs/Themes/{theme}/Castle/"; the theme table; and the level data's offline copy.
// Needs the game's level classes and the battle chunk.
#pragma once

#include "game/Gameplay/ThemedLevelScenes.hpp"

#include <vector>

namespace content {

inline constexpr const char* LEVEL_DATA_ASSET = "Levels/dravolk_levels";
inline constexpr float CHUNK_LENGTH = 30.0f;
// Where every level's first stage stands: past the start chunk, in the middle of the first battle chunk
// (the chain starts at the origin for each level). The camera rig is placed for it.
inline constexpr float FIRST_STAGE_Z = 1.5f * CHUNK_LENGTH;

// Registers every theme's scenes with the current engine's scene manager and the castle templates.
void RegisterLevelScenes();
[[nodiscard]] std::vector<LevelThemeContainer> LevelThemes();
// Castle templates per theme, in the order they are used.
[[nodiscard]] int CastleCount(const char* themeId);

} // namespace content
