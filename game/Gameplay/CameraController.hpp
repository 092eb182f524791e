// The game's camera logic: frames each stage by carrying the scene's stage-0 camera placement to it, pans
// out from the castle at the start of a level, moves to a new stage after a win, follows the battle and
// pulls the battle camera back or in so every soldier stays on screen, zooms in slow motion on the first
// clash and on the final blow, and zooms on a re-armed soldier. Works through the camera director's
// cameras and timelines. Needs the director, the level and teams managers and the gameplay events.
#pragma once

#include "engine/animation/TweenTrack.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/EventToken.hpp"
#include "engine/routines/Routine.hpp"
#include "game/Gameplay/CameraDirector.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Camera;
class CameraFollow;
class DollyPath;
class Object;
class VirtualCamera;
} // namespace eng

class CameraController final : public ZVCore::MonoSingleton<CameraController> {
public:
    using Callback = std::function<void()>;
    using CameraType = CameraDirector::CameraType;
    using Timeline = CameraDirector::Timeline;
    // An editor curve: keys of (time, value), eased between.
    using Curve = eng::TweenTrack<float>;

    static constexpr float TRANSITION_TIME = 0.75f;
    static constexpr float CAMERA_Y_KING_OFFSET = 3.0f;
    static constexpr float CAMERA_BOARDER_X = 0.125f;
    static constexpr float CAMERA_MAX_DIST = 15.0f;
    static constexpr float CAMERA_MIN_DIST = 0.5f;
    static constexpr float CAMERA_LERP_SPEED = 4.0f;
    // The idle camera's back-off for a bigger army takes this long (game time).
    static constexpr float IDLE_BACK_OFF_TIME = 0.25f;
    // The zoom's length when there is no zoom timeline.
    static constexpr float DEFAULT_ZOOM_TIMELINE_DURATION = 1.5f;
    static constexpr const char* CENTER_IMPACT_NAME = "CenterImpactFollow";
    static constexpr const char* CASTLE_NAME_KEY = "HomeMenu.Castle";
    static constexpr const char* ARMY_SIZE_UPGRADE = "Upgrade.ArmySize";

    CameraController();
    ~CameraController() override;

    // ---- set by the scene ----
    void SetTransitionCurve(Curve curve) { m_transitionCurve = std::move(curve); }
    void SetDynamicCamCurve(Curve curve) { m_dynamicCamCurve = std::move(curve); }
    void SetCamera(eng::Camera* camera) noexcept;
    void SetCameraDirector(CameraDirector* director) noexcept { m_cameraDirector = director; }
    // Also takes the zoom camera's follow component and its offset as the original zoom offset.
    void SetZoomCamera(eng::VirtualCamera* camera);
    void SetCentreBattleTransform(eng::Object* centre) noexcept { m_centreBattleTransform = centre; }
    void SetCastleDolly(eng::DollyPath* dolly) noexcept;
    void SetCastleNameDisplay(eng::Object* display) noexcept { m_castleNameDisplay = display; }
    void SetArmyPreviewOffsets(const glm::vec3& normal, const glm::vec3& wide) noexcept;

    [[nodiscard]] eng::Camera* Camera() const noexcept;
    [[nodiscard]] CameraDirector* GetCameraDirector() const noexcept { return m_cameraDirector.Get(); }
    [[nodiscard]] eng::Object* CenterImpactTransform() const noexcept {
        return m_centerImpactTransform.Get();
    }
    [[nodiscard]] eng::Object* CentreBattleTransform() const noexcept {
        return m_centreBattleTransform.Get();
    }
    [[nodiscard]] bool BattleStarted() const noexcept { return m_battleStarted; }
    [[nodiscard]] bool IsZooming() const noexcept { return m_zoomActive; }
    [[nodiscard]] bool DynamicCameraEnabled() const noexcept { return m_dynamicCameraEnabled; }
    void SetDynamicCameraEnabled(bool enabled) noexcept { m_dynamicCameraEnabled = enabled; }
    [[nodiscard]] const CameraDirector::CameraData& BattleCameraData() const noexcept {
        return m_battleCameraData;
    }
    [[nodiscard]] const CameraDirector::CameraData& IdleCameraData() const noexcept {
        return m_idleCameraData;
    }

