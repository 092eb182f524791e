/*
 * Checks that camera shot, dolly, activation and animation tracks act on real scene objects while
 * a timeline plays. Each test builds its cameras and objects, adds tracks to an asset, gives it to
 * the player and advances the engine to chosen moments. Results are read from the objects
 * themselves and from the camera brain's output, so the whole path from track to final pose is
 * covered. The RunFor calls add up, so each check depends on the time run before it.
 */
#include "engine/animation/Animator.hpp"
#include "engine/animation/AnimatorController.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/DollyPath.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/timeline/ActivationTrack.hpp"
#include "engine/timeline/AnimationTrack.hpp"
#include "engine/timeline/CameraShotTrack.hpp"
#include "engine/timeline/DollyTrack.hpp"
#include "engine/timeline/TimelineAsset.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "tests/engine/camera/CameraTestSupport.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace eng::test {
namespace {

// The camera tests' rig (rendering camera, brain) with a timeline player beside it.
class TimelineTracksTest : public CameraRigTest {
protected:
    // The engine, brain and frame length used below come from the base fixture, which is built
    // before this member.
    TimelinePlayer& m_player = Object::Create("Director").AddComponent<TimelinePlayer>();
};

TEST_F(TimelineTracksTest, ShotsTakeTheBrainWhilePlayingAndHandBackWhenStopped) {
    // Idle is made with 50 and the other two with 0, and it is live when nothing plays. A switch
    // to zoom or battle therefore comes from the track.
    VirtualCamera& idle = MakeCamera("Idle", {0, 0, 0}, 50);
    VirtualCamera& zoom = MakeCamera("Zoom", {10, 0, 0}, 0);
    VirtualCamera& battle = MakeCamera("Battle", {20, 0, 0}, 0);
    auto asset = std::make_shared<TimelineAsset>("Zoom");
    // Zoom covers 0 to 1.0 s and battle 0.8 to 2.0 s, so both are active for 0.2 s.
    asset->AddTrack<CameraShotTrack>("Shots")
        .AddShot(0.0, 1.0, &zoom, {BlendCurve::Linear, 0.5f})
        .AddShot(0.8, 1.2, &battle, {BlendCurve::Cut, 0.0f});
    m_player.SetAsset(asset);
    // A frame before Play lets the brain settle on idle, which gives the first shot something to
    // blend from.
    m_engine.RunFrame(DT);
    EXPECT_EQ(m_brain->LiveCamera(), &idle);

    m_player.Play();
    // Half of the 0.5 s blend: the new camera already counts as live although the picture is still
    // on its way.
    m_engine.RunFor(0.25, DT);
    EXPECT_EQ(m_brain->LiveCamera(), &zoom);
    EXPECT_TRUE(m_brain->IsBlending());
    // At 0.65 s the blend is over and the output sits exactly on zoom.
    m_engine.RunFor(0.4, DT);
    EXPECT_NEAR(m_brain->OutputPose().position.x, 10.0f, 1e-3f);
    // Now at about 0.95 s, inside the overlap.
    m_engine.RunFor(0.3, DT); // the later, overlapping shot wins with a cut
    EXPECT_EQ(m_brain->LiveCamera(), &battle);
    EXPECT_NEAR(m_brain->OutputPose().position.x, 20.0f, 1e-3f);
    m_engine.RunFor(1.5, DT); // the end without wrapping lets go
    EXPECT_FALSE(m_player.IsPlaying());
    EXPECT_EQ(m_brain->LiveCamera(), &idle);

    // Played from its end (a stage reset): the last shot at once, no blend.
    m_player.SetWrapMode(WrapMode::Hold);
    // Starts at 1.99 s, where only battle is active.
    m_player.SetInitialTime(m_player.Duration() - 0.01);
    m_player.Play();
    m_engine.RunFrames(2, DT);
    EXPECT_EQ(m_brain->LiveCamera(), &battle);
    EXPECT_NEAR(m_brain->OutputPose().position.x, 20.0f, 1e-3f);
}

TEST_F(TimelineTracksTest, DollyActivationAndAnimationTracksDriveTheirBoundObjects) {
    Object& track = Object::Create("CastleDolly");
    DollyPath& path = track.AddComponent<DollyPath>();
    // A straight path of 30 units along negative z, so position p between 0 and 1 puts the camera
    // at z = -30p.
    path.SetWaypoints({{0, 3, 0}, {0, 3, -30}});
    VirtualCamera& castle = MakeCamera("Castle", {0, 0, 0}, 10);
    castle.SetDollyPath(&path);
    Object& title = Object::Create("Title");
    // Starts inactive, so finding it active later shows that the track did it.
    title.SetActive(false);
    Object& king = Object::Create("King");
    auto controller = std::make_shared<AnimatorController>();
    StateSpec idle;
    idle.name = "Idle";
    idle.length = 1.0f;
    idle.loop = true;
    controller->AddState(idle);
    // A copy of the idle state that differs in name only; the track asks for it by that name.
    StateSpec wave = idle;
    wave.name = "Wave";
    controller->AddState(wave);
    Animator& animator = king.AddComponent<Animator>();
    animator.SetController(controller);

    auto asset = std::make_shared<TimelineAsset>("FromCastle");
    // Moves from path position 0 to 1 between 0.5 and 1.5 s.
    asset->AddTrack<DollyTrack>("Dolly").AddMove(0.5, 1.0, 0.0f, 1.0f, Ease::Linear);
    asset->AddTrack<ActivationTrack>("Title").AddActive(0.0, 1.0);
    asset->AddTrack<AnimationTrack>("King").AddState(0.2, 0.1, "Wave");
    m_player.SetAsset(asset);
    // The index is the order in which the tracks were added: dolly, title, king. What is bound is
    // the object, not its camera or animator component.
    m_player.SetBinding(0, &castle.Owner());
    m_player.SetBinding(1, &title);
    m_player.SetBinding(2, &king);
    m_player.SetWrapMode(WrapMode::Hold);
    m_player.Play();
    // At 0.4 s the title is on and Wave has begun, but the dolly move has not.
    m_engine.RunFor(0.4, DT);
    EXPECT_TRUE(title.ActiveSelf());
    EXPECT_EQ(animator.CurrentState()->hash, Animator::StringToHash("Wave"));
    EXPECT_FLOAT_EQ(castle.PathPosition(), 0.0f);
    // At 1.0 s the move is half done: (1.0 - 0.5) / 1.0 = 0.5, or z = -15. A frame is worth about
    // 0.017 in position and 0.5 units in z, so the tolerances allow just under two.
    m_engine.RunFor(0.6, DT);
    EXPECT_NEAR(castle.PathPosition(), 0.5f, 0.03f);
    EXPECT_NEAR(m_brain->OutputPose().position.z, -15.0f, 1.0f);
    // At 2.0 s the title's second is over and it is switched off again, while the dolly stays
    // where its move ended.
    m_engine.RunFor(1.0, DT);
    EXPECT_FALSE(title.ActiveSelf());
    EXPECT_FLOAT_EQ(castle.PathPosition(), 1.0f);
    EXPECT_NEAR(m_brain->OutputPose().position.z, -30.0f, 1e-3f);
}

} // namespace
} // namespace eng::test
