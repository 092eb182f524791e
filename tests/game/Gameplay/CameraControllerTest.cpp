#include "game/Gameplay/CameraController.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

namespace {

constexpr double DT = 1.0 / 60.0;

class CameraControllerTest : public ::testing::Test {
protected:
    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
    CameraController* m_camera = CameraController::Instance();
};

TEST_F(CameraControllerTest, ZoomSlowsTimeForHalfTheTimelineThenEasesBackToOne) {
    m_camera->SetZoomTimelineDuration(1.0f); // slow half: 0.5 s of game time
    int finished = 0;
    const auto token = GameplayEvents::ZoomSlowDownFinished.Subscribe([&] { ++finished; });
    bool called = false;
    m_camera->ZoomBattleCamOnTarget(&eng::Object::Create("Target"), 5.0f, [&] { called = true; });
    const float slow = 0.4f / GameManager::FORCE_MULTIPLIER();
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), slow);
    // 0.5 s of game time at 0.2 is 2.5 s of frame time.
    m_engine.RunFor(2.4, DT);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), slow);
    EXPECT_FALSE(called);
    m_engine.RunFor(1.5, DT);
    EXPECT_TRUE(called);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(m_camera->IsZooming());
    GameplayEvents::ZoomSlowDownFinished.Unsubscribe(token);
}

TEST_F(CameraControllerTest, AnInterruptedZoomStillRunsItsCallback) {
    int first = 0;
    int second = 0;
    m_camera->ZoomBattleCamOnTarget(nullptr, 5.0f, [&] { ++first; });
    m_engine.RunFor(0.5, DT);
    m_camera->ZoomBattleCamOnTarget(nullptr, 5.0f, [&] { ++second; });
    EXPECT_EQ(first, 0);
    m_engine.RunFor(10.0, DT);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
}

TEST_F(CameraControllerTest, DestroyedCameraLeavesTimeScaleAtOne) {
    m_camera->ZoomBattleCamOnTarget(nullptr, 5.0f, nullptr);
    eng::Destroy(&m_camera->Owner());
    m_engine.RunFrame(DT);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
}

} // namespace
