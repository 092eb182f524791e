/*
 * Places the battle, idle, castle and zoom cameras as a level moves from its intro through stages
 * and battles. Init subscribes to the game events that drive nearly everything here. Level
 * initialisation must come first, because it computes the camera offsets that transitions, the
 * idle back-off and the battle distance add to the current stage position. Movements are routines
 * that can overlap, so stored handles and a transition token let the newest one win. During a
 * battle OnUpdate follows the living pawns. Zooms slow the global time scale, and FinishZoom or
 * OnDestroy brings it back.
 */
#include "game/Gameplay/CameraController.hpp"

#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraFollow.hpp"
#include "engine/camera/DollyPath.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Flocking/King.hpp"
#include "game/Gameplay/Castle.hpp"
#include "game/Gameplay/ChunkData.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Shorter than this, a direction is no direction.
constexpr float MIN_DIRECTION = 0.00001f;

// Subscribes and stores the matching undo in one step, so the two cannot drift apart. The event is
// captured by reference and must therefore outlive the list; the ones passed here are static
// members.
template <class E, class T, class M>
void Listen(std::vector<std::function<void()>>& unsubscribe, E& event, T* owner, M method) {
    event.Subscribe(owner, method);
    unsubscribe.emplace_back([&event, owner, method] { event.Unsubscribe(owner, method); });
}

// The negated comparison also catches NaN, for which every ordering test is false. (0, 3, 4) gives
// (0, 0.6, 0.8), while a tiny or infinite vector gives zero, which callers treat as no movement.
glm::vec3 DirectionOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    if (!(length >= MIN_DIRECTION) || !std::isfinite(length)) return glm::vec3(0.0f);
    return v / length;
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A value that is not finite counts as 1, the end of a blend, so a division by a zero duration
// finishes the move instead of spreading NaN into a position.
float Clamp01(float value) {
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
}

} // namespace

CameraController::CameraController() = default;
CameraController::~CameraController() = default;

// ---- set by the scene ----

void CameraController::SetCamera(eng::Camera* camera) noexcept {
    m_camera = camera;
}

eng::Camera* CameraController::Camera() const noexcept {
    return m_camera.Get();
}

// Remembers the follow offset the camera has at this moment as the original one.
// SetBattleCamDistance builds on it at every battle, so calling this after a battle has changed
// the offset would make the changed value the new base.
void CameraController::SetZoomCamera(eng::VirtualCamera* camera) {
    m_zoomCamera = camera;
    eng::CameraFollow* follow = camera ? camera->FollowComponent() : nullptr;
    m_zoomTransposer = follow;
    m_originalZoomOffset = follow ? follow->FollowOffset() : glm::vec3(0.0f);
}

void CameraController::SetCastleDolly(eng::DollyPath* dolly) noexcept {
    m_castleDolly = dolly;
}

void CameraController::SetArmyPreviewOffsets(const glm::vec3& normal, const glm::vec3& wide) noexcept {
    m_armyPreviewNormalOffset = normal;
    m_armyPreviewWideOffset = wide;
}

// ---- life cycle ----

void CameraController::Init() {
    // A lambda cannot be named again for unsubscribing, so this event is released by its token
    // instead of by owner and method.
    const eng::EventToken levelToken = LevelManager::LevelInitialised.Subscribe(
        [this](const GameRequests::Level&) { OnLevelInitialised(); });
    m_unsubscribe.emplace_back([levelToken] { LevelManager::LevelInitialised.Unsubscribe(levelToken); });
    Listen(m_unsubscribe, GameplayEvents::PipReset, this, &CameraController::OnPipReset);
    Listen(m_unsubscribe, GameplayEvents::BattleStart, this, &CameraController::OnBattleStart);
    Listen(m_unsubscribe, GameplayEvents::RoundOver, this, &CameraController::OnRoundOver);
    Listen(m_unsubscribe, GameplayEvents::FinalBlow, this, &CameraController::OnFinalBlow);
    Listen(m_unsubscribe, ZVGameplay::UpgradeManager::UpgradeUpgraded, this,
           &CameraController::OnUpgradeUpgraded);
    // Setting the camera to itself reads its follow component and offset again, which also covers
    // a handle that was filled without the setter.
    SetZoomCamera(m_zoomCamera.Get());
    // Without settings the flag keeps the value it already had.
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    if (settings && settings->gameplaySettings)
        m_dynamicCameraEnabled = settings->gameplaySettings->dynamicBattleCameraEnabled;
}

