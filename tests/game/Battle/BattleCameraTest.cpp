/*
 * Runs battles without a display and checks what the cameras would show. Each test builds a
 * battle, which makes the camera, level and team singletons used here available, then starts it
 * and steps it in frames of a sixtieth of a second. One test measures the pull-back at the start,
 * one projects living soldiers through the battle camera on each frame, and one waits for the
 * close-up on the first clash. The last two run on a portrait and a landscape screen.
 */
#include "content/battle/HeadlessBattle.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/CameraFollow.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/time/Time.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using content::BattleSetup;
using content::HeadlessBattle;
using CameraType = CameraDirector::CameraType;

constexpr double FRAME = 1.0 / 60.0;

BattleSetup Armies(int friendly, int enemy, std::uint64_t seed = 1) {
    BattleSetup setup;
    setup.friendly.soldiers = friendly;
    setup.enemy.soldiers = enemy;
    setup.seed = seed;
    // Hard hitters: the battle is over in seconds.
    setup.friendly.strength = setup.enemy.strength = 45.0f;
    setup.friendly.health = setup.enemy.health = 60.0f;
    return setup;
}

// Goes through singletons without null checks, so a HeadlessBattle must be alive when this is
// called.
eng::VirtualCamera& BattleCamera() {
    return *CameraController::Instance()->GetCameraDirector()->GetCamera(CameraType::BATTLE_CAMERA);
}

// The battle camera's place without any pull-back; the tests measure its distance from here.
glm::vec3 BattleCameraBase() {
    const CameraController& camera = *CameraController::Instance();
    return LevelManager::Instance()->GetPositionOfStage(0) + camera.BattleCameraData().CameraOffset;
}

class BattleCameraTest : public ::testing::Test {
protected:
    // Outlives the battle in each test body, since that is a local and is destroyed before the
    // fixture's members.
    eng::test::CleanStatics m_clean;
};

// The camera's picture takes the screen's shape: a portrait phone and a landscape window.
struct Screen {
    const char* name;
    int width;
    int height;
};

void PrintTo(const Screen& screen, std::ostream* os) {
    *os << screen.name;
}

