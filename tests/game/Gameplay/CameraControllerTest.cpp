/*
 * Runs the camera controller and director on a test rig, stepping engine frames and then checking
 * camera positions, timelines, screens and the time scale. A typical test sets the stage or army
 * first, initialises the level, runs some seconds of frames and looks at the result. Others call
 * the controller directly for a zoom, or raise a gameplay event and watch the reaction. Timelines,
 * camera moves and callbacks advance with the frames, so the length of each run decides which
 * phase a check sees. The time scale is global: zooms lower it, and the tests expect it back at 1.
 */
#include "engine/camera/DollyPath.hpp"
#include "engine/time/Time.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "tests/game/Gameplay/CameraRigTestSupport.hpp"

#include <glm/geometric.hpp>

#include <limits>

namespace gametest {
namespace {

using CameraControllerTest = CameraLevelTest;

TEST_F(CameraControllerTest, LevelAtStageZeroPansFromTheCastleThenPushesTheStartScreen) {
    // Hidden first, so that finding it active shortly afterwards shows the pan switched it on.
    m_rig.castleName->SetActive(false);
    InitialiseLevel();
    Run(0.1);
    EXPECT_TRUE(m_rig.castleName->ActiveSelf());
    EXPECT_TRUE(Player(Timeline::TRANSITION_FROM_CASTLE).IsPlaying());
    // The dolly hangs above the last chunk's position less 45, and runs 30 back from there.
    const glm::vec3 d = LevelManager::Instance()->GetCastleDollyPos();
    // With stages 30 apart the last chunk is at z 60, so the dolly starts at 15 and its second
    // point lies at -15. The height is 3 whatever the height of the position.
    EXPECT_FLOAT_EQ(d.z, 2.0f * STAGE_SPACING - 45.0f);
    const std::vector<glm::vec3>& points = m_rig.castleDolly->Waypoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(glm::length(points[0] - glm::vec3(d.x, 3.0f, d.z)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(points[1] - glm::vec3(d.x, 3.0f, d.z - 30.0f)), 0.0f, 1e-4f);
    EXPECT_EQ(StartScreens(), 0);

    // Together with the first 0.1 s this ends 0.3 s past the pan, leaving time for the screen to
    // be pushed.
    Run(content::FROM_CASTLE_DURATION + 0.2);
    EXPECT_EQ(StartScreens(), 1);
    EXPECT_EQ(ScreenCount(), 1); // pushed
    EXPECT_FALSE(m_rig.castleName->ActiveSelf());
    // The pan ends on the idle view and holds it.
    EXPECT_EQ(m_rig.brain->LiveCamera(), &Cam(CameraType::IDLE_ON_FRIENDLY));
}

TEST_F(CameraControllerTest, ABiggerArmyBacksTheIdleCameraOffAlongItsLineToTheFriendlyStart) {
    // An army of nine moves the camera back 4 units, an army of one not at all.
    for (const auto& [army, back] : {std::pair{9, 4.0f}, std::pair{1, 0.0f}}) {
        SCOPED_TRACE(army);
        SetArmy(army);
        const glm::vec3 start = m_rig.director->GetData(CameraType::IDLE_ON_FRIENDLY).CameraStartPos;
        // The first pass leaves the camera 4 units back, so it is returned to its start before the
        // second is measured.
        Cam(CameraType::IDLE_ON_FRIENDLY).GetTransform().SetLocalPosition(start);
        InitialiseLevel();
        Run(0.4);
        const glm::vec3 friendly = m_chunks[0].friendlyStart->GetTransform().Position();
        const glm::vec3 moved = Local(CameraType::IDLE_ON_FRIENDLY) - start;
        EXPECT_NEAR(glm::length(moved), back, 1e-3f);
        if (back > 0.0f) {
            // A dot product of 1 between unit vectors means the move points straight away from the
            // friendly start. The unmoved case is skipped, since a zero vector cannot be
            // normalised.
            EXPECT_NEAR(glm::dot(glm::normalize(moved), glm::normalize(start - friendly)), 1.0f, 1e-4f);
        }
        SetArmy(0);
    }
}

TEST_F(CameraControllerTest, AnArmySizeUpgradeBacksTheIdleCameraOffAgainAndOtherUpgradesDoNot) {
    InitialiseLevel();
    Run(0.5);
    const glm::vec3 base =
        LevelManager::Instance()->GetPositionOfStage(0) + m_rig.controller->IdleCameraData().CameraOffset;
    SetArmy(9);
    // The army is already nine, yet the camera must stay where it is: the upgrade's id decides,
    // not the changed number.
    ZVGameplay::UpgradeManager::UpgradeUpgraded.Raise(std::string("Upgrade.Weapon"));
    Run(0.4);
    EXPECT_NEAR(glm::length(Local(CameraType::IDLE_ON_FRIENDLY) - base), 0.0f, 1e-3f);
    // Same army, now with the army size id, and the camera backs off the 4 units that nine
    // soldiers call for.
    ZVGameplay::UpgradeManager::UpgradeUpgraded.Raise(std::string(CameraController::ARMY_SIZE_UPGRADE));
    Run(0.4);
    EXPECT_NEAR(glm::length(Local(CameraType::IDLE_ON_FRIENDLY) - base), 4.0f, 1e-3f);
}

TEST_F(CameraControllerTest, TheUpgradeZoomLooksAtTheSoldierAndEndsWithItsTimeline) {
    int started = 0;
    int finished = 0;
    GameplayEvents::UpgradeZoomInStart.Subscribe([&] { ++started; });
    GameplayEvents::UpgradeZoomInFinished.Subscribe([&] { ++finished; });
    eng::Object& soldier = eng::Object::Create("Soldier");
    soldier.GetTransform().SetPosition({1.0f, 0.0f, -8.0f});
    m_rig.controller->ZoomUpgrade(&soldier);
    // Raised inside the call itself, before any frame has run.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(Cam(CameraType::ZOOM_UPGRADE).LookAt(), &soldier);
    Run(0.5);
    EXPECT_EQ(m_rig.brain->LiveCamera(), &Cam(CameraType::ZOOM_UPGRADE));
    EXPECT_EQ(finished, 0);
    // Runs 0.5 s beyond the end of the timeline, so a finish raised twice would be counted too.
    Run(content::ZOOM_UPGRADE_DURATION);
    EXPECT_EQ(finished, 1);
}

TEST_F(CameraControllerTest, LevelResumedAtStageTwoMovesTheCamerasThereAndPushesAfterTimelineOne) {
    // Must come before the level is initialised, which reads the stage to choose between the
    // castle pan and the move to a later stage.
    m_progress.OverrideStage(2);
    const glm::vec3 battleStart = m_rig.director->GetData(CameraType::BATTLE_CAMERA).CameraStartPos;
    InitialiseLevel();
    EXPECT_FALSE(Player(Timeline::TRANSITION_FROM_CASTLE).IsPlaying());
    Run(0.4);
    // Half-way (by the transition curve), not there yet.
    EXPECT_GT(Local(CameraType::BATTLE_CAMERA).z, battleStart.z + 1.0f);
    // The whole move is 60 units, two stages of 30. After 0.4 s the camera must be more than 1 and
    // less than 59 units along.
    EXPECT_LT(Local(CameraType::BATTLE_CAMERA).z, battleStart.z + 2.0f * STAGE_SPACING - 1.0f);
    Run(0.5);
    EXPECT_NEAR(glm::length(Local(CameraType::BATTLE_CAMERA) - (battleStart + glm::vec3(0, 0, 60))), 0.0f,
                1e-3f);
    // The timeline starts once the cameras have arrived, and the start screen waits for its end in
    // turn.
    EXPECT_TRUE(Player(Timeline::TRANSITION_TO_IDLE).IsPlaying());
    EXPECT_EQ(Cam(CameraType::IDLE_ON_FRIENDLY).LookAt(), m_chunks[2].friendlyStart);
    EXPECT_EQ(Cam(CameraType::ARMY_PREVIEW_CAMERA).LookAt(), m_chunks[2].enemyStart);
    EXPECT_EQ(StartScreens(), 0);
    Run(content::TO_IDLE_DURATION + 0.1);
    EXPECT_EQ(StartScreens(), 1);
    EXPECT_EQ(ScreenCount(), 1);
}

TEST_F(CameraControllerTest, StageResetJumpsAtOnceAndReplacesTheTopScreen) {
    InitialiseLevel();
    Run(0.2);
    m_progress.OverrideStage(1);
    Run(content::FROM_CASTLE_DURATION); // the start screen is up
    ASSERT_EQ(StartScreens(), 1);
    const int before = ScreenCount();
    // A handle can still be asked after its screen is destroyed, which a plain pointer could not;
    // it comes back empty below.
    const eng::Handle<UI::Screen> top(UI::ScreenManager::Instance()->GetCurrentScreen());
    GameplayEvents::SendPipReset();
    // A single frame: a gradual move like the one on level start would still be far from the 30
    // units of stage 1.
    m_engine.RunFrame(CAMERA_FRAME);
    const glm::vec3 battleStart = m_rig.director->GetData(CameraType::BATTLE_CAMERA).CameraStartPos;
    EXPECT_NEAR(glm::length(Local(CameraType::BATTLE_CAMERA) - (battleStart + glm::vec3(0, 0, 30))), 0.0f,
                1e-3f);
    // Replaced, not pushed: still one start screen on a stack of the same height.
    EXPECT_EQ(StartScreens(), 1);
    EXPECT_EQ(ScreenCount(), before);
    EXPECT_FALSE(top.Get());
    // Timeline 1 from 0.01 s before its end: it reaches the end on the next frame and holds the idle view.
    EXPECT_NEAR(Player(Timeline::TRANSITION_TO_IDLE).InitialTime(), content::TO_IDLE_DURATION - 0.01, 1e-5);
    Run(0.1);
    EXPECT_EQ(m_rig.brain->LiveCamera(), &Cam(CameraType::IDLE_ON_FRIENDLY));
}

TEST_F(CameraControllerTest, TheDirectorPlaysStopsAndAnswersEvenWithoutATimeline) {
    CameraDirector& director = *m_rig.director;
    int called = 0;
    // A start time of -1 begins 0.01 s before the end but still returns the full length. The 0.05
    // s run below is therefore enough for the callback.
    EXPECT_FLOAT_EQ(director.PlayTimeLine(Timeline::TRANSITION_TO_BATTLE, -1.0f, [&] { ++called; }),
                    static_cast<float>(content::TO_BATTLE_DURATION));
    EXPECT_NEAR(Player(Timeline::TRANSITION_TO_BATTLE).InitialTime(), content::TO_BATTLE_DURATION - 0.01,
                1e-5);
    Run(0.05);
    EXPECT_EQ(called, 1);

    // The castle-end stand-in has no clips: length 0, and its caller still hears back.
    EXPECT_FLOAT_EQ(director.PlayTimeLine(Timeline::CASTLE_END, 0.0f, [&] { ++called; }), 0.0f);
    // 42 is no timeline of the rig. It gives length 0 and still calls back, so a caller waiting on
    // the callback is not left hanging; with the two before, the count reaches 3.
    EXPECT_FLOAT_EQ(director.PlayTimeLine(static_cast<Timeline>(42), 0.0f, [&] { ++called; }), 0.0f);
    Run(0.05);
    EXPECT_EQ(called, 3);

    // Stopping everything leaves the castle's timeline alone; a level completed stops the rest.
    eng::TimelinePlayer& castle = eng::Object::Create("Castle").AddComponent<eng::TimelinePlayer>();
    director.AddCastleEndDirector(&castle);
    EXPECT_EQ(director.GetTimeline(Timeline::CASTLE_END), &castle);
    castle.SetWrapMode(eng::WrapMode::Hold);
    castle.Play();
    director.PlayTimeLine(Timeline::TRANSITION_TO_IDLE, 0.0f, nullptr);
    // The director is not called here; it has to react to the event, stopping the idle timeline
    // and sparing the castle's.
    ZVGameCore::GameCoreEvents::SendLevelCompletedEvent();
    EXPECT_FALSE(Player(Timeline::TRANSITION_TO_IDLE).IsPlaying());
    EXPECT_TRUE(castle.IsPlaying());
}

TEST_F(CameraControllerTest, ZoomSlowsTimeForHalfTheZoomTimelineThenEasesBackToOne) {
    int finished = 0;
    const auto token = GameplayEvents::ZoomSlowDownFinished.Subscribe([&] { ++finished; });
    bool called = false;
    eng::Object& target = eng::Object::Create("Target");
    target.GetTransform().SetPosition({0.0f, 1.0f, 3.0f});
    m_rig.controller->ZoomBattleCamOnTarget(&target, 5.0f, [&] { called = true; });
    // 0.4 over a force multiplier of 2 gives 0.2.
    const float slow = 0.4f / GameManager::FORCE_MULTIPLIER();
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), slow);
    EXPECT_EQ(Cam(CameraType::BATTLE_ZOOM_CAMERA).LookAt(), &target);
    // Half of the 1.5 s zoom timeline is 0.75 s of game time: 3.75 s of frame time at 0.2.
    Run(0.75 / slow - 0.1);
    // The 3.65 s of frames so far are 0.73 s of game time, just short of the 0.75 s at which the
    // speed-up begins.
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), slow);
    EXPECT_EQ(m_rig.brain->LiveCamera(), &Cam(CameraType::BATTLE_ZOOM_CAMERA));
    EXPECT_FALSE(called);
    Run(2.0); // the other half, speeding up to 1
    EXPECT_TRUE(called);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(m_rig.controller->IsZooming());
    // The camera lets go of its target at the end, so the next zoom does not start on an old one.
    EXPECT_EQ(Cam(CameraType::BATTLE_ZOOM_CAMERA).LookAt(), nullptr);
    GameplayEvents::ZoomSlowDownFinished.Unsubscribe(token);
}