void CameraController::OnDestroy() {
    for (auto& unsubscribe : m_unsubscribe)
        unsubscribe();
    m_unsubscribe.clear();
    // The time scale always ends at 1, also when the camera goes mid-zoom.
    if (m_zoomActive) eng::Time::SetTimeScale(1.0f);
    m_zoomActive = false;
}

void CameraController::OnUpdate() {
    // Outside a battle the transition and idle routines own the camera positions, and moving the
    // cameras here would work against them.
    if (!m_battleStarted) return;
    SetFollowPoint();
    if (m_dynamicCameraEnabled) SetDynamicDistance();
}

// ---- helpers ----

eng::VirtualCamera* CameraController::DirectorCamera(CameraType type) const {
    const CameraDirector* director = m_cameraDirector.Get();
    return director ? director->GetCamera(type) : nullptr;
}

// World origin when there is no level manager, so callers then use their offsets as plain
// positions.
glm::vec3 CameraController::CurrentStagePosition() const {
    const LevelManager* level = LevelManager::Instance();
    return level ? level->GetPositionOfStage(GameProgressManager::CurrentStage()) : glm::vec3(0.0f);
}

glm::vec3 CameraController::SetCameraEndPos(const glm::vec3& offset) const {
    return offset + CurrentStagePosition();
}

float CameraController::ZoomTimelineDuration() const {
    const CameraDirector* director = m_cameraDirector.Get();
    const eng::TimelinePlayer* player = director ? director->GetTimeline(Timeline::ZOOM_TIMELINE) : nullptr;
    return player ? static_cast<float>(player->Duration()) : DEFAULT_ZOOM_TIMELINE_DURATION;
}

void CameraController::ShowStartScreen(bool push) {
    if (GameManager* game = GameManager::Instance()) game->ShowStartScreen(push);
}

// ---- level and stages ----

void CameraController::OnLevelInitialised() {
    const LevelManager* level = LevelManager::Instance();
    const glm::vec3 stage0 = level ? level->GetPositionOfStage(0) : glm::vec3(0.0f);
    if (CameraDirector* director = m_cameraDirector.Get()) {
        // These are references into the director's data, so the offsets are stored there as well
        // as in the copies kept here. With a start position of (0, 20, -30) and stage 0 at (0, 0,
        // 10) the offset is (0, 20, -40); at a stage at z 50 the camera then stands at (0, 20,
        // 10).
        CameraDirector::CameraData& battle = director->GetData(CameraType::BATTLE_CAMERA);
        CameraDirector::CameraData& idle = director->GetData(CameraType::IDLE_ON_FRIENDLY);
        battle.CameraOffset = battle.CameraStartPos - stage0;
        idle.CameraOffset = idle.CameraStartPos - stage0;
        m_battleCameraData = battle;
        m_idleCameraData = idle;
    }
    // A level resumed at a later stage has to carry the cameras there from wherever they stand. At
    // stage 0 the start positions already fit, so the castle pan plays and only the idle back-off
    // is started.
    if (GameProgressManager::CurrentStage() != 0) {
        StartTransition(false, true);
    } else {
        StartRoutine(PanOutFromCastle());
        // Two idle routines would write the same camera position on alternate steps, so the old
        // one is stopped before a new one starts.
        if (m_idleCoroutine) StopRoutine(m_idleCoroutine);
        m_idleCoroutine = StartRoutine(UpdateIdleCamPos(m_idleCameraData.CameraStartPos));
    }
    m_battleStarted = false;
}

