// The chunk configuration the scenario loader composes levels from, handed to it by the game: chain
// offsets, the fixed starter, final and in-between chunks, chunks per difficulty step, level sizes,
// per-level overrides and the simple level list; and the per-level difficulty override. Plain data.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ZVGameplay {

struct ChunkConfiguration {
    glm::vec3 SCENARIO_START_OFFSET{0.0f};
    glm::vec3 CHUNK_BETWEEN_OFFSET{0.0f};
    glm::vec3 CHUNK_START_OFFSET{0.0f};
    std::int32_t RandomSeedFudge = 0;
    // Scene names; empty means none.
    std::string StarterChunk;
    std::string FinalChunk;
    std::string InBetweenChunk;
    // One list of scene names per difficulty step.
    std::vector<std::vector<std::string>> ChunksByDifficulty;
    // Chunks per level; levels past the end take the last entry.
    std::vector<std::int32_t> ScenarioSizes;
    std::int32_t IncreaseDifficultEveryXLevels = 0;
    // One fixed chunk list per level, for the first levels.
    std::vector<std::vector<std::string>> LevelOverride;
    // One scene per level, for the simple loader.
    std::vector<std::string> SimpleLevels;
};

// Per-level chunk difficulties (the difficulty-override loader).
class ScenarioDifficulty {
public:
    enum class Difficulty : std::int32_t {
        DIFFICULTY_EASY = 0,
        DIFFICULTY_EASY_MEDIUM = 1,
        DIFFICULTY_MEDIUM = 2,
        DIFFICULTY_MEDIUM_HARD = 3,
        DIFFICULTY_HARD = 4,
    };
    struct LevelDifficulty {
        std::vector<Difficulty> m_chunkDifficulties;
    };

    std::vector<LevelDifficulty> Levels;
};

} // namespace ZVGameplay
