/*
 * Runs the hold-to-play scene through two static events, touch input and level completion. The
 * player ramps animators by their own speed and timelines by the global time scale, each ramp
 * being a routine that advances once a frame. The hint and the canvas listen to the same
 * completion event independently, so neither needs a reference to the player. Each component
 * subscribes on creation and gives its tokens back on destruction, because the events outlive the
 * scene's components.
 */
#include "kit/ZVGameplay/CPI/CPIComponents.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVGameplay/Utils/SceneHelpers.hpp"

#include <algorithm>

using ZVGameplay::TouchArea;

void CPIAnimationPlayer::OnCreate() {
    m_inputToken = TouchArea::Input.Subscribe(this, &CPIAnimationPlayer::OnInput);
    m_completeToken =
        CPICompletedEvent::CPILevelComplete.Subscribe(this, &CPIAnimationPlayer::OnLevelComplete);
    // Animators and timelines are gathered once here, so those added under these objects later are
    // not driven.
    for (const auto& handle : m_gameObjects) {
        const eng::Object* object = handle.Get();
        if (!object) continue;
        for (eng::Animator* animator : object->GetComponentsInChildren<eng::Animator>(true))
            m_animators.emplace_back(animator);
        for (eng::TimelinePlayer* director : object->GetComponentsInChildren<eng::TimelinePlayer>(true))
            m_directors.emplace_back(director);
    }
    // With a duration of 0 the ramp skips its loop and sets speed 0 directly. The time scale is
    // untouched because nothing has played yet.
    Stop(0.0f);
    // The time scale is global, so a value left by an earlier ramp is overwritten here.
    eng::Time::SetTimeScale(1.0f);
}

void CPIAnimationPlayer::OnDestroy() {
    TouchArea::Input.Unsubscribe(m_inputToken);
    CPICompletedEvent::CPILevelComplete.Unsubscribe(m_completeToken);
}

void CPIAnimationPlayer::OnInput(TouchArea::PressType press) {
    // After completion a release is ignored too, so whatever is playing at that moment carries on.
    if (!m_enabled) return;
    if (press == TouchArea::PressType::DOWN)
        Play(m_playStopTime);
    else
        Stop(m_playStopTime);
}

void CPIAnimationPlayer::Play(float seconds) {
    RampAnimators(0.0f, 1.0f, seconds);
    // Timelines are started only on the first press. Later presses bring the time scale back up,
    // since Stop halts them through the scale and leaves m_playing set.
    if (!m_playing) {
        for (const auto& handle : m_directors)
            if (eng::TimelinePlayer* director = handle.Get()) director->Play();
    } else if (!m_directors.empty()) {
        StartRoutine(RampTimeScale(0.0f, 1.0f, seconds));
    }
    m_playing = true;
}

void CPIAnimationPlayer::Stop(float seconds) {
    RampAnimators(1.0f, 0.0f, seconds);
    if (m_playing && !m_directors.empty()) StartRoutine(RampTimeScale(1.0f, 0.0f, seconds));
}

void CPIAnimationPlayer::RampAnimators(float from, float to, float seconds) {
    for (const auto& animator : m_animators)
        StartRoutine(RampAnimator(animator, from, to, seconds));
}

// The handle is resolved again on every frame because the animator may be destroyed while the
// routine waits.
eng::Routine CPIAnimationPlayer::RampAnimator(eng::Handle<eng::Animator> animator, float from, float to,
                                              float seconds) {
    float timer = 0.0f;
    while (timer < seconds) {
        eng::Animator* target = animator.Get();
        if (!target) co_return;
        // Halfway through a 0.5 second stop, timer 0.25 gives 1 + 0.5 x (0 - 1) = 0.5.
        target->SetSpeed(from + std::clamp(timer / seconds, 0.0f, 1.0f) * (to - from));
        timer += eng::Time::UnscaledDeltaTime();
        co_await eng::NextFrame();
    }
    // The loop ends before writing the end value, so it is set exactly here.
    if (eng::Animator* target = animator.Get()) target->SetSpeed(to);
}

eng::Routine CPIAnimationPlayer::RampTimeScale(float from, float to, float seconds) {
    float timer = 0.0f;
    while (timer < seconds) {
        eng::Time::SetTimeScale(from + std::clamp(timer / seconds, 0.0f, 1.0f) * (to - from));
        // Unscaled time is needed: a ramp up from scale 0 would never advance on scaled time.
        timer += eng::Time::UnscaledDeltaTime();
        co_await eng::NextFrame();
    }
    eng::Time::SetTimeScale(to);
}

void CPICanvas::OnCreate() {
    // Hidden at the start so that only the completion event brings it up.
    if (eng::Object* screen = m_levelCompleteScreen.Get()) screen->SetActive(false);
    m_token = CPICompletedEvent::CPILevelComplete.Subscribe([this] {
        if (eng::Object* screen = m_levelCompleteScreen.Get()) screen->SetActive(true);
    });
}

void CPICanvas::OnDestroy() {
    CPICompletedEvent::CPILevelComplete.Unsubscribe(m_token);
}

void CPIFTUE::Play(const char* state) {
    if (ZVCore::UIAnimator* animator = GetComponent<ZVCore::UIAnimator>()) animator->PlayAnimation(state);
}

void CPIFTUE::OnCreate() {
    Play(ANIM_CPI_FTUE_IN);
    m_completeToken = CPICompletedEvent::CPILevelComplete.Subscribe([this] { Owner().SetActive(false); });
    m_inputToken = TouchArea::Input.Subscribe([this](TouchArea::PressType press) {
        Play(press == TouchArea::PressType::DOWN ? ANIM_CPI_FTUE_OUT : ANIM_CPI_FTUE_IN);
    });
}

void CPIFTUE::OnDestroy() {
    TouchArea::Input.Unsubscribe(m_inputToken);
    CPICompletedEvent::CPILevelComplete.Unsubscribe(m_completeToken);
}

void CPILevelCompleteScreen::PressedContinue() {
    ZVGameplay::SceneHelper::ReloadScene();
}