TEST_F(CameraControllerTest, AnInterruptedZoomStillRunsItsCallbackAndTheNewOneStartsSlow) {
    int first = 0;
    int second = 0;
    m_rig.controller->ZoomBattleCamOnTarget(nullptr, 5.0f, [&] { ++first; });
    // The slow half takes 3.75 s of frames, so this is 0.25 s into the speed-up.
    Run(4.0); // into the second half: the time scale is rising
    ASSERT_GT(eng::Time::TimeScale(), 0.4f / GameManager::FORCE_MULTIPLIER());
    m_rig.controller->ZoomBattleCamOnTarget(nullptr, 5.0f, [&] { ++second; });
    // The new zoom drops straight to the slow scale instead of carrying on from the raised one.
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 0.4f / GameManager::FORCE_MULTIPLIER());
    // Interrupting does not run the first callback on the spot; it comes during the frames that
    // follow, and just once.
    EXPECT_EQ(first, 0);
    Run(10.0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
}

TEST_F(CameraControllerTest, AZoomWhoseTargetIsDestroyedHoldsTheShotAndEnds) {
    eng::Object& target = eng::Object::Create("Doomed");
    target.GetTransform().SetPosition({1.0f, 1.0f, 1.0f});
    bool called = false;
    m_rig.controller->ZoomBattleCamOnTarget(&target, 5.0f, [&] { called = true; });
    Run(0.5);
    // Destroyed during the slow half, after 0.1 s of game time, with most of the zoom still to
    // play.
    eng::Destroy(&target);
    Run(6.0);
    EXPECT_TRUE(called);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
}

