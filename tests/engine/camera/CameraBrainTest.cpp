/*
 * Checks which virtual camera the brain shows and how the real camera moves there. Tests set up
 * virtual cameras by priority or as shots, run frames or call Refresh with a chosen time step,
 * then read the real camera's transform. Cameras are often placed along x so that the position
 * reads directly as blend progress. Targets, cameras and shot sources are also destroyed midway,
 * after which the output must stay finite and either hold its pose or fall back to another camera.
 */
#include "engine/camera/DollyPath.hpp"
#include "tests/engine/camera/CameraTestSupport.hpp"

#include <glm/geometric.hpp>

namespace eng::test {
namespace {

using CameraBrainTest = CameraRigTest;

TEST_F(CameraBrainTest, HighestPriorityIsLiveAndAChangeBlendsOverTheDefaultBlend) {
    VirtualCamera& low = MakeCamera("Low", {0.0f, 0.0f, 0.0f}, 5);
    VirtualCamera& high = MakeCamera("High", {10.0f, 0.0f, 0.0f}, 20);
    m_brain->SetDefaultBlend({BlendCurve::Linear, 1.0f});
    m_engine.RunFrame(DT);
    EXPECT_EQ(m_brain->LiveCamera(), &high);
    // The first camera ever shown is not blended from anywhere.
    EXPECT_NEAR(m_camera->GetTransform().Position().x, 10.0f, 1e-4f);

    low.SetPriority(30);
    // Half of the 1 s linear blend from x = 10 to x = 0. The wide tolerance allows the blend to be
    // off by a frame or so.
    m_engine.RunFor(0.5, DT);
    EXPECT_EQ(m_brain->LiveCamera(), &low);
    EXPECT_TRUE(m_brain->IsBlending());
    EXPECT_NEAR(m_camera->GetTransform().Position().x, 5.0f, 0.2f);
    // Brings the total to 1.1 s, past the end of the blend.
    m_engine.RunFor(0.6, DT);
    EXPECT_FALSE(m_brain->IsBlending());
    EXPECT_NEAR(m_camera->GetTransform().Position().x, 0.0f, 1e-4f);

    // A zero-length default blend is a cut, not a division by zero.
    m_brain->SetDefaultBlend({BlendCurve::EaseInOut, 0.0f});
    high.SetPriority(40);
    m_engine.RunFrame(DT);
    EXPECT_NEAR(m_camera->GetTransform().Position().x, 10.0f, 1e-4f);
    ExpectFinite(m_brain->OutputPose());
}

TEST_F(CameraBrainTest, FollowOffsetAndLookAtPlaceTheCameraAndADestroyedTargetHoldsTheShot) {
    VirtualCamera& camera = MakeCamera("Follower", {0.0f, 0.0f, 0.0f});
    CameraFollow& follow = camera.AddComponent<CameraFollow>();
    follow.SetFollowOffset({0.0f, 5.0f, -10.0f});
    Object& target = Object::Create("Target");
    target.GetTransform().SetPosition({3.0f, 0.0f, 4.0f});
    camera.SetFollow(&target);
    camera.SetLookAt(&target);
    m_engine.RunFrame(DT);
    const glm::vec3 eye = m_camera->GetTransform().Position();
    // The offset is added to the target's position: (3, 0, 4) + (0, 5, -10).
    EXPECT_NEAR(glm::length(eye - glm::vec3(3.0f, 5.0f, -6.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(m_camera->WorldToViewportPoint(target.GetTransform().Position()).x, 0.5f, 1e-4f);

    target.GetTransform().SetPosition({-2.0f, 0.0f, 0.0f});
    m_engine.RunFrame(DT);
    // The move is followed in full within a single frame, so a follow component applies no
    // smoothing by default.
    EXPECT_NEAR(glm::length(m_camera->GetTransform().Position() - glm::vec3(-2.0f, 5.0f, -10.0f)), 0.0f,
                1e-4f);
    const CameraPose before = m_brain->OutputPose();

    Destroy(&target);
    m_engine.RunFrames(3, DT);
    // The camera reports no target instead of keeping a pointer to the destroyed object.
    EXPECT_EQ(camera.Follow(), nullptr);
    ExpectFinite(m_brain->OutputPose());
    EXPECT_NEAR(glm::length(m_brain->OutputPose().position - before.position), 0.0f, 1e-5f);

    // A look-at target on the camera itself gives no direction: the rotation is held. (Without the follow
    // component: with one, a camera with no follow target follows what it looks at.)
    Destroy(&follow);
    Object& onTop = Object::Create("OnTop");
    onTop.GetTransform().SetPosition(camera.GetTransform().Position());
    camera.SetFollow(nullptr);
    camera.SetLookAt(&onTop);
    m_engine.RunFrame(DT);
    ExpectFinite(m_brain->OutputPose());
    // A quaternion and its negation describe the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(m_brain->OutputPose().rotation, before.rotation)), 1.0f, 1e-5f);
}

TEST_F(CameraBrainTest, ShotsGoBeforePrioritiesNewestFirstAndBlendOnTheirOwnClock) {
    VirtualCamera& idle = MakeCamera("Idle", {0.0f, 0.0f, 0.0f}, 50);
    VirtualCamera& battle = MakeCamera("Battle", {10.0f, 0.0f, 0.0f}, 0);
    VirtualCamera& zoom = MakeCamera("Zoom", {20.0f, 0.0f, 0.0f}, 0);
    Object& players = Object::Create("Players");
    VirtualCamera& first = players.AddComponent<VirtualCamera>(); // stand-ins for two timeline players
    VirtualCamera& second = players.AddComponent<VirtualCamera>();
    // The two components serve only as identities for SetShot. Disabled, they stay out of the
    // choice by priority.
    first.SetEnabled(false);
    second.SetEnabled(false);
    m_engine.RunFrame(DT);
    EXPECT_EQ(m_brain->LiveCamera(), &idle);

    // Halfway through the shot's blend-in: halfway there, whatever the frame time did.
    m_brain->SetShot(first, &battle, {BlendCurve::Linear, 2.0f}, 1.0f);
    // No time passes in this refresh. The weight comes from the shot's own clock, 1 s into a 2 s
    // blend, so x is halfway between 0 and 10. Battle has priority 0 against 50, yet the shot
    // wins.
    m_brain->Refresh(0.0f);
    EXPECT_EQ(m_brain->LiveCamera(), &battle);
    EXPECT_NEAR(m_camera->GetTransform().Position().x, 5.0f, 1e-3f);
    // Started past its blend: a cut.
    m_brain->SetShot(second, &zoom, {BlendCurve::Linear, 2.0f}, 3.0f);
    // 3 s into a 2 s blend means the shot is fully in, so nothing of the previous camera remains.
    m_brain->Refresh(0.0f);
    EXPECT_EQ(m_brain->LiveCamera(), &zoom);
    EXPECT_NEAR(m_camera->GetTransform().Position().x, 20.0f, 1e-3f);

    // The newer shot ends: the older one shows again, blended in by the default blend.
    m_brain->SetDefaultBlend({BlendCurve::Linear, 1.0f});
    m_brain->ClearShot(second);
    // This blend does run on the time passed in: 0.5 s of 1 s from x = 20 back to x = 10.
    m_brain->Refresh(0.5f);
    EXPECT_EQ(m_brain->LiveCamera(), &battle);
    EXPECT_NEAR(m_camera->GetTransform().Position().x, 15.0f, 1e-3f);

    // A shot whose source is destroyed is dropped; so is one whose camera is.
    Destroy(&battle);
    // Long enough for the 1 s default blend back to the idle camera to finish.
    m_engine.RunFor(2.0, DT);
    EXPECT_EQ(m_brain->LiveCamera(), &idle);
    m_brain->SetShot(first, &zoom, {BlendCurve::Cut, 0.0f}, 0.0f);
    // Confirms that the shot is in place, so that the return to idle below shows it was dropped
    // along with its source.
    EXPECT_TRUE(m_brain->HasShot(first));
    // Destroying the object also destroys both components that act as shot sources.
    Destroy(&players);
    m_engine.RunFrame(DT);
    EXPECT_EQ(m_brain->LiveCamera(), &idle);
    ExpectFinite(m_brain->OutputPose());
}

TEST_F(CameraBrainTest, WithAFollowComponentAndNoFollowTargetTheCameraFollowsWhatItLooksAt) {
    VirtualCamera& camera = MakeCamera("Zoom", {0.0f, 0.0f, 0.0f});
    camera.AddComponent<CameraFollow>().SetFollowOffset({1.0f, 2.0f, 6.0f});
    Object& target = Object::Create("Target");
    target.GetTransform().SetPosition({4.0f, 0.0f, 10.0f});
    camera.SetLookAt(&target);
    m_engine.RunFrame(DT);
    // The look-at target plus the offset: (4, 0, 10) + (1, 2, 6).
    EXPECT_NEAR(glm::length(m_camera->GetTransform().Position() - glm::vec3(5.0f, 2.0f, 16.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(m_camera->WorldToViewportPoint(target.GetTransform().Position()).x, 0.5f, 1e-4f);
}

TEST_F(CameraBrainTest, NoLiveCameraHoldsTheLastPose) {
    VirtualCamera& only = MakeCamera("Only", {1.0f, 2.0f, 3.0f});
    m_engine.RunFrame(DT);
    Destroy(&only.Owner());
    m_engine.RunFrames(2, DT);
    // The brain has nothing to show, yet the real camera stays where it was instead of jumping to
    // the origin.
    EXPECT_EQ(m_brain->LiveCamera(), nullptr);
    EXPECT_NEAR(glm::length(m_camera->GetTransform().Position() - glm::vec3(1.0f, 2.0f, 3.0f)), 0.0f, 1e-5f);
}

TEST_F(CameraBrainTest, ACameraOnADollyRidesItsPath) {
    Object& track = Object::Create("Track");
    track.GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    DollyPath& path = track.AddComponent<DollyPath>();
    // Waypoints are relative to the track's object, which is raised by 3, so the second one lies
    // at (0, 3, -30) in the world.
    path.SetWaypoint(0, {0.0f, 0.0f, 0.0f});
    path.SetWaypoint(1, {0.0f, 0.0f, -30.0f});
    VirtualCamera& camera = MakeCamera("OnDolly", {50.0f, 0.0f, 0.0f});
    camera.SetDollyPath(&path);
    // Position 1 lands on the waypoint with index 1. The path replaces the camera's own position
    // at x = 50.
    camera.SetPathPosition(1.0f);
    m_engine.RunFrame(DT);
    EXPECT_NEAR(glm::length(m_camera->GetTransform().Position() - glm::vec3(0.0f, 3.0f, -30.0f)), 0.0f,
                1e-4f);
}

} // namespace
} // namespace eng::test
