// The scenes of one level theme (a data asset): the background, the start chunks, the battle chunks and
// the end chunks; and the level manager's table entry of a theme id.
#pragma once

#include <string>
#include <vector>

struct ThemedLevelScenes {
    std::string backgroundString;
    std::vector<std::string> battleChunkStrings;
    // The first of each is used.
    std::vector<std::string> endChunkStrings;
    std::vector<std::string> startChunkStrings;
};

struct LevelThemeContainer {
    std::string chunkThemeID;
    ThemedLevelScenes levelTheme;
};