eng::Routine CameraController::PanOutFromCastle() {
    DisplayCastleName(true);
    if (CameraDirector* director = m_cameraDirector.Get())
        director->StopTimeline(Timeline::TRANSITION_FROM_CASTLE);
    co_await eng::EndOfFrame();
    // Everything is looked up after the wait, since the castle, its king or the director may have
    // changed before the frame ended.
    CameraDirector* director = m_cameraDirector.Get();
    const LevelManager* level = LevelManager::Instance();
    const Castle* castle = level ? level->GetActiveCastle() : nullptr;
    King* king = castle ? castle->CastleKing() : nullptr;
    if (director) director->SetCameraTarget(king ? &king->Owner() : nullptr, CameraType::CASTLE_KING_CAMERA);
    PositionDollyTrack();
    // With no director nothing would ever call back, so the start screen is shown and the castle
    // name hidden straight away.
    if (!director) {
        ShowStartScreen(true);
        DisplayCastleName(false);
        co_return;
    }
    // The timeline's callback may come after this component is gone, so it holds a handle and
    // tests it instead of capturing the bare pointer.
    const eng::Handle<CameraController> self(this);
    director->PlayTimeLine(Timeline::TRANSITION_FROM_CASTLE, 0.0f, [self] {
        if (CameraController* controller = self.Get()) {
            controller->ShowStartScreen(true);
            controller->DisplayCastleName(false);
        }
    });
}

void CameraController::PositionDollyTrack() {
    const LevelManager* level = LevelManager::Instance();
    const glm::vec3 dolly = level ? level->GetCastleDollyPos() : glm::vec3(0.0f);
    const Castle* castle = level ? level->GetActiveCastle() : nullptr;
    const King* king = castle ? castle->CastleKing() : nullptr;
    const float height = king ? king->GetTransform().Position().y : 0.0f;
    // Both track points share x and height and lie one chunk apart along z. The height follows the
    // king, or starts from 0 when there is none.
    const glm::vec3 first{dolly.x, height + CAMERA_Y_KING_OFFSET, dolly.z};
    const glm::vec3 second{dolly.x, height + CAMERA_Y_KING_OFFSET, dolly.z - LevelManager::s_chunkSize};
    if (eng::DollyPath* path = m_castleDolly.Get()) {
        // Waypoints are given in the path's own space, so the world points are converted first;
        // otherwise a moved or turned path would shift the track.
        path->SetWaypoint(0, path->GetTransform().InverseTransformPoint(first));
        path->SetWaypoint(1, path->GetTransform().InverseTransformPoint(second));
    }
    if (CameraDirector* director = m_cameraDirector.Get())
        director->PositionCamera(CameraType::CASTLE_CAMERA, first);
}

void CameraController::StartTransition(bool instant, bool pushStartScreen) {
    // The handle is kept so that a starting battle can stop the transition. An earlier transition
    // is not stopped here: the token makes it end by itself.
    m_transitionCoroutine = StartRoutine(TransitionCoroutine(instant, pushStartScreen));
}

void CameraController::TransitionToPip(bool instant, bool pushStartScreen) {
    StartTransition(instant, pushStartScreen);
}

