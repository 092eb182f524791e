#include "game/Gameplay/LevelManager.hpp"

#include "engine/core/Object.hpp"
#include "game/Gameplay/Castle.hpp"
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

void LevelManager::SendLevelInitialised(const GameRequests::Level& level) {
    if (!LevelInitialised.Empty()) LevelInitialised.Raise(level);
}

glm::vec3 LevelManager::GetCastleDollyPos() const {
    for (auto it = m_allChunkDatas.rbegin(); it != m_allChunkDatas.rend(); ++it) {
        const ChunkData* chunk = it->Get();
        if (!chunk) continue;
        const eng::Object* parent = chunk->Owner().Parent();
        glm::vec3 position = parent ? parent->GetTransform().Position() : chunk->GetTransform().Position();
        position.z -= s_chunkSize + DOLLY_Z_OFFSET;
        return position;
    }
    return glm::vec3(0.0f);
}

Castle* LevelManager::GetActiveCastle() const {
    return dynamic_cast<Castle*>(m_activeLevelCastle.Get());
}

void LevelManager::SetActiveCastle(Castle* castle) {
    m_activeLevelCastle = castle;
}
