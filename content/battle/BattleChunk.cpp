#include "content/battle/BattleChunk.hpp"

#include "content/camera/CameraRig.hpp"
#include "content/units/CavalryTemplates.hpp"
#include "content/units/SoldierTemplates.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "engine/scenes/Template.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/ChunkData.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/LevelUnitManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <thread>

namespace content {

namespace {

// The flock's tuning. The speed factors of the behaviour only cap the velocity, so the attraction sets
// the running speed (about 6 units/s); the repulsion reaches 3 units, a little past the formation pitch,
// and stays well below the pull near an enemy so fighters still close to striking distance.
FlockManager::Tuning BattleFlockTuning() {
    FlockManager::Tuning tuning;
    tuning.repulsiveRange = 0.3f;
    tuning.repulsionWeighting = 5.0f;
    tuning.velocityMatchWeighting = 0.5f;
    tuning.attractionWeighting = 6.0f;
    tuning.forceThreshold = 0.1f;
    tuning.maxVelocity = 4.0f;
    tuning.showUnitHUDs = false;
    return tuning;
}

} // namespace

eng::SolverSettings BattleSolverSettings() {
    eng::SolverSettings settings;
    settings.iterations = BATTLE_SOLVER_ITERATIONS;
    settings.warmStarting = true;
    settings.splitImpulse = true;
    settings.frictionDirectionCaching = true;
    return settings;
}

eng::RagdollSavings BattleRagdollSavings() {
    eng::RagdollSavings settings;
    // Standing ragdolls passing through each other made the frame cheaper but leaned the outcome of equal
    // armies to one side over 40 seeds (docs/PERFORMANCE.md), so they keep touching.
    settings.pinnedIgnorePinned = false;
    settings.corpsesIgnoreCorpses = true;
    settings.settle = true;
    // A kick of a running foot gives a lying soldier about 0.4 m/s; a soldier knocked onto one, more.
    settings.wakeSpeed = 0.5f;
    settings.restSeconds = 0.3f;
    settings.farLimits = true;
    settings.touchIslands = true;
    return settings;
}

int BattleWorkerThreads() {
    // The battle's islands are few and one of them is most of the work: beyond a few threads they wait.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, BATTLE_MAX_WORKER_THREADS);
}

void ConfigureBattleWorld() {
    eng::PhysicsWorld* world = eng::PhysicsWorld::Find();
    if (!world && eng::Engine::Current()) world = &eng::PhysicsWorld::Get();
    if (!world) return;
    world->SetSolver(BattleSolverSettings());
    world->SetRagdollSavings(BattleRagdollSavings());
    world->SetWorkerThreads(BattleWorkerThreads());
    // A corpse's hips and trunk no longer trip the living: they lie on the dead layer, which meets the
    // floor and the other dead only.
    world->SetLayerCollision(eng::Layers::RAGDOLL, eng::Layers::RAGDOLL_DEAD, false);
}

BattleChunkObjects BuildBattleChunk(const glm::vec3& origin) {
    ConfigureBattleWorld();
    BattleChunkObjects objects;
    eng::Object& root = eng::Object::Create(BATTLE_CHUNK_SCENE);
    root.GetTransform().SetPosition(origin);
    objects.root = &root;

    eng::Object& ground = eng::Object::Create("Ground", &root);
    ground.SetLayer(eng::Layers::FLOOR);
    ground.GetTransform().SetLocalPosition(glm::vec3(0.0f, -0.5f, 0.0f));
    ground.AddComponent<eng::BoxCollider>(
        glm::vec3(2.0f * BATTLE_GROUND_HALF_SIZE, 1.0f, 2.0f * BATTLE_GROUND_HALF_SIZE));

    eng::Object& centre = eng::Object::Create("ChunkCentre", &root);
    objects.centre = &centre;

    eng::Object& friendly = eng::Object::Create("FriendlyStartPoint", &centre);
    friendly.GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, -BATTLE_START_POINT_DISTANCE));
    objects.friendlyStart = &friendly;

    eng::Object& enemy = eng::Object::Create("EnemyStartPoint", &centre);
    enemy.GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, BATTLE_START_POINT_DISTANCE));
    // Facing the friendly army (-z).
    enemy.GetTransform().SetLocalRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f)));
    objects.enemyStart = &enemy;

    eng::Object& enemyParent = eng::Object::Create("EnemyParent", &centre);

    eng::Object& chunkObject = eng::Object::Create("ChunkData", &centre);
    ChunkData& chunk = chunkObject.AddComponent<ChunkData>();
    chunk.SetStartPoints(&friendly, &enemy);
    chunk.SetEnemyParent(&enemyParent);
    objects.chunk = &chunk;
    return objects;
}

void BuildBattleManagers() {
    eng::Object& flockObject = eng::Object::Create("FlockManager");
    flockObject.AddComponent<FlockManager>().SetTuning(BattleFlockTuning());

    if (LevelUnitManager* units = LevelUnitManager::Instance()) {
        units->SetUnitContainers({
            {TeamsManager::SOLDIER_CLIENT_ID, eng::Template::FromPath(SOLDIER_TEMPLATE)},
            {TeamsManager::CAVALRY_CLIENT_ID, eng::Template::FromPath(CAVALRY_TEMPLATE)},
            {TeamsManager::ARCHER_CLIENT_ID, eng::Template::FromPath(ARCHER_TEMPLATE)},
        });
    }
    if (TeamsManager* teams = TeamsManager::Instance()) {
        teams->SetFormationPitch(2.0f);
        teams->SetBattleRadius(5.0f);
        teams->SetMaxVerticalFormationLength(9);
        teams->SetMaxHorizontalFormationWidth(7);
    }
    (void)LevelManager::Instance();
    // A scene that placed its own rig keeps it.
    if (!CameraController::ExistingInstance()) BuildCameraRig();
}

void RegisterBattleChunkScene() {
    eng::Engine* engine = eng::Engine::Current();
    if (!engine) return;
    engine->Service<eng::SceneManager>().RegisterScene(BATTLE_CHUNK_SCENE, [] { BuildBattleChunk(); });
}

} // namespace content
