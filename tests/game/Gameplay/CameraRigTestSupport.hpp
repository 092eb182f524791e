// A level for camera tests: the game's camera rig, three stages of battle chunks 30 units apart with no
// soldiers, the progress manager behind the facade (so the current stage can be set) and NaN checks on
// every camera.
#pragma once

#include "content/battle/BattleChunk.hpp"
#include "content/camera/CameraRig.hpp"
#include "content/templates/ScreenTemplates.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/CameraFollow.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "engine/ui/Canvas.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Server/LevelData.hpp"
#include "game/UI/GameScreens.hpp"
#include "game/UI/Screen.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameCore/LocalBank.hpp"
#include "kit/ZVGameCore/ProgressManager.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace gametest {

// Length in seconds of one step at 60 frames a second, which Run uses when the caller gives no dt.
inline constexpr double CAMERA_FRAME = 1.0 / 60.0;
// Distance along z between chunk origins. The constructor multiplies it by the stage index, so the
// three stages start at z 0, 30 and 60.
inline constexpr float STAGE_SPACING = 30.0f;

inline bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Fixture that owns the engine, the managers and the built scene. Members are constructed before
// the constructor body runs, so the engine already exists when the body creates objects. Tests
// move time forward with Run and reach the rig through Cam and Player.
class CameraLevelTest : public ::testing::Test {
protected:
    using CameraType = CameraDirector::CameraType;
    using Timeline = CameraDirector::Timeline;

    // The managers go into the umbrella and the army size is set to 0 before the rig and chunks
    // are built, so content built here finds them in place. The closing frame has a zero step,
    // which lets the new objects run once without any time passing.
    CameraLevelTest() {
        ZVCore::Umbrella::InitialiseGameCoreUmbrella(nullptr, &m_progress, &m_bank);
        SetArmy(0);
        eng::Object& canvasObject = eng::Object::Create("GameCanvas");
        UI::ScreenManager::Instance()->SetRootCanvas(&canvasObject.AddComponent<eng::Canvas>());
        content::RegisterScreenTemplates();
        m_rig = content::BuildCameraRig();
        for (int stage = 0; stage < 3; ++stage)
            m_chunks[stage] =
                content::BuildBattleChunk({0.0f, 0.0f, STAGE_SPACING * static_cast<float>(stage)});
        m_engine.RunFrame(0.0);
    }

    // The body of a destructor runs before members are destroyed, so the umbrella drops its
    // pointers while m_progress and m_bank still exist.
    ~CameraLevelTest() override { ZVCore::Umbrella::InitialiseGameCoreUmbrella(nullptr, nullptr, nullptr); }

    // The enum value is the index into the rig's array. A slot may be null, as ExpectFiniteCameras
    // allows for, so ask only for a type the rig has filled.
    eng::VirtualCamera& Cam(CameraType type) { return *m_rig.cameras[static_cast<std::size_t>(type)]; }
    eng::TimelinePlayer& Player(Timeline timeline) {
        return *m_rig.timelines[static_cast<std::size_t>(timeline)];
    }
    [[nodiscard]] glm::vec3 Local(CameraType type) { return Cam(type).GetTransform().LocalPosition(); }
    // Start screens on the screen stack, and whether one is on top.
    [[nodiscard]] static int StartScreens() {
        int count = 0;
        for (const UI::Screen* screen : UI::ScreenManager::Instance()->GetScreenStack())
            count += dynamic_cast<const StartScreen*>(screen) ? 1 : 0;
        return count;
    }
    [[nodiscard]] static int ScreenCount() { return UI::ScreenManager::Instance()->GetScreenStackCount(); }
    // The first call registers the upgrade and later calls update it, so a test can change the
    // army size after the constructor has set it to 0.
    static void SetArmy(int soldiers) {
        auto settings = std::make_shared<ZVGameplay::UpgradeManager::UpgradeSettings>();
        settings->value = std::make_shared<ZVGameplay::UpgradeManager::UpgradeSettings::Value>();
        settings->value->initialValue = static_cast<float>(soldiers);
        if (ZVGameplay::UpgradeManager::IsRegistered(ProjectUpgradeManager::ARMY_SIZE)) {
            ZVGameplay::UpgradeManager::UpdateUpgrade(ProjectUpgradeManager::ARMY_SIZE, settings);
        } else {
            ZVGameplay::UpgradeManager::Register(ProjectUpgradeManager::ARMY_SIZE, settings, false);
        }
    }

    // Frames of dt for `seconds`, checking every camera's transform for NaN.
    void Run(double seconds, double dt = CAMERA_FRAME) {
        // A partial step is rounded up to a whole frame: 0.05 seconds at a dt of 0.02 runs three
        // frames, at t 0, 0.02 and 0.04. The dt must be above zero or t never reaches the end.
        for (double t = 0.0; t < seconds; t += dt) {
            m_engine.RunFrame(dt);
            ExpectFiniteCameras();
        }
    }
    // A failed ASSERT leaves only this helper, so Run goes on to the next frame and may report the
    // same bad camera again.
    void ExpectFiniteCameras() {
        const eng::CameraPose pose = m_rig.brain->OutputPose();
        ASSERT_TRUE(eng::IsFinite(pose)) << "brain pose";
        ASSERT_TRUE(Finite(m_rig.camera->GetTransform().Position()));
        for (eng::VirtualCamera* camera : m_rig.cameras) {
            if (!camera) continue;
            ASSERT_TRUE(eng::IsFinite(camera->Pose())) << camera->Owner().Name();
        }
    }
    void InitialiseLevel() { LevelManager::SendLevelInitialised(GameRequests::Level{}); }

    // Declared first, so it is set up before the engine and the managers and torn down after them.
    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
    ZVGameCore::ProgressManager m_progress;
    ZVGameCore::LocalBank m_bank;
    content::CameraRigObjects m_rig;
    content::BattleChunkObjects m_chunks[3];
};

} // namespace gametest
