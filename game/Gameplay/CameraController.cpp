#include "game/Gameplay/CameraController.hpp"

#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TimelineEventHandler.hpp"

#include <algorithm>
#include <utility>

namespace {

template <class E, class T, class M>
void Listen(std::vector<std::function<void()>>& unsubscribe, E& event, T* owner, M method) {
    event.Subscribe(owner, method);
    unsubscribe.emplace_back([&event, owner, method] { event.Unsubscribe(owner, method); });
}

} // namespace

CameraController::CameraController() = default;
CameraController::~CameraController() = default;

void CameraController::Init() {
    Listen(m_unsubscribe, GameplayEvents::BattleStart, this, &CameraController::OnBattleStart);
    Listen(m_unsubscribe, GameplayEvents::RoundOver, this, &CameraController::OnRoundOver);
    Listen(m_unsubscribe, GameplayEvents::FinalBlow, this, &CameraController::OnFinalBlow);
    Listen(m_unsubscribe, GameplayEvents::PipReset, this, &CameraController::OnPipReset);
    const auto levelToken = LevelManager::LevelInitialised.Subscribe(
        [this](const GameRequests::Level&) { OnLevelInitialised(); });
    m_unsubscribe.emplace_back([levelToken] { LevelManager::LevelInitialised.Unsubscribe(levelToken); });
}

void CameraController::OnLevelInitialised() {
    // A level resumed at a later stage moves there; a fresh one pans from the castle (at once here).
    if (GameProgressManager::CurrentStage() != 0) {
        TransitionToPip(false, true);
    } else if (GameManager* game = GameManager::Instance()) {
        game->ShowStartScreen(true);
    }
}

void CameraController::TransitionToPip(bool instant, bool pushStartScreen) {
    StopRoutine(m_transitionCoroutine);
    m_transitionCoroutine = StartRoutine(TransitionCoroutine(instant, pushStartScreen));
}

eng::Routine CameraController::TransitionCoroutine(bool instant, bool pushStartScreen) {
    co_await eng::NextFrame();
    if (!instant) {
        TimelineEventHandler::CallEventFromTimeline(3);
        TimelineEventHandler::CallEventFromTimeline(4);
    }
    if (GameManager* game = GameManager::Instance()) game->ShowStartScreen(pushStartScreen);
}

void CameraController::OnDestroy() {
    for (auto& unsubscribe : m_unsubscribe)
        unsubscribe();
    m_unsubscribe.clear();
    // The time scale always ends at 1, also when the camera goes mid-zoom.
    if (m_zoomActive) eng::Time::SetTimeScale(1.0f);
    m_zoomActive = false;
}

void CameraController::SetZoomTimelineDuration(float seconds) noexcept {
    m_zoomTimelineDuration = seconds > 0.0f ? seconds : 0.0f;
}

bool CameraController::IsZooming() const {
    return m_zoomActive;
}

void CameraController::ZoomBattleCamOnTarget(eng::Object* target, float /*fieldOfView*/, Callback callback) {
    GameplayEvents::SendZoomSlowDownActivatedEvent();
    if (m_zoomCoroutine.IsRunning()) {
        StopRoutine(m_zoomCoroutine);
        eng::Time::SetTimeScale(1.0f);
    }
    // The interrupted zoom's callback runs when this one ends, before its own.
    if (m_zoomCallback && callback) {
        m_zoomCallback = [first = std::move(m_zoomCallback), second = std::move(callback)] {
            first();
            second();
        };
    } else if (callback) {
        m_zoomCallback = std::move(callback);
    }
    ++m_zoomCount;
    m_zoomActive = true;
    m_zoomCoroutine = StartRoutine(ZoomBattleCamCoroutine(eng::Handle<eng::Object>(target)));
    if (!m_zoomCoroutine.IsRunning() && !IsActiveAndEnabled()) FinishZoom();
}

eng::Routine CameraController::ZoomBattleCamCoroutine(eng::Handle<eng::Object> target) {
    m_zoomLookTarget = target;
    const float multiplier = std::max(GameManager::FORCE_MULTIPLIER(), 0.0001f);
    const float slow = std::clamp(0.4f / multiplier, 0.0f, 1.0f);
    eng::Time::SetTimeScale(slow);
    const float half = m_zoomTimelineDuration * 0.5f;
    if (half > 0.0f) {
        co_await eng::WaitSeconds(half);
        float elapsed = 0.0f;
        while (elapsed < half) {
            elapsed += eng::Time::DeltaTime();
            eng::Time::SetTimeScale(slow + (1.0f - slow) * std::clamp(elapsed / half, 0.0f, 1.0f));
            if (elapsed >= half) break;
            co_await eng::NextFrame();
        }
    }
    FinishZoom();
}

void CameraController::FinishZoom() {
    m_zoomActive = false;
    eng::Time::SetTimeScale(1.0f);
    m_zoomLookTarget.Reset();
    GameplayEvents::SendZoomSlowDownFinishedEvent();
    Callback callback = std::exchange(m_zoomCallback, nullptr);
    if (callback) callback();
}

void CameraController::PositionCenterHit(eng::Object* node1, eng::Object* node2) {
    StartRoutine(UpdateImpactPosition(eng::Handle<eng::Object>(node1), eng::Handle<eng::Object>(node2)));
}

eng::Routine CameraController::UpdateImpactPosition(eng::Handle<eng::Object> node1,
                                                    eng::Handle<eng::Object> node2) {
    const float length = m_zoomTimelineDuration;
    float elapsed = 0.0f;
    while (elapsed < length && m_centerImpactTransform) {
        if (node1 && node2) {
            const glm::vec3 mid =
                (node1->GetTransform().Position() + node2->GetTransform().Position()) * 0.5f;
            m_centerImpactTransform->GetTransform().SetPosition(mid);
        }
        elapsed += eng::Time::DeltaTime();
        co_await eng::NextFrame();
    }
}

void CameraController::ZoomUpgrade(eng::Object* /*node*/) {
    GameplayEvents::SendUpgradeZoomInStart();
    if (ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance()) upgrades->PlayWeaponUpgradedUI();
    StartRoutine(UpgradeZoomCoroutine(DEFAULT_UPGRADE_TIMELINE_DURATION));
}

eng::Routine CameraController::UpgradeZoomCoroutine(float duration) {
    co_await eng::WaitSeconds(duration);
    GameplayEvents::SendUpgradeZoomInFinished();
}

void CameraController::OnBattleStart() {
    if (!m_centerImpactTransform) m_centerImpactTransform = &eng::Object::Create(CENTER_IMPACT_NAME);
    m_battleStarted = true;
}

void CameraController::OnRoundOver(bool /*hasWon*/) {
    eng::Destroy(m_centerImpactTransform.Get());
    m_centerImpactTransform.Reset();
}

void CameraController::OnFinalBlow() {
    m_battleStarted = false;
}

void CameraController::OnPipReset() {
    m_battleStarted = false;
    TransitionToPip(true, false);
}
