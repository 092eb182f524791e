#include "game/Gameplay/LevelManager.hpp"

#include "engine/core/Object.hpp"
#include "game/Gameplay/ChunkData.hpp"
#include "game/Gameplay/GameProgressManager.hpp"

#include <algorithm>

void LevelManager::RegisterChunkToLevelManager(ChunkData* chunk, bool isBattleChunk) {
    if (!chunk) return;
    m_allChunkDatas.emplace_back(chunk);
    if (!isBattleChunk) return;
    m_orderedActiveChunks.emplace_back(chunk);
    const int k = static_cast<int>(m_orderedActiveChunks.size()) - 1;
    if (k == GameProgressManager::CurrentStage()) {
        chunk->SpawnArmy(0);
        chunk->SpawnArmy(1);
    }
}

int LevelManager::GetLevelChunkCount() const {
    return static_cast<int>(m_orderedActiveChunks.size());
}

ChunkData* LevelManager::ClampedChunk(int stage) const {
    if (m_orderedActiveChunks.empty()) return nullptr;
    const int last = static_cast<int>(m_orderedActiveChunks.size()) - 1;
    return m_orderedActiveChunks[static_cast<std::size_t>(std::clamp(stage, 0, last))].Get();
}

glm::vec3 LevelManager::GetPositionOfStage(int stage) const {
    ChunkData* chunk = ClampedChunk(stage);
    if (!chunk) return glm::vec3(0.0f);
    eng::Object* parent = chunk->Owner().Parent();
    return parent ? parent->GetTransform().Position() : chunk->GetTransform().Position();
}

ChunkData* LevelManager::GetChunkData(int stage) const {
    return ClampedChunk(stage);
}

void LevelManager::ClearChunks() {
    m_orderedActiveChunks.clear();
    m_allChunkDatas.clear();
}
