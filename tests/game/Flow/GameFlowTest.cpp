#include "tests/game/Flow/GameRun.hpp"

#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/ConfigurableJoint.hpp"
#include "engine/physics/RigidBody.hpp"
#include "game/Flocking/Cavalry.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/King.hpp"
#include "game/Gameplay/Castle.hpp"
#include "game/Gameplay/ChunkData.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::test::GameRun;

// Weak handles of every physics piece that exists now, except the scenery's static colliders and, when
// asked, the castle's king (he stays for the whole level).
struct PhysicsSnapshot {
    std::vector<eng::Handle<eng::RigidBody>> bodies;
    std::vector<eng::Handle<eng::ConfigurableJoint>> joints;
    std::vector<eng::Handle<eng::Collider>> triggers;
    std::vector<eng::Handle<Cavalry>> riders;

    static bool UnderKing(const eng::Component& component) {
        return component.GetComponentInParent<King>(true) != nullptr;
    }

    static PhysicsSnapshot Take(bool withKing) {
        PhysicsSnapshot snapshot;
        for (eng::RigidBody* body : eng::Object::FindAllOfType<eng::RigidBody>(true))
            if (withKing || !UnderKing(*body)) snapshot.bodies.emplace_back(body);
        for (eng::ConfigurableJoint* joint : eng::Object::FindAllOfType<eng::ConfigurableJoint>(true))
            if (withKing || !UnderKing(*joint)) snapshot.joints.emplace_back(joint);
        for (eng::Collider* collider : eng::Object::FindAllOfType<eng::Collider>(true))
            if (collider->IsTrigger() && (withKing || !UnderKing(*collider)))
                snapshot.triggers.emplace_back(collider);
        for (Cavalry* cavalry : eng::Object::FindAllOfType<Cavalry>(true))
            snapshot.riders.emplace_back(cavalry);
        return snapshot;
    }

    template <class T> static int Alive(const std::vector<eng::Handle<T>>& handles) {
        int alive = 0;
        for (const auto& handle : handles)
            if (handle.Get()) ++alive;
        return alive;
    }

    [[nodiscard]] std::string Leftovers() const {
        return "bodies " + std::to_string(Alive(bodies)) + ", joints " + std::to_string(Alive(joints)) +
               ", triggers " + std::to_string(Alive(triggers)) + ", riders " + std::to_string(Alive(riders));
    }
};

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = eng::test::TestBackend::Start();
        ASSERT_TRUE(backend);
        backend->Script("GET", "dravolk/levels",
                        eng::test::TestBackendReply::Resources(game::test::LevelAssetText()));
    }

    // Boots and waits for the first start screen of a built level.
    bool BootToStartScreen(GameRun& run) {
        return run.RunUntil([] {
            return GameRun::Current<StartScreen>() && GameRun::Level() && GameRun::Level()->LevelsBuilt() > 0;
        });
    }

    // Starts the battle on the start screen and runs until the fight-over screen shows.
    static LevelCompleteScreen* Fight(GameRun& run) {
        StartScreen* start = GameRun::Current<StartScreen>();
        if (!start) return nullptr;
        start->StartGame();
        run.WaitForNetwork(false);
        const bool shown =
            run.RunUntil([] { return GameRun::Current<LevelCompleteScreen>() != nullptr; }, 180.0);
        run.WaitForNetwork(true);
        return shown ? GameRun::Current<LevelCompleteScreen>() : nullptr;
    }

    std::unique_ptr<eng::test::TestBackend> backend;
    eng::test::ScratchDir folder{"dravolk-flow"};
};

TEST_F(GameFlowTest, LevelOneIsPlayedToItsEndAndLevelTwoIsBuiltWithNothingLeftBehind) {
    GameRun run(folder.Path(), backend.get());
    ASSERT_TRUE(BootToStartScreen(run));
    ASSERT_TRUE(GameRun::Level()->ActiveLevel());
    EXPECT_EQ(GameRun::Level()->ActiveLevel()->objectID, "level_01");
    EXPECT_EQ(GameRun::Level()->GetLevelChunkCount(), 3);
    EXPECT_EQ(GameRun::Level()->RegisteredBattleChunks(), 3);
    ASSERT_TRUE(GameRun::Level()->GetActiveCastle());
    EXPECT_TRUE(GameRun::Level()->GetActiveCastle()->CastleKing());

    int levelCompleted = 0;
    const auto token = ZVGameCore::GameCoreEvents::LevelCompleted.Subscribe([&] { ++levelCompleted; });
    int stagesWon = 0;
    PhysicsSnapshot levelEnd;
    for (int fights = 0; fights < 8 && stagesWon < 3; ++fights) {
        // Scripted choices between stages: a bigger army before the second, a new formation before the third.
        if (stagesWon == 1 && fights == 1)
            ZVGameplay::UpgradeManager::Upgrade(ProjectUpgradeManager::ARMY_SIZE);
        if (stagesWon == 2) FormationManager::Instance()->FormationChanged();
        const int stage = GameProgressManager::CurrentStage();
        LevelCompleteScreen* over = Fight(run);
        ASSERT_TRUE(over) << "stage " << stage << " never ended";
        const PhysicsSnapshot stageEnd = PhysicsSnapshot::Take(false);
        const LevelCompleteStatus status = over->Status();
        if (status == LevelCompleteStatus::LEVEL_COMPLETE) {
            Castle* castle = GameRun::Level()->GetActiveCastle();
            ASSERT_TRUE(castle && castle->CastleKing());
            EXPECT_TRUE(castle->CastleKing()->IsLaunched());
            EXPECT_TRUE(castle->CastleKing()->IsPanicking());
            levelEnd = PhysicsSnapshot::Take(true);
            over->OnCollectPressed();
            ++stagesWon;
            break;
        }
        over->OnCollectPressed();
        if (status == LevelCompleteStatus::PIP_WIN) ++stagesWon;
        ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<StartScreen>() != nullptr; }));
        run.RunUntil([] { return false; }, 0.1);
        EXPECT_EQ(stageEnd.Leftovers(), "bodies 0, joints 0, triggers 0, riders 0")
            << "after stage " << stage;
    }
    ASSERT_EQ(stagesWon, 3);
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 1);
    EXPECT_GE(levelCompleted, 1);
    ASSERT_TRUE(
        run.RunUntil([] { return GameRun::Current<StartScreen>() && GameRun::Level()->LevelsBuilt() == 2; }));
    run.RunUntil([] { return false; }, 0.1);
    EXPECT_EQ(GameRun::Level()->ActiveLevel()->objectID, "level_02");
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
    EXPECT_EQ(levelEnd.Leftovers(), "bodies 0, joints 0, triggers 0, riders 0") << "after level 1";
    ZVGameCore::GameCoreEvents::LevelCompleted.Unsubscribe(token);
}

} // namespace
