// The game's chunk configuration as the gameplay kit's scenario loader reads it. The game builds its
// levels by scene name, so only the chain offsets matter; the rest are the loader's defaults.
#pragma once

#include "kit/ZVGameplay/Scenario/ChunkConfiguration.hpp"

class Chunks {
public:
    Chunks() = delete;

    [[nodiscard]] static ZVGameplay::ChunkConfiguration Configuration();
};

using ScenarioDifficulty = ZVGameplay::ScenarioDifficulty;