eng::Routine CameraController::TransitionCoroutine(bool instant, bool pushStartScreen) {
    m_transitionStarted = true;
    // Each run takes the next number and gives up once the number has moved on. Run 4 waits for a
    // frame, a battle start or another transition raises the token to 5, and run 4 returns without
    // touching the cameras or timelines again.
    const std::uint64_t token = ++m_transitionToken;
    CameraDirector* director = m_cameraDirector.Get();
    const glm::vec3 stage = CurrentStagePosition();
    if (eng::Object* centre = m_centreBattleTransform.Get()) centre->GetTransform().SetPosition(stage);
    if (director) director->SetCameraTarget(m_centreBattleTransform.Get(), CameraType::BATTLE_CAMERA);

    // An instant transition skips the loop altogether and goes straight to the final positions
    // below it.
    const float duration = instant ? 0.0f : TRANSITION_TIME;
    eng::VirtualCamera* battle = DirectorCamera(CameraType::BATTLE_CAMERA);
    eng::VirtualCamera* idle = DirectorCamera(CameraType::IDLE_ON_FRIENDLY);
    // Handles, because the loop spans many frames and either camera may be destroyed between two
    // of them.
    const eng::Handle<eng::VirtualCamera> battleHandle(battle);
    const eng::Handle<eng::VirtualCamera> idleHandle(idle);
    const glm::vec3 battleFrom = battle ? battle->GetTransform().LocalPosition() : glm::vec3(0.0f);
    const glm::vec3 idleFrom = idle ? idle->GetTransform().LocalPosition() : glm::vec3(0.0f);
    const glm::vec3 battleTo = stage + m_battleCameraData.CameraOffset;
    const glm::vec3 idleTo = stage + m_idleCameraData.CameraOffset;

    float elapsed = 0.0f;
    while (elapsed < duration) {
        elapsed += eng::Time::DeltaTime();
        // The curve only shapes the blend: its output is held to 0 to 1, so an overshooting curve
        // cannot carry a camera past its goal.
        const float a =
            Clamp01(m_transitionCurve.Empty() ? elapsed / TRANSITION_TIME
                                              : m_transitionCurve.Sample(elapsed / TRANSITION_TIME));
        if (eng::VirtualCamera* camera = battleHandle.Get())
            camera->GetTransform().SetLocalPosition(battleFrom + (battleTo - battleFrom) * a);
        if (eng::VirtualCamera* camera = idleHandle.Get())
            camera->GetTransform().SetLocalPosition(idleFrom + (idleTo - idleFrom) * a);
        co_await eng::NextFrame();
        // A battle that started meanwhile took the cameras over.
        if (token != m_transitionToken) co_return;
    }
    // Written exactly, because a curve need not end at 1 and an instant transition has not moved
    // anything yet.
    if (eng::VirtualCamera* camera = battleHandle.Get()) camera->GetTransform().SetLocalPosition(battleTo);
    if (eng::VirtualCamera* camera = idleHandle.Get()) camera->GetTransform().SetLocalPosition(idleTo);
    FocusOnSpawn(CameraType::IDLE_ON_FRIENDLY, true);
    FocusOnSpawn(CameraType::ARMY_PREVIEW_CAMERA, false);
    if (m_idleCoroutine) StopRoutine(m_idleCoroutine);
    // Started only now, since the back-off reads the idle camera's present position and would
    // otherwise compete with the loop above for it.
    m_idleCoroutine = StartRoutine(UpdateIdleCamPos(idleTo));

    director = m_cameraDirector.Get();
    if (instant) {
        if (director) director->PlayTimeLine(Timeline::TRANSITION_TO_IDLE, -1.0f, nullptr);
        // Shown directly here, while the timed path below leaves it to the timeline's callback.
        ShowStartScreen(pushStartScreen);
        co_return;
    }
    const TeamsManager* teams = TeamsManager::ExistingInstance();
    // Special units in team 1 select the wide offset. Without a teams manager the normal offset is
    // used.
    const bool wide = teams && teams->DoesTeamHaveSpecialUnits(1);
    if (eng::VirtualCamera* preview = DirectorCamera(CameraType::ARMY_PREVIEW_CAMERA)) {
        if (eng::CameraFollow* follow = preview->FollowComponent())
            follow->SetFollowOffset(wide ? m_armyPreviewWideOffset : m_armyPreviewNormalOffset);
    }
    if (!director) {
        ShowStartScreen(pushStartScreen);
        co_return;
    }
    const eng::Handle<CameraController> self(this);
    director->PlayTimeLine(Timeline::TRANSITION_TO_IDLE, 0.0f, [self, pushStartScreen] {
        if (CameraController* controller = self.Get()) controller->ShowStartScreen(pushStartScreen);
    });
}

eng::Routine CameraController::UpdateIdleCamPos(glm::vec3 start) {
    eng::VirtualCamera* idle = DirectorCamera(CameraType::IDLE_ON_FRIENDLY);
    if (!idle) co_return;
    const eng::Handle<eng::VirtualCamera> idleHandle(idle);
    const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    const int army = upgrades ? upgrades->GetArmyNumber() : 0;
    const LevelManager* level = LevelManager::Instance();
    const ChunkData* chunk = level ? level->GetChunkData(GameProgressManager::CurrentStage()) : nullptr;
    const eng::Object* friendly = chunk ? chunk->friendlyStartPoint() : nullptr;
    // Starting from where the camera is now lets a restarted back-off carry on without a jump,
    // even if the previous one was stopped halfway.
    const glm::vec3 from = idle->GetTransform().LocalPosition();
    const glm::vec3 direction =
        friendly ? DirectionOrZero(from - friendly->GetTransform().Position()) : glm::vec3(0.0f);
    // The camera backs away from the friendly start point by half the army, rounded down: an army
    // of 7 gives 3 units. Without a start point the direction is zero and the goal is the plain
    // start position.
    const glm::vec3 target = start + direction * static_cast<float>(army / 2);
    // A bad position would stay in the transform and spoil every later move that starts from it,
    // so the camera is left where it is.
    if (!Finite(target)) co_return;
    float elapsed = 0.0f;
    while (elapsed < IDLE_BACK_OFF_TIME) {
        elapsed += eng::Time::DeltaTime();
        eng::VirtualCamera* camera = idleHandle.Get();
        if (!camera) co_return;
        camera->GetTransform().SetLocalPosition(from +
                                                (target - from) * Clamp01(elapsed / IDLE_BACK_OFF_TIME));
        co_await eng::NextFrame();
    }
    if (eng::VirtualCamera* camera = idleHandle.Get()) camera->GetTransform().SetLocalPosition(target);
}