TEST_F(CameraControllerTest, DestroyedControllerLeavesTimeScaleAtOne) {
    m_rig.controller->ZoomBattleCamOnTarget(nullptr, 5.0f, nullptr);
    // The zoom can no longer finish by itself once its controller is gone, and a slow scale left
    // behind would slow the whole game.
    eng::Destroy(&m_rig.controller->Owner());
    m_engine.RunFrame(CAMERA_FRAME);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
}

TEST_F(CameraControllerTest, BadInputHoldsTheShotWithoutNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A zero-length dolly path, a follow target that is gone, positions that are not numbers.
    m_rig.castleDolly->SetWaypoints({{0, 3, 0}, {0, 3, 0}});
    Cam(CameraType::CASTLE_KING_CAMERA).SetLookAt(&eng::Object::Create("Gone"));
    eng::Destroy(Cam(CameraType::CASTLE_KING_CAMERA).LookAt());
    m_rig.director->PositionCamera(CameraType::BATTLE_CAMERA, {nan, 0.0f, 0.0f});
    Cam(CameraType::BATTLE_ZOOM_CAMERA).FollowComponent()->SetFollowOffset({nan, nan, nan});
    InitialiseLevel();
    Run(1.0);
    // A battle with nobody in it: no group to frame, the battle centre stays put.
    const glm::vec3 centre = m_rig.centreBattle->GetTransform().Position();
    GameplayEvents::SendBattleStart();
    Run(2.0);
    // The battle counts as started even with no soldiers to frame.
    EXPECT_TRUE(m_rig.controller->BattleStarted());
    // This also catches a position that is not a number, because a NaN distance fails the
    // comparison.
    EXPECT_NEAR(glm::length(m_rig.centreBattle->GetTransform().Position() - centre), 0.0f, 1e-4f);
    m_rig.controller->ZoomUpgrade(nullptr);
    m_rig.controller->PositionCenterHit(nullptr, nullptr);
    // Neither target nor callback, and a distance that is not a number: the zoom must still run
    // its course and restore the time scale.
    m_rig.controller->ZoomBattleCamOnTarget(nullptr, nan, nullptr);
    Run(8.0);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
}

} // namespace
} // namespace gametest
