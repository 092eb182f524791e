// The battle camera's logic, as far as the battle needs it: the slow-motion zoom on the first clash and
// on the final blow (its timing and time-scale profile, which the round over waits for), the impact
// marker between two fighters, and the weapon-upgrade zoom. Needs the gameplay events and the game
// manager's force multiplier.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <functional>
#include <vector>

namespace eng {
class Object;
}

// Least form: filled in with camera and cut-scenes.
class CameraController final : public ZVCore::MonoSingleton<CameraController> {
public:
    using Callback = std::function<void()>;

    // Length of the slow-motion zoom timeline (timeline 3); the zoom's slow half is half of it.
    static constexpr float DEFAULT_ZOOM_TIMELINE_DURATION = 1.5f;
    // Length of the weapon-upgrade zoom timeline (timeline 5).
    static constexpr float DEFAULT_UPGRADE_TIMELINE_DURATION = 2.0f;
    static constexpr const char* CENTER_IMPACT_NAME = "CenterImpactFollow";

    CameraController();
    ~CameraController() override;

    // Zooms in slow motion on the target: time scale s = 0.4 / force multiplier for half the zoom
    // timeline (game time), then back to 1 over the other half; then the callback. A new zoom stops a
    // running one (time scale back to 1) but still runs the stopped one's callback, so no death report
    // is lost. The field of view is not used.
    void ZoomBattleCamOnTarget(eng::Object* target, float fieldOfView, Callback callback);
    // Keeps the impact marker half-way between the two nodes while the zoom timeline plays.
    void PositionCenterHit(eng::Object* node1, eng::Object* node2);
    void ZoomUpgrade(eng::Object* node);
    // Moves to the current stage, then shows the start screen (pushed or replacing the top). Until the
    // rig exists: the next frame, timeline 1's events 3 (previous soldiers deleted) then 4 (friendly army
    // respawned when none exists), then the start screen.
    void TransitionToPip(bool instant, bool pushStartScreen);

    [[nodiscard]] bool IsZooming() const;
    [[nodiscard]] int ZoomCount() const noexcept { return m_zoomCount; }
    [[nodiscard]] bool BattleStarted() const noexcept { return m_battleStarted; }
    [[nodiscard]] eng::Object* CenterImpactTransform() const noexcept {
        return m_centerImpactTransform.Get();
    }
    [[nodiscard]] eng::Object* ZoomLookTarget() const noexcept { return m_zoomLookTarget.Get(); }
    void SetZoomTimelineDuration(float seconds) noexcept;
    [[nodiscard]] float ZoomTimelineDuration() const noexcept { return m_zoomTimelineDuration; }

protected:
    void Init() override;
    void OnDestroy() override;

private:
    eng::Routine ZoomBattleCamCoroutine(eng::Handle<eng::Object> target);
    eng::Routine UpdateImpactPosition(eng::Handle<eng::Object> node1, eng::Handle<eng::Object> node2);
    eng::Routine UpgradeZoomCoroutine(float duration);
    void FinishZoom();
    void OnBattleStart();
    void OnRoundOver(bool hasWon);
    void OnFinalBlow();
    void OnPipReset();
    void OnLevelInitialised();
    eng::Routine TransitionCoroutine(bool instant, bool pushStartScreen);

    eng::Handle<eng::Object> m_centerImpactTransform;
    eng::Handle<eng::Object> m_zoomLookTarget;
    eng::RoutineHandle m_zoomCoroutine;
    eng::RoutineHandle m_transitionCoroutine;
    Callback m_zoomCallback;
    float m_zoomTimelineDuration = DEFAULT_ZOOM_TIMELINE_DURATION;
    bool m_battleStarted = false;
    bool m_zoomActive = false;
    int m_zoomCount = 0;
    std::vector<std::function<void()>> m_unsubscribe;
};