void CameraController::OnUpgradeUpgraded(const std::string& upgradeName) {
    if (upgradeName != ARMY_SIZE_UPGRADE) return;
    if (m_idleCoroutine) StopRoutine(m_idleCoroutine);
    // The base is worked out afresh from stage and offset, not from the camera's position, so
    // repeated upgrades do not add their distances on top of each other.
    m_idleCoroutine = StartRoutine(UpdateIdleCamPos(CurrentStagePosition() + m_idleCameraData.CameraOffset));
}

void CameraController::DisplayCastleName(bool show) {
    eng::Object* display = m_castleNameDisplay.Get();
    if (!display) return;
    display->SetActive(show);
    if (!show) return;
    // Levels count from 0 while the shown number counts from 1, so level 0 reads as 1.
    if (eng::UIText* text = display->GetComponentInChildren<eng::UIText>(true)) {
        text->SetText(ZVCore::Zorvel::GetLocalisedText(
            CASTLE_NAME_KEY, {ZVCore::FormatArg(GameProgressManager::CurrentLevel() + 1)}));
    }
}

void CameraController::FocusOnSpawn(CameraType type, bool friendly) {
    CameraDirector* director = m_cameraDirector.Get();
    const LevelManager* level = LevelManager::Instance();
    const ChunkData* chunk = level ? level->GetChunkData(GameProgressManager::CurrentStage()) : nullptr;
    // Without a director or stage data the camera keeps its previous target.
    if (!director || !chunk) return;
    director->SetCameraTarget(friendly ? chunk->friendlyStartPoint() : chunk->enemyStartPoint(), type);
}

void CameraController::ResetCameras() {
    CameraDirector* director = m_cameraDirector.Get();
    if (!director || !m_battleCameraData.CameraTransform || !m_idleCameraData.CameraTransform) return;
    // The timelines are stopped before the positions are written, so they are not still playing
    // when the cameras go back. Those are the recorded start positions, with no shift to the
    // current stage.
    director->StopTimeline(Timeline::TRANSITION_TO_IDLE);
    director->StopTimeline(Timeline::TRANSITION_TO_BATTLE);
    m_idleCameraData.CameraTransform->GetTransform().SetLocalPosition(m_idleCameraData.CameraStartPos);
    m_battleCameraData.CameraTransform->GetTransform().SetLocalPosition(m_battleCameraData.CameraStartPos);
}

void CameraController::SetZoomLookTarget(eng::Object* node) {
    if (eng::VirtualCamera* zoom = m_zoomCamera.Get()) zoom->SetLookAt(node);
}

void CameraController::StopAllInProgressTimelines() {
    if (CameraDirector* director = m_cameraDirector.Get()) director->StopAllTimelines();
}

void CameraController::AddCastleTimelineToDirector(eng::TimelinePlayer* player) {
    if (CameraDirector* director = m_cameraDirector.Get()) director->AddCastleEndDirector(player);
}

// ---- the battle ----

