// A whole level through the game's own flow, seen by the camera: every timeline event fires once and in
// order, the time scale ends at 1, a zoom cut short still reports, and no camera ever holds a NaN.
#include "tests/game/Flow/GameRun.hpp"

#include "content/camera/CameraRig.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/time/Time.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/King.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/Castle.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Gameplay/TimelineEventHandler.hpp"
#include "tests/support/ScratchDir.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::test::GameRun;
using CameraType = CameraDirector::CameraType;

bool CamerasFinite() {
    const eng::CameraBrain* brain = eng::CameraBrain::Main();
    const CameraController* camera = CameraController::ExistingInstance();
    if (!brain || !camera || !camera->GetCameraDirector()) return true;
    if (!eng::IsFinite(brain->OutputPose())) return false;
    for (int i = 0; i < CameraDirector::CAMERA_TYPE_COUNT; ++i) {
        const eng::VirtualCamera* virtualCamera =
            camera->GetCameraDirector()->GetCamera(static_cast<CameraType>(i));
        if (virtualCamera && !eng::IsFinite(virtualCamera->Pose())) return false;
    }
    return true;
}

class LevelCameraTest : public ::testing::Test {
protected:
    // Frames until `done`, failing the test at the first frame with a NaN in a camera.
    bool RunUntil(GameRun& run, const std::function<bool()>& done, double seconds = 120.0) {
        return run.RunUntil(
                   [&] {
                       if (!CamerasFinite()) {
                           m_nan = true;
                           return true;
                       }
                       return done();
                   },
                   seconds) &&
               !m_nan;
    }

    eng::test::ScratchDir folder{"dravolk-level-camera"};
    bool m_nan = false;
};

TEST_F(LevelCameraTest, EveryTimelineEventFiresOnceInOrderAndTheTimeScaleEndsAtOne) {
    GameRun run(folder.Path(), nullptr);
    ASSERT_TRUE(RunUntil(run, [] {
        return GameRun::Current<StartScreen>() && GameRun::Level() && GameRun::Level()->LevelsBuilt() > 0;
    }));
    const int stages = GameRun::Level()->GetLevelChunkCount();
    ASSERT_GE(stages, 2);
    // The rig was placed for this level's first stage: the battle camera keeps that placement everywhere.
    const glm::vec3 offset = CameraController::Instance()->BattleCameraData().CameraOffset;
    EXPECT_NEAR(glm::length(offset - content::BATTLE_CAMERA_OFFSET), 0.0f, 1e-3f);

    std::vector<std::string> events;
    TimelineEventHandler::EventCalledFromTimeline.Subscribe(
        [&](int order) { events.push_back(std::to_string(order)); });
    GameplayEvents::RunToCastle.Subscribe([&](glm::vec3) { events.push_back("run to castle"); });
    // A zoom of our own just before each final blow's: the final blow's zoom cuts it short, and its
    // callback must still run.
    int cutShort = 0;
    int finalBlows = 0;
    GameplayEvents::FinalBlow.Subscribe([&] {
        ++finalBlows;
        CameraController::Instance()->ZoomBattleCamOnTarget(nullptr, 5.0f, [&] { ++cutShort; });
    });

    for (int stage = 0; stage < stages; ++stage) {
        StartScreen* start = GameRun::Current<StartScreen>();
        ASSERT_TRUE(start) << "stage " << stage;
        start->StartGame();
        // Once the battle view has blended in, it shows both armies where the level put them.
        ASSERT_TRUE(RunUntil(
                        run, [] { return false; }, content::TO_BATTLE_DURATION + 0.2) ||
                    !m_nan);
        ASSERT_FALSE(m_nan);
        const CameraController& camera = *CameraController::Instance();
        const eng::VirtualCamera& battle = *camera.GetCameraDirector()->GetCamera(CameraType::BATTLE_CAMERA);
        EXPECT_EQ(eng::CameraBrain::Main()->LiveCamera(), &battle);
        int seen = 0;
        for (const FlockAgentPawn* pawn : TeamsManager::Instance()->GetAllAlivePawns()) {
            EXPECT_TRUE(camera.Camera()->IsInView(pawn->GetPosition(), battle.Pose())) << "stage " << stage;
            ++seen;
        }
        EXPECT_GT(seen, 0);
        ASSERT_TRUE(RunUntil(
            run, [] { return GameRun::Current<LevelCompleteScreen>() != nullptr; }, 180.0))
            << "stage " << stage;
        LevelCompleteScreen* over = GameRun::Current<LevelCompleteScreen>();
        const bool last = stage + 1 == stages;
        ASSERT_EQ(over->Status(), last ? LevelCompleteStatus::LEVEL_COMPLETE : LevelCompleteStatus::PIP_WIN)
            << "stage " << stage;
        EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
        if (last) {
            // The cut-scene launched the king and ends on the castle's camera following his body.
            Castle* castle = GameRun::Level()->GetActiveCastle();
            ASSERT_TRUE(castle && castle->CastleKing());
            EXPECT_TRUE(castle->CastleKing()->IsLaunched());
            const eng::VirtualCamera* live = eng::CameraBrain::Main()->LiveCamera();
            ASSERT_TRUE(live);
            EXPECT_TRUE(live->Owner().IsChildOf(castle->Owner()));
            ASSERT_TRUE(live->LookAt());
            EXPECT_TRUE(live->LookAt()->IsChildOf(castle->CastleKing()->Owner()));
            break;
        }
        ASSERT_TRUE(run.WaitForFightOverIntro());
        over->OnCollectPressed();
        ASSERT_TRUE(RunUntil(run, [] { return GameRun::Current<StartScreen>() != nullptr; }));
    }
    std::vector<std::string> expected;
    for (int stage = 1; stage < stages; ++stage) {
        expected.push_back("3");
        expected.push_back("4");
    }
    expected.push_back("run to castle");
    expected.push_back("1");
    EXPECT_EQ(events, expected);
    EXPECT_EQ(finalBlows, stages);
    EXPECT_EQ(cutShort, stages);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(CameraController::Instance()->IsZooming());
}

} // namespace
