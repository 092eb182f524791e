// The battle chunk scene as code: a ground on layer "Floor", the chunk's centre node (the stage position
// and battle centre) with both start points facing each other, the flock manager and the teams manager
// tuned so soldiers run, fight and fall believably. Needs the game's flock, teams and level classes.
#pragma once

#include "engine/physics/PhysicsWorld.hpp"

#include <glm/vec3.hpp>

namespace eng {
class Object;
}
class ChunkData;

namespace content {

inline constexpr const char* BATTLE_CHUNK_SCENE = "BattleChunk";
// Start points stand this far either side of the chunk's centre along z.
inline constexpr float BATTLE_START_POINT_DISTANCE = 8.0f;
inline constexpr float BATTLE_GROUND_HALF_SIZE = 40.0f;
// Solver passes per step in the battle world: ragdoll joints and the crowd's contacts stay firm at the
// 0.01 s step with fewer than the engine's default.
inline constexpr int BATTLE_SOLVER_ITERATIONS = 6;
// Threads besides the main one that the battle world's step may use.
inline constexpr int BATTLE_MAX_WORKER_THREADS = 3;

struct BattleChunkObjects {
    eng::Object* root = nullptr;
    eng::Object* centre = nullptr; // parent of the ChunkData: stage position and battle centre
    eng::Object* friendlyStart = nullptr;
    eng::Object* enemyStart = nullptr;
    ChunkData* chunk = nullptr;
};

// The battle world's solver: fewer passes than the default, friction directions kept between steps.
[[nodiscard]] eng::SolverSettings BattleSolverSettings();
// Corpses ignore each other and settle once at rest.
[[nodiscard]] eng::RagdollSavings BattleRagdollSavings();
// Worker threads of the battle world's step: one fewer than the machine's cores, at most
// BATTLE_MAX_WORKER_THREADS.
[[nodiscard]] int BattleWorkerThreads();
// Solver settings, worker threads and layer matrix of the battle world (the current engine's): the battle's
// solver, and dead ragdoll parts out of the living ragdolls' way.
void ConfigureBattleWorld();
// Builds the chunk at `origin` in the current engine with the battle world's settings (the ChunkData
// registers at its first frame).
BattleChunkObjects BuildBattleChunk(const glm::vec3& origin = glm::vec3(0.0f));
// Builds the scene's managers with the battle's tuning: flock manager, teams manager, level manager,
// level unit manager (the unit templates), the camera rig with its controller (placed for a stage 0 at the
// origin, unless the scene built its own).
void BuildBattleManagers();
// Registers the battle chunk as a scene builder by name (BATTLE_CHUNK_SCENE).
void RegisterBattleChunkScene();

} // namespace content
