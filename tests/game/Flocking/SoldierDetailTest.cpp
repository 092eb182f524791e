// The soldiers' level of detail on the real spawn path: a stage with more than 14 soldiers (army plus the
// stage's enemies) draws every body part with its low-detail mesh, a smaller one with the full mesh, and
// stages of both kinds in turn leave no object or draw behind.
#include "../SoldierTestSupport.hpp"

#include "content/units/SoldierTemplates.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Offscreen.hpp"
#include "engine/render/PrimitiveMesh.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scenes/Templates.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/ChunkData.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/LevelUnitManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/Misc/WorldPainter.hpp"
#include "game/Server/LevelData.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int WIDTH = 64;
constexpr int HEIGHT = 64;

int CountObjects(const eng::Object& object) {
    int count = 1;
    for (const eng::Object* child : object.Children())
        count += CountObjects(*child);
    return count;
}

int CountObjects() {
    int count = 0;
    for (const eng::Object* root : eng::Object::Roots())
        count += CountObjects(*root);
    return count;
}

struct Drawn {
    int meshes = 0;
    long long triangles = 0;
};

class SoldierDetailTest : public ::testing::Test {
protected:
    SoldierDetailTest() {
        gametest::AddSoldierGround();
        LevelUnitManager::Instance()->SetUnitContainers(
            {{TeamsManager::SOLDIER_CLIENT_ID, eng::Template::FromPath(content::SOLDIER_TEMPLATE)}});
        m_teams = TeamsManager::Instance();
        static_cast<void>(ProjectUpgradeManager::Instance());
    }

    // The stage's battle chunk registers with the level manager at its first frame, which spawns both
    // armies when it is the current stage.
    void AddChunk(std::vector<std::shared_ptr<GameRequests::Unit>> units) {
        eng::CreationBatch batch;
        eng::Object& chunk = eng::Object::Create("Chunk");
        eng::Object& friendly = eng::Object::Create("FriendlyStart", &chunk);
        friendly.GetTransform().SetPosition({0.0f, 0.0f, -8.0f});
        eng::Object& enemy = eng::Object::Create("EnemyStart", &chunk);
        enemy.GetTransform().SetPosition({0.0f, 0.0f, 8.0f});
        enemy.GetTransform().SetEulerAngles({0.0f, 180.0f, 0.0f});
        m_chunk = &chunk.AddComponent<ChunkData>();
        m_chunk->SetStartPoints(&friendly, &enemy);
        m_chunk->AssignUnits(std::move(units));
    }

    static void SetArmySize(int soldiers) {
        auto army = std::make_shared<ZVGameplay::UpgradeManager::UpgradeSettings>();
        army->value = std::make_shared<ZVGameplay::UpgradeManager::UpgradeSettings::Value>();
        army->value->initialValue = static_cast<float>(soldiers);
        using ZVGameplay::UpgradeManager;
        if (UpgradeManager::IsRegistered(ProjectUpgradeManager::ARMY_SIZE)) {
            UpgradeManager::UpdateUpgrade(ProjectUpgradeManager::ARMY_SIZE, army);
        } else {
            UpgradeManager::Register(ProjectUpgradeManager::ARMY_SIZE, army);
        }
    }

    static std::vector<std::shared_ptr<GameRequests::Unit>> Enemies(int count) {
        std::vector<std::shared_ptr<GameRequests::Unit>> units;
        for (int i = 0; i < count; ++i) {
            auto unit = std::make_shared<GameRequests::Unit>();
            unit->health = 50.0f;
            unit->strength = 5.0f;
            units.push_back(std::move(unit));
        }
        return units;
    }

    // The first stage's chunk spawns both armies; later stages delete the last stage's soldiers and spawn
    // the next ones, as moving on to a stage does.
    void PlayStage(int army, int enemies) {
        SetArmySize(army);
        if (!m_chunk) {
            AddChunk(Enemies(enemies));
        } else {
            m_chunk->AssignUnits(Enemies(enemies));
            m_teams->GetRefernceToLastChunkPawns();
            m_teams->DeleteLastChunkPawns();
            m_chunk->SpawnArmy(0);
            m_chunk->SpawnArmy(1);
        }
        m_engine.RunFrames(2, gametest::FRAME);
    }

    static std::vector<FlockAgentPawn*> Soldiers() {
        std::vector<FlockAgentPawn*> all;
        for (int team = 0; team < 2; ++team)
            for (FlockAgentPawn* pawn : FlockManager::Instance()->GetPawnsInTeam(team))
                all.push_back(pawn);
        return all;
    }

