/*
 * Returns a new configuration by value on each call, with zero offsets and "Template" in every
 * scene list; ScenarioSizes holds ten entries, five of 3 followed by five of 4.
 */
#include "game/Gameplay/Chunks.hpp"

ZVGameplay::ChunkConfiguration Chunks::Configuration() {
    ZVGameplay::ChunkConfiguration chunks;
    chunks.SCENARIO_START_OFFSET = glm::vec3(0.0f);
    chunks.CHUNK_BETWEEN_OFFSET = glm::vec3(0.0f);
    chunks.CHUNK_START_OFFSET = glm::vec3(0.0f);
    chunks.RandomSeedFudge = 360;
    chunks.ChunksByDifficulty = {{"Template"}, {"Template"}, {"Template"}, {"Template"}, {"Template"}};
    chunks.ScenarioSizes = {3, 3, 3, 3, 3, 4, 4, 4, 4, 4};
    chunks.IncreaseDifficultEveryXLevels = 5;
    chunks.LevelOverride = {{"Template", "Template", "Template", "Template", "Template"}, {"Template"}};
    return chunks;
}