    // Zooms in slow motion on the target: time scale 0.4 / force multiplier for half the zoom timeline
    // (game time), then back to 1 over the other half; then the callback. A new zoom stops a running one
    // (time scale back to 1) and still runs the stopped one's callback when it ends, so no death report is
    // lost. The field of view is not used.
    void ZoomBattleCamOnTarget(eng::Object* target, float fieldOfView, Callback callback);
    // Keeps the impact marker half-way between the two nodes while the zoom timeline plays.
    void PositionCenterHit(eng::Object* node1, eng::Object* node2);
    void ZoomUpgrade(eng::Object* node);
    // The move to the current stage (the level manager starts it on this controller).
    eng::Routine TransitionCoroutine(bool instant, bool pushStartScreen);
    void TransitionToPip(bool instant, bool pushStartScreen);
    void DisplayCastleName(bool show);
    void FocusOnSpawn(CameraType type, bool friendly);
    void ResetCameras();
    void SetZoomLookTarget(eng::Object* node);
    void StopAllInProgressTimelines();
    void AddCastleTimelineToDirector(eng::TimelinePlayer* player);
    // offset + the current stage's position.
    [[nodiscard]] glm::vec3 SetCameraEndPos(const glm::vec3& offset) const;

    // ---- event handlers ----
    void OnLevelInitialised();
    void OnUpgradeUpgraded(const std::string& upgradeName);

protected:
    void Init() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    eng::Routine ZoomBattleCamCoroutine(eng::Handle<eng::Object> target);
    eng::Routine UpdateImpactPosition(eng::Handle<eng::Object> node1, eng::Handle<eng::Object> node2);
    eng::Routine UpdateIdleCamPos(glm::vec3 start);
    eng::Routine PanOutFromCastle();
    void PositionDollyTrack();
    void FinishZoom();
    void StartTransition(bool instant, bool pushStartScreen);
    void ShowStartScreen(bool push);
    void OnBattleStart();
    void OnRoundOver(bool hasWon);
    void OnFinalBlow();
    void OnPipReset();
    void SetBattleCamDistance();
    // Where a body shows in the battle camera's own view (the rendering camera's projection from the
    // battle camera's pose), so a zoom on screen does not read as soldiers out of the battle view.
    [[nodiscard]] bool InBattleView(const glm::vec3& position, float horizontalMargin) const;
    void SetFollowPoint();
    void SetDynamicDistance();
    [[nodiscard]] float ZoomTimelineDuration() const;
    [[nodiscard]] glm::vec3 CurrentStagePosition() const;
    [[nodiscard]] eng::VirtualCamera* DirectorCamera(CameraType type) const;

    Curve m_transitionCurve;
    Curve m_dynamicCamCurve;
    eng::Handle<eng::Camera> m_camera;
    eng::Handle<CameraDirector> m_cameraDirector;
    eng::Handle<eng::VirtualCamera> m_zoomCamera;
    eng::Handle<eng::Object> m_centerImpactTransform;
    eng::Handle<eng::Object> m_centreBattleTransform;
    CameraDirector::CameraData m_battleCameraData;
    CameraDirector::CameraData m_idleCameraData;
    eng::Handle<eng::DollyPath> m_castleDolly;
    eng::Handle<eng::Object> m_castleNameDisplay;
    eng::RoutineHandle m_transitionCoroutine;
    eng::RoutineHandle m_zoomCoroutine;
    eng::RoutineHandle m_idleCoroutine;
    eng::Handle<eng::CameraFollow> m_zoomTransposer;
    glm::vec3 m_originalZoomOffset{0.0f};
    bool m_battleStarted = false;
    bool m_dynamicCameraEnabled = true;
    glm::vec3 m_armyPreviewNormalOffset{0.0f, 6.0f, 10.0f};
    glm::vec3 m_armyPreviewWideOffset{0.0f, 9.0f, 15.0f};

    bool m_transitionStarted = false;
    std::uint64_t m_transitionToken = 0;
    bool m_zoomActive = false;
    Callback m_zoomCallback;
    std::vector<std::function<void()>> m_unsubscribe;
};