void CameraController::OnBattleStart() {
    // The marker lives for one round: made here if missing, and destroyed in OnRoundOver.
    if (!m_centerImpactTransform) m_centerImpactTransform = &eng::Object::Create(CENTER_IMPACT_NAME);
    const glm::vec3 stage = CurrentStagePosition();
    if (eng::Object* centre = m_centreBattleTransform.Get()) centre->GetTransform().SetPosition(stage);
    // The flag stays set after the first transition, so later battles come through here even when
    // the transition has long finished. That is harmless: the battle camera is put where the
    // transition ends.
    if (m_transitionStarted) {
        ++m_transitionToken;
        if (m_transitionCoroutine) StopRoutine(m_transitionCoroutine);
        if (eng::VirtualCamera* battle = DirectorCamera(CameraType::BATTLE_CAMERA))
            battle->GetTransform().SetLocalPosition(stage + m_battleCameraData.CameraOffset);
    }
    if (CameraDirector* director = m_cameraDirector.Get()) {
        director->StopAllTimelines();
        director->PlayTimeLine(Timeline::TRANSITION_TO_BATTLE, 0.0f, nullptr);
    }
    // Must follow the placing above, because it moves the camera out from the stage's base
    // position and would be overwritten if it came first.
    SetBattleCamDistance();
    m_battleStarted = true;
}

void CameraController::SetBattleCamDistance() {
    const FlockManager* flock = FlockManager::Instance();
    const int soldiers =
        flock ? static_cast<int>(flock->GetPawnsInTeam(0).size() + flock->GetPawnsInTeam(1).size()) : 0;
    const glm::vec3 stage = CurrentStagePosition();
    const glm::vec3 base = stage + m_battleCameraData.CameraOffset;
    const glm::vec3 outward = DirectionOrZero(base - stage);
    // One unit outward per pawn of both teams, capped at CAMERA_MAX_DIST. It is measured from the
    // base, so repeated battles do not push the camera further and further away.
    if (eng::VirtualCamera* battle = DirectorCamera(CameraType::BATTLE_CAMERA))
        battle->GetTransform().SetLocalPosition(
            base + outward * std::min(static_cast<float>(soldiers), CAMERA_MAX_DIST));
    if (eng::CameraFollow* zoom = m_zoomTransposer.Get()) {
        glm::vec3 offset = m_originalZoomOffset;
        // The pawn count goes onto the remembered offset without a cap: an original z of -30 with
        // 24 pawns becomes -6.
        offset.z += static_cast<float>(soldiers);
        zoom->SetFollowOffset(offset);
    }
}

void CameraController::SetFollowPoint() {
    eng::Object* centre = m_centreBattleTransform.Get();
    const TeamsManager* teams = TeamsManager::ExistingInstance();
    if (!centre || !teams) return;
    glm::vec3 sum(0.0f);
    int count = 0;
    for (const FlockAgentPawn* pawn : teams->GetAllAlivePawns()) {
        const glm::vec3 position = pawn->GetPosition();
        // One body with a broken position would turn the whole average into NaN, so it is left out
        // of both the sum and the count.
        if (!Finite(position)) continue;
        sum += position;
        ++count;
    }
    // The centre is the plain average: pawns at (2, 0, 0) and (4, 0, 6) put it at (3, 0, 3). With
    // nobody left it stays at its last place, which also avoids dividing by zero.
    if (count > 0) centre->GetTransform().SetPosition(sum / static_cast<float>(count));
}

bool CameraController::InBattleView(const glm::vec3& position, float horizontalMargin) const {
    const eng::Camera* camera = m_camera.Get();
    const eng::VirtualCamera* battle = DirectorCamera(CameraType::BATTLE_CAMERA);
    // When the view cannot be tested a pawn counts as visible, so it never drives the camera
    // outward.
    if (!camera || !battle) return true;
    // The border keeps bodies off the picture's short sides: across a portrait picture, and also from
    // top to bottom of a landscape one, where the height runs out first.
    const float verticalMargin = camera->Aspect() > 1.0f ? horizontalMargin : 0.0f;
    // Tested from the battle camera's pose, which need not be the one the real camera is showing,
    // as during a zoom.
    return camera->IsInView(position, battle->Pose(), horizontalMargin, verticalMargin);
}