    Drawn Draw(eng::Renderer& renderer) {
        renderer.BeginFrame(WIDTH, HEIGHT, {0.0f, 0.0f, 0.0f, 1.0f});
        DrawWorld(renderer, {});
        renderer.EndFrame();
        return {renderer.LastFrameStats().meshes, renderer.LastFrameStats().triangles};
    }

    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
    TeamsManager* m_teams = nullptr;
    ChunkData* m_chunk = nullptr;
};

// Every drawn part of every soldier: the low mesh of its full kind in a crowded stage, the full one
// otherwise.
void ExpectParts(const std::vector<FlockAgentPawn*>& soldiers, int lod) {
    for (FlockAgentPawn* pawn : soldiers) {
        ASSERT_EQ(pawn->LodIndex(), lod);
        int plainer = 0;
        for (const eng::RigidBody* body : pawn->GetPuppet()->Bodies()) {
            const MeshLook* look = body->Owner().GetComponent<MeshLook>();
            ASSERT_NE(look, nullptr);
            const eng::PrimitiveMesh full = look->LodMesh(0);
            EXPECT_EQ(look->LodMesh(1), eng::LowDetailOf(full));
            EXPECT_EQ(look->Mesh(), lod == 1 ? eng::LowDetailOf(full) : full);
            if (look->Mesh() != full) ++plainer;
        }
        // The limbs and head are round; only the low level swaps them.
        if (lod == 1) {
            EXPECT_GT(plainer, 0);
        } else {
            EXPECT_EQ(plainer, 0);
        }
    }
}

TEST_F(SoldierDetailTest, CrowdedStagesDrawLowDetailMeshesAndSwitchingBackLeavesNothingBehind) {
    eng::OffscreenRenderer target = eng::OpenOffscreenRenderer(WIDTH, HEIGHT, "soldier detail test");
    struct Stage {
        int army;
        int enemies;
        int lod;
    };
    // 10 + 5 = 15 soldiers is crowded, 14 is not; each shape comes back after the other.
    const Stage stages[] = {{10, 5, 1}, {10, 4, 0}, {9, 5, 0}, {10, 5, 1},
                            {1, 14, 1}, {10, 4, 0}, {10, 5, 1}};
    struct Seen {
        int objects = 0;
        Drawn drawn;
    };
    std::vector<Seen> seen;
    for (const Stage& stage : stages) {
        SCOPED_TRACE(testing::Message() << stage.army << " + " << stage.enemies);
        PlayStage(stage.army, stage.enemies);
        ASSERT_EQ(m_teams->TeamLivingCount(0), stage.army);
        ASSERT_EQ(m_teams->TeamLivingCount(1), stage.enemies);
        const std::vector<FlockAgentPawn*> soldiers = Soldiers();
        ASSERT_EQ(static_cast<int>(soldiers.size()), stage.army + stage.enemies);
        ExpectParts(soldiers, stage.lod);
        seen.push_back({CountObjects(), target.renderer ? Draw(*target.renderer) : Drawn{}});
    }

    // Back to an empty field: what is left is what every stage had beside its soldiers.
    m_teams->GetRefernceToLastChunkPawns();
    m_teams->DeleteLastChunkPawns();
    m_engine.RunFrames(1, gametest::FRAME);
    ASSERT_TRUE(Soldiers().empty());
    const Seen field{CountObjects(), target.renderer ? Draw(*target.renderer) : Drawn{}};

    // Per soldier: the same objects and meshes at both levels (nothing of an old stage is left behind),
    // the same triangles each time a level comes back, and far fewer of them at the low level.
    int objectsEach = 0;
    Drawn each[2];
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Stage& stage = stages[i];
        SCOPED_TRACE(testing::Message() << "stage " << i);
        const int count = stage.army + stage.enemies;
        const int objects = seen[i].objects - field.objects;
        ASSERT_EQ(objects % count, 0);
        if (objectsEach == 0) objectsEach = objects / count;
        EXPECT_EQ(objects / count, objectsEach);
        if (!target.renderer) continue;
        const int meshes = seen[i].drawn.meshes - field.drawn.meshes;
        const long long triangles = seen[i].drawn.triangles - field.drawn.triangles;
        ASSERT_EQ(meshes % count, 0);
        ASSERT_EQ(triangles % count, 0);
        Drawn& first = each[stage.lod];
        if (first.meshes == 0) first = {meshes / count, triangles / count};
        EXPECT_EQ(meshes / count, first.meshes);
        EXPECT_EQ(triangles / count, first.triangles);
    }
    EXPECT_GT(objectsEach, 1);
    if (!target.renderer) GTEST_SKIP() << "no offscreen context: " << target.error;
    EXPECT_EQ(each[0].meshes, each[1].meshes);
    EXPECT_LT(each[1].triangles * 2, each[0].triangles);
}

} // namespace
