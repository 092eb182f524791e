// The level as far as the battle needs it: the registered chunks in stage order and the positions and
// chunk data of each stage. Needs ChunkData.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <glm/vec3.hpp>

#include <string>
#include <string_view>
#include <vector>

class Castle;
class ChunkData;
namespace GameRequests {
class Level;
}

// Least form: filled in with level building.
class LevelManager final : public ZVCore::MonoSingleton<LevelManager> {
public:
    static constexpr float DEFAULT_CHUNK_SIZE = 30.0f;
    static inline float s_chunkSize = DEFAULT_CHUNK_SIZE;
    static constexpr float DOLLY_Z_OFFSET = 15.0f;

    // Raised once a level's chunks and castle are in place; payload: the level.
    static inline eng::Event<const GameRequests::Level&> LevelInitialised{eng::STATIC_HUB,
                                                                          "LevelManager.LevelInitialised"};
    static void SendLevelInitialised(const GameRequests::Level& level);

    // Every chunk registers when it starts; a battle chunk whose stage is the current one spawns both
    // armies.
    void RegisterChunkToLevelManager(ChunkData* chunk, bool isBattleChunk);
    // Stage count of the built level (the registered battle chunks).
    [[nodiscard]] int GetLevelChunkCount() const;
    // World position of the stage chunk's parent node; a stage past the end is clamped to the last
    // battle chunk; the origin when there is none.
    [[nodiscard]] glm::vec3 GetPositionOfStage(int stage) const;
    // Clamped like GetPositionOfStage; null when no battle chunk is registered.
    [[nodiscard]] ChunkData* GetChunkData(int stage) const;
    // Where the castle camera's dolly starts: the last registered chunk's parent position with z reduced by
    // the chunk size plus DOLLY_Z_OFFSET; the origin when no chunk is registered.
    [[nodiscard]] glm::vec3 GetCastleDollyPos() const;
    // The castle of the built level, or null.
    [[nodiscard]] Castle* GetActiveCastle() const;
    void SetActiveCastle(Castle* castle);
    // Forgets the registered chunks (the level is rebuilt).
    void ClearChunks();
    // The active level's background theme id ("" while no level is active).
    [[nodiscard]] std::string ActiveLevelThemeId() const { return m_activeLevelThemeId; }
    void SetActiveLevelThemeId(std::string_view themeId) { m_activeLevelThemeId = std::string(themeId); }

protected:
    void Init() override {}

private:
    [[nodiscard]] ChunkData* ClampedChunk(int stage) const;

    std::vector<eng::Handle<ChunkData>> m_orderedActiveChunks;
    std::vector<eng::Handle<ChunkData>> m_allChunkDatas;
    eng::Handle<eng::Component> m_activeLevelCastle;
    std::string m_activeLevelThemeId;
};