void CameraController::SetDynamicDistance() {
    eng::VirtualCamera* battle = DirectorCamera(CameraType::BATTLE_CAMERA);
    const TeamsManager* teams = TeamsManager::ExistingInstance();
    if (!battle || !teams || !m_camera) return;
    const glm::vec3 stage = CurrentStagePosition();
    const glm::vec3 base = stage + m_battleCameraData.CameraOffset;
    const glm::vec3 outward = DirectionOrZero(base - stage);
    // The direction has length 1 or is zero, so 0.5 simply tells the two apart. Without a
    // direction there is no way in or out.
    if (glm::length(outward) < 0.5f) return;

    bool someOutside = false;
    for (const FlockAgentPawn* pawn : teams->GetAllAlivePawns()) {
        if (!InBattleView(pawn->GetPosition(), CAMERA_BOARDER_X)) {
            someOutside = true;
            break;
        }
    }
    eng::Transform& transform = battle->GetTransform();
    const glm::vec3 current = transform.LocalPosition();
    const float distance = glm::length(current - base);
    eng::CameraFollow* zoom = m_zoomTransposer.Get();
    const glm::vec3 zoomOffset = zoom ? zoom->FollowOffset() : glm::vec3(0.0f);
    glm::vec3 cameraGoal = current;
    glm::vec3 offsetGoal = zoomOffset;
    // One pawn outside moves the camera out; only when all are inside does it come back in. The
    // limits are tested before the step, and a step is at most one unit, so the distance can pass
    // a limit by less than one unit.
    if (someOutside && distance < CAMERA_MAX_DIST) {
        cameraGoal = current + outward;
        // The zoom offset takes the opposite step, scaled by the same share below, so the two
        // change together.
        offsetGoal = zoomOffset - outward;
    } else if (!someOutside && distance > CAMERA_MIN_DIST) {
        cameraGoal = current - outward;
        offsetGoal = zoomOffset + outward;
    }
    const float input = CAMERA_LERP_SPEED * eng::Time::DeltaTime();
    // The goal is exactly one unit away, so this share is also the distance moved: without a
    // curve, an input of 0.05 moves the camera 0.05 units this frame.
    const float h = Clamp01(m_dynamicCamCurve.Empty() ? input : m_dynamicCamCurve.Sample(input));
    const glm::vec3 next = current + (cameraGoal - current) * h;
    if (Finite(next)) transform.SetLocalPosition(next);
    if (zoom) zoom->SetFollowOffset(zoomOffset + (offsetGoal - zoomOffset) * h);
}

void CameraController::OnRoundOver(bool /*hasWon*/) {
    eng::Destroy(m_centerImpactTransform.Get());
    // Emptying the handle lets the next battle create a new marker and ends a running
    // UpdateImpactPosition loop.
    m_centerImpactTransform.Reset();
}

void CameraController::OnFinalBlow() {
    // Only the following and the dynamic distance stop; the battle camera stays where the last
    // update left it.
    m_battleStarted = false;
}

void CameraController::OnPipReset() {
    StartTransition(true, false);
    m_battleStarted = false;
}

// ---- zooms ----

void CameraController::ZoomBattleCamOnTarget(eng::Object* target, float /*fieldOfView*/, Callback callback) {
    // An interrupted zoom sends no finished event of its own, so listeners can get two activations
    // followed by a single finish.
    GameplayEvents::SendZoomSlowDownActivatedEvent();
    if (CameraDirector* director = m_cameraDirector.Get())
        director->SetCameraTarget(m_centreBattleTransform.Get(), CameraType::BATTLE_CAMERA);
    if (m_zoomCoroutine.IsRunning()) {
        StopRoutine(m_zoomCoroutine);
        eng::Time::SetTimeScale(1.0f);
    }
    // The interrupted zoom's callback runs when this one ends, before its own: a death it reports is
    // never lost.
    if (m_zoomCallback && callback) {
        m_zoomCallback = [first = std::move(m_zoomCallback), second = std::move(callback)] {
            first();
            second();
        };
    } else if (callback) {
        // A zoom without a callback takes neither branch, so one still waiting from an earlier
        // zoom is kept and runs when this zoom ends.
        m_zoomCallback = std::move(callback);
    }
    // Set before the routine starts: if it ran to its end at once, FinishZoom would clear the flag
    // first and a later assignment would leave it stuck.
    m_zoomActive = true;
    m_zoomCoroutine = StartRoutine(ZoomBattleCamCoroutine(eng::Handle<eng::Object>(target)));
    // An inactive component may not get its routine running. Finishing at once still restores the
    // time scale, sends the event and runs the callback.
    if (!m_zoomCoroutine.IsRunning() && !IsActiveAndEnabled()) FinishZoom();
}

