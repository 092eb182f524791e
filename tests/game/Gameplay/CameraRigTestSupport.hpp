// A level for camera tests: the game's camera rig, three stages of battle chunks 30 units apart with no
// soldiers, the progress manager behind the facade (so the current stage can be set) and NaN checks on
// every camera.
#pragma once

#include "content/battle/BattleChunk.hpp"
#include "content/camera/CameraRig.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/CameraFollow.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Server/LevelData.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameCore/LocalBank.hpp"
#include "kit/ZVGameCore/ProgressManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace gametest {

inline constexpr double CAMERA_FRAME = 1.0 / 60.0;
inline constexpr float STAGE_SPACING = 30.0f;

inline bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class CameraLevelTest : public ::testing::Test {
protected:
    using CameraType = CameraDirector::CameraType;
    using Timeline = CameraDirector::Timeline;

    CameraLevelTest() {
        ZVCore::Umbrella::InitialiseGameCoreUmbrella(nullptr, &m_progress, &m_bank);
        if (ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance()) upgrades->SetArmyNumber(0);
        m_rig = content::BuildCameraRig();
        for (int stage = 0; stage < 3; ++stage)
            m_chunks[stage] =
                content::BuildBattleChunk({0.0f, 0.0f, STAGE_SPACING * static_cast<float>(stage)});
        m_engine.RunFrame(0.0);
    }

    ~CameraLevelTest() override { ZVCore::Umbrella::InitialiseGameCoreUmbrella(nullptr, nullptr, nullptr); }

    eng::VirtualCamera& Cam(CameraType type) { return *m_rig.cameras[static_cast<std::size_t>(type)]; }
    eng::TimelinePlayer& Player(Timeline timeline) {
        return *m_rig.timelines[static_cast<std::size_t>(timeline)];
    }
    [[nodiscard]] glm::vec3 Local(CameraType type) { return Cam(type).GetTransform().LocalPosition(); }
    [[nodiscard]] int StartScreens() const { return GameManager::Instance()->StartScreenShowCount(); }

    // Frames of dt for `seconds`, checking every camera's transform for NaN.
    void Run(double seconds, double dt = CAMERA_FRAME) {
        for (double t = 0.0; t < seconds; t += dt) {
            m_engine.RunFrame(dt);
            ExpectFiniteCameras();
        }
    }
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

    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
    ZVGameCore::ProgressManager m_progress;
    ZVGameCore::LocalBank m_bank;
    content::CameraRigObjects m_rig;
    content::BattleChunkObjects m_chunks[3];
};

} // namespace gametest
