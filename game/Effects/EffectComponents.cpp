/*
 * Small independent components that start work when enabled, created or first updated. PoolTimer
 * and the idle blending wait inside routines, while the blend itself and the spinner advance in
 * OnUpdate by the frame's delta time. The idle routine only picks the target; OnUpdate moves the
 * animator parameter towards it.
 */
#include "game/Effects/EffectComponents.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/time/Time.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameplay/Utils/Pool.hpp"

#include <algorithm>
#include <cmath>

void PoolTimer::OnEnable() {
    StartRoutine(ReturnLater());
}

eng::Routine PoolTimer::ReturnLater() {
    co_await eng::WaitSeconds(RETURN_SECONDS);
    // Resolved after the wait, since the handle's object may be gone by then; an empty handle
    // means the component's own object.
    eng::Object* particle = m_particle.Get();
    if (!particle) particle = &Owner();
    GameManager* game = GameManager::ExistingInstance();
    ZVGameplay::Pool* pool = game ? game->DustPool() : nullptr;
    // Without the pool (the game manager gone with its scene) there is nothing to return to.
    if (pool)
        pool->ReturnElement(particle);
    else
        eng::Destroy(particle);
}

void LifeTimer::OnFirstFrame() {
    eng::Destroy(&Owner(), m_lifeTime);
}

void AudioEnabledChecker::OnCreate() {
    ZVCore::UIAnimator* animator = m_soundUiAnimator.Get();
    if (!animator) return;
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    // Missing settings count as sound on, so only an explicit false flag shows the off look.
    const bool enabled = !settings || !settings->gameplaySettings || settings->gameplaySettings->audioEnabled;
    animator->PlayAnimation(enabled ? ANIM_ON : ANIM_OFF);
}

void PlayRandomIdleAnims::OnFirstFrame() {
    m_animator = GetComponent<eng::Animator>();
    // Cycle indexes the sequence and takes a remainder by its size, so it must not start on an
    // empty one.
    if (m_idleSequence.empty()) {
        eng::Log(eng::LogLevel::Warning, "PlayRandomIdleAnims", Owner().Name() + " has no idle sequence");
        return;
    }
    StartRoutine(Cycle());
}

float PlayRandomIdleAnims::CycleFraction() const {
    const eng::Animator* animator = m_animator.Get();
    const auto state = animator ? animator->CurrentState(0) : std::nullopt;
    if (!state) return 0.0f;
    // Keeps the part within the current loop: 2.3 gives 0.3.
    return state->normalisedTime - std::floor(state->normalisedTime);
}

eng::Routine PlayRandomIdleAnims::Cycle() {
    std::size_t index =
        static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(m_idleSequence.size())));
    // Spreads the poses evenly over 0 to 1: with 6 poses, entry 3 becomes 3 / 5 = 0.6. The lower
    // limit of 1 avoids dividing by zero for a single pose.
    const float steps = static_cast<float>(std::max(m_numIdleAnims - 1, 1));
    while (true) {
        m_target = static_cast<float>(m_idleSequence[index]) / steps;
        index = (index + 1) % m_idleSequence.size();
        float previous = CycleFraction();
        // Wait for the loop to wrap round: its fraction drops below where it was.
        while (true) {
            co_await eng::NextFrame();
            const float fraction = CycleFraction();
            // Going from 0.98 to 0.01 ends the wait. Without an animator state the fraction stays
            // 0 and the first target is kept.
            if (fraction < previous) break;
            previous = fraction;
        }
    }
}

void PlayRandomIdleAnims::OnUpdate() {
    const float step = m_lerpSpeed * eng::Time::DeltaTime();
    const float gap = m_target - m_interpolator;
    // Moves at most one step, landing on the target without overshoot: at speed 0.5, a 0.02 s
    // frame moves 0.01.
    m_interpolator += std::clamp(gap, -step, step);
    if (eng::Animator* animator = m_animator.Get()) animator->SetFloat(IDLE_BLEND_PARAM, m_interpolator);
}

void Rotate::OnFirstFrame() {
    m_eulerAngles = GetTransform().EulerAngles();
}

void Rotate::OnUpdate() {
    // The enum's values 0 to 2 index the vector's x, y and z. Angles build up in the component's
    // own copy, so a rotation set elsewhere after the first frame is overwritten.
    m_eulerAngles[static_cast<int>(m_rotationAxis)] += m_speed * eng::Time::DeltaTime();
    GetTransform().SetEulerAngles(m_eulerAngles);
}