eng::Routine CameraController::ZoomBattleCamCoroutine(eng::Handle<eng::Object> target) {
    SetZoomLookTarget(target.Get());
    const float multiplier = std::max(GameManager::FORCE_MULTIPLIER(), 0.0001f);
    // A stronger force multiplier means slower time: 1 gives 0.4 and 2 gives 0.2, while 0.2 would
    // give 2 and is held to normal speed. The lower bound above keeps the division away from zero.
    const float slow = std::clamp(0.4f / multiplier, 0.0f, 1.0f);
    eng::Time::SetTimeScale(slow);
    const float half = ZoomTimelineDuration() * 0.5f;
    if (CameraDirector* director = m_cameraDirector.Get())
        director->PlayTimeLine(Timeline::ZOOM_TIMELINE, 0.0f, nullptr);
    if (half > 0.0f) {
        // The first half of the zoom stays at the slow scale, and the second half climbs back to 1
        // in a straight line. From 0.4, halfway up the climb gives 0.7.
        co_await eng::WaitSeconds(half);
        float elapsed = 0.0f;
        while (elapsed < half) {
            elapsed += eng::Time::DeltaTime();
            eng::Time::SetTimeScale(slow + (1.0f - slow) * Clamp01(elapsed / half));
            // Leaves as soon as full speed is reached, so the finish does not wait for one more
            // frame.
            if (elapsed >= half) break;
            co_await eng::NextFrame();
        }
    }
    FinishZoom();
}

void CameraController::FinishZoom() {
    m_zoomActive = false;
    eng::Time::SetTimeScale(1.0f);
    SetZoomLookTarget(nullptr);
    GameplayEvents::SendZoomSlowDownFinishedEvent();
    // Taken out of the member before it runs and called last, because it may start another zoom.
    // That zoom then stores its own callback instead of being chained behind one that has already
    // run.
    Callback callback = std::exchange(m_zoomCallback, nullptr);
    if (callback) callback();
}

void CameraController::PositionCenterHit(eng::Object* node1, eng::Object* node2) {
    StartRoutine(UpdateImpactPosition(eng::Handle<eng::Object>(node1), eng::Handle<eng::Object>(node2)));
}

eng::Routine CameraController::UpdateImpactPosition(eng::Handle<eng::Object> node1,
                                                    eng::Handle<eng::Object> node2) {
    CameraDirector* director = m_cameraDirector.Get();
    const float length = director ? director->PlayTimeLine(Timeline::ZOOM_TIMELINE, 0.0f, nullptr)
                                  : DEFAULT_ZOOM_TIMELINE_DURATION;
    float elapsed = 0.0f;
    // Ends early when the marker is destroyed at the end of the round, so the body can use it
    // without a further test.
    while (elapsed < length && m_centerImpactTransform) {
        // If either object disappears, the marker holds the last midpoint while the time keeps
        // running.
        if (node1 && node2) {
            const glm::vec3 mid =
                (node1->GetTransform().Position() + node2->GetTransform().Position()) * 0.5f;
            if (Finite(mid)) m_centerImpactTransform->GetTransform().SetPosition(mid);
        }
        elapsed += eng::Time::DeltaTime();
        co_await eng::NextFrame();
    }
}

void CameraController::ZoomUpgrade(eng::Object* node) {
    GameplayEvents::SendUpgradeZoomInStart();
    if (ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance()) upgrades->PlayWeaponUpgradedUI();
    CameraDirector* director = m_cameraDirector.Get();
    if (!director) {
        // No rig to play it on: the zoom is over at once.
        GameplayEvents::SendUpgradeZoomInFinished();
        return;
    }
    // The target is set before the timeline plays, so the shot begins on the upgraded object.
    director->SetCameraTarget(node, CameraType::ZOOM_UPGRADE);
    const float duration = director->PlayTimeLine(Timeline::ZOOM_UPGRADE_TIMELINE, 0.0f,
                                                  [] { GameplayEvents::SendUpgradeZoomInFinished(); });
    // The haptic pulse comes a third of the way in, after 1 second of a 3 second timeline. The
    // routine belongs to the game manager, so it does not depend on this component staying alive.
    if (GameManager* game = GameManager::Instance())
        game->StartRoutine(game->DelayedHaptics(duration / 3.0f, ZVCore::HapticType::MEDIUM));
}