// Called after the battle is built; the aspect check in the first screen test shows that the
// camera takes the new shape before any frame runs.
void UseScreen(const Screen& screen) {
    eng::Device::Edit([&](eng::DeviceProfile& profile) {
        profile.screenWidth = screen.width;
        profile.screenHeight = screen.height;
        profile.safeArea = {0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    });
}

class BattleCameraOnScreen : public BattleCameraTest, public ::testing::WithParamInterface<Screen> {};

TEST_F(BattleCameraTest, BattleStartPullsTheCameraBackByTheArmySizeUpToTheCap) {
    // Ten and eight make 18 soldiers but just 15 units of pull-back, the cap; four and three stay
    // below it and give 7.
    for (const auto& [friendly, enemy, back] : {std::tuple{10, 8, 15.0f}, std::tuple{4, 3, 7.0f}}) {
        SCOPED_TRACE(friendly + enemy);
        HeadlessBattle battle(Armies(friendly, enemy));
        CameraController& camera = *CameraController::Instance();
        // Read before Start, which changes this offset; the growth is compared further down.
        const glm::vec3 zoomOffset = camera.GetCameraDirector()
                                         ->GetCamera(CameraType::BATTLE_ZOOM_CAMERA)
                                         ->FollowComponent()
                                         ->FollowOffset();
        battle.Start();
        const glm::vec3 base = BattleCameraBase();
        // The direction from the stage to the camera's base, along which the pull-back must run.
        const glm::vec3 outward = glm::normalize(base - LevelManager::Instance()->GetPositionOfStage(0));
        const glm::vec3 moved = BattleCamera().GetTransform().LocalPosition() - base;
        EXPECT_NEAR(glm::length(moved), back, 1e-3f);
        // A dot product of 1 between unit vectors means the same direction; the length check alone
        // would accept a move sideways or towards the stage.
        EXPECT_NEAR(glm::dot(glm::normalize(moved), outward), 1.0f, 1e-5f);
        const glm::vec3 grown = camera.GetCameraDirector()
                                    ->GetCamera(CameraType::BATTLE_ZOOM_CAMERA)
                                    ->FollowComponent()
                                    ->FollowOffset();
        // The zoom camera's offset grows by the full army size, 18 in the first case, without the
        // cap of 15 that holds for the battle camera.
        EXPECT_FLOAT_EQ(grown.z - zoomOffset.z, static_cast<float>(friendly + enemy));
        EXPECT_TRUE(camera.BattleStarted());
    }
}

// The battle camera keeps every living soldier in its picture, frame by frame, through a whole battle.
TEST_P(BattleCameraOnScreen, ThirtyAgainstThirtyStaysInTheBattleViewEveryFrame) {
    HeadlessBattle battle(Armies(30, 30, 7));
    UseScreen(GetParam());
    CameraController& camera = *CameraController::Instance();
    ASSERT_TRUE(camera.DynamicCameraEnabled());
    const eng::Camera& view = *camera.Camera();
    EXPECT_FLOAT_EQ(view.Aspect(),
                    static_cast<float>(GetParam().width) / static_cast<float>(GetParam().height));
    battle.Start();
    int frames = 0;
    int checks = 0;
    int outsideMargins = 0;
    float closest = 1e9f;
    float farthest = 0.0f;
    // Gives up after 7200 frames, two minutes of game time, so a battle that doesn't end fails the
    // check after the loop instead of hanging.
    while (!battle.Outcome().over && frames < 60 * 120) {
        battle.RunFrame(FRAME);
        ++frames;
        ASSERT_TRUE(eng::IsFinite(eng::CameraBrain::Main()->OutputPose()));
        // Frames where the controller doesn't report a started battle are left out of the distance
        // and visibility checks.
        if (!camera.BattleStarted()) continue;
        // The battle camera's own pose, not the brain's output, which may be showing the zoom
        // camera at that moment.
        const eng::CameraPose pose = BattleCamera().Pose();
        ASSERT_TRUE(eng::IsFinite(pose));
        const float distance =
            glm::length(BattleCamera().GetTransform().LocalPosition() - BattleCameraBase());
        closest = std::min(closest, distance);
        farthest = std::max(farthest, distance);
        for (const FlockAgentPawn* pawn : TeamsManager::Instance()->GetAllAlivePawns()) {
            // A pawn in the list can already be dead and is then not required to be in the
            // picture.
            if (pawn->IsDead()) continue;
            const glm::vec3 p = view.WorldToViewportPoint(pawn->GetPosition(), pose);
            ++checks;
            ASSERT_TRUE(view.IsInView(pawn->GetPosition(), pose))
                << "frame " << frames << " distance " << distance << ": soldier at viewport (" << p.x << ", "
                << p.y << ", " << p.z << ")";
            // Leaving the stricter horizontal margin is counted and recorded as a test property,
            // but doesn't fail the test.
            if (!view.IsInView(pawn->GetPosition(), pose, CameraController::CAMERA_BOARDER_X))
                ++outsideMargins;
        }
    }
    EXPECT_TRUE(battle.Outcome().over);
    // Guards against a loop that passes by checking almost nothing: 1800 checks are sixty soldiers
    // over thirty frames.
    EXPECT_GT(checks, 60 * 30);
    // The distance really moved both ways inside its bounds.
    EXPECT_LE(farthest, CameraController::CAMERA_MAX_DIST + 1.0f);
    // At least one unit between nearest and farthest, so a camera that stays still would fail.
    EXPECT_LT(closest, farthest - 1.0f);
    RecordProperty("frames", frames);
    RecordProperty("outsideMargins", outsideMargins);
}

// The slow-motion zoom on the first clash is a close-up, yet not so close that the clash leaves the
// picture: at the impact point it shows a few soldiers' widths across, on either screen.
TEST_P(BattleCameraOnScreen, TheFirstClashZoomKeepsTheClashReadable) {
    HeadlessBattle battle(Armies(10, 8, 3));
    UseScreen(GetParam());
    CameraController& camera = *CameraController::Instance();
    const eng::Camera& view = *camera.Camera();
    eng::VirtualCamera& zoom = *camera.GetCameraDirector()->GetCamera(CameraType::BATTLE_ZOOM_CAMERA);
    battle.Start();
    bool zoomed = false;
    for (int frame = 0; frame < 60 * 60 && !zoomed; ++frame) {
        battle.RunFrame(FRAME);
        const eng::CameraBrain* brain = eng::CameraBrain::Main();
        // Waits until the zoom camera is live, the blend into it has finished and it has a target,
        // so that the pose below is the settled close-up. The brain is tested for null first
        // because the later terms use it.
        zoomed = brain && brain->LiveCamera() == &zoom && !brain->IsBlending() && zoom.LookAt();
    }
    // Must be an assertion that ends the test, since the target is dereferenced below.
    ASSERT_TRUE(zoomed) << "the first clash zooms in";
    const eng::CameraPose pose = eng::CameraBrain::Main()->OutputPose();
    const glm::vec3 impact = zoom.LookAt()->GetTransform().Position();
    // The camera's right axis in world space, so the two side points lie across the picture
    // whichever way the camera faces.
    const glm::vec3 right = pose.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    // Two metres either side of the impact point: the pair of fighters and their neighbours.
    constexpr float HALF_WIDTH = 2.0f;
    EXPECT_TRUE(view.IsInView(impact, pose));
    EXPECT_TRUE(view.IsInView(impact + right * HALF_WIDTH, pose)) << GetParam().name;
    EXPECT_TRUE(view.IsInView(impact - right * HALF_WIDTH, pose)) << GetParam().name;
    // Plays the battle out, after which the slow motion must have been undone and time must run at
    // full speed again.
    battle.RunUntilOver();
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
}

// The aspect ratios are 0.5625 and about 1.78, so the narrow screen is the harder one for keeping
// things in view sideways.
INSTANTIATE_TEST_SUITE_P(Screens, BattleCameraOnScreen,
                         ::testing::Values(Screen{"Portrait", 1080, 1920}, Screen{"Landscape", 1920, 1080}));

} // namespace
