/*
 * Turns a chunk's local end point and facing by its rotation, and on creation moves the chunk to
 * the manager's next position and facing before registering it.
 */
#include "kit/ZVGameplay/Scenario/Chunk.hpp"

#include "engine/core/Object.hpp"
#include "kit/ZVGameplay/Scenario/ScenarioManager.hpp"

#include <glm/geometric.hpp>

namespace ZVGameplay {

namespace {

constexpr float MIN_DIRECTION_LENGTH = 1e-5f;

} // namespace

// The chunk's position is not added, so the result is an offset from it.
glm::vec3 Chunk::EndPoint() const {
    return GetTransform().Rotation() * m_endPoint;
}

glm::vec3 Chunk::EndPointForward() const {
    return GetTransform().Rotation() * m_endPointForward;
}

void Chunk::HandleCleanChunks() {
    eng::Destroy(&Owner());
}

void Chunk::OnCreate() {
    ScenarioManager* manager = ScenarioManager::Instance();
    if (!manager) return;
    const glm::vec3 forward = ScenarioManager::NextChunkForward();
    // A zero direction cannot give a rotation, so the chunk then keeps its own.
    if (glm::length(forward) > MIN_DIRECTION_LENGTH) GetTransform().SetForward(forward);
    GetTransform().SetPosition(ScenarioManager::NextChunkPosition());
    manager->RegisterChunk(this);
}

} // namespace ZVGameplay
