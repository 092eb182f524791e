/*
 * Drives the king through idling, panic and launch, each step started by an event or a routine.
 * OnCreate subscribes to the castle run and to the timeline, and OnFirstFrame starts the idle
 * loop. The run event ends that loop for good and plays the panic animation. The timeline event
 * turns the body into a ragdoll, pushes it for a short time and arms the splat check that OnUpdate
 * makes. Handles are tested at each use, so a missing part drops its own effect and the rest goes
 * on.
 */
#include "game/Flocking/King.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/time/Time.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/TimelineEventHandler.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

namespace {

// Null without audio access, so callers test the list before they test whether a sound group is
// empty.
const ZVAudio::AudioSoundList* Sounds() {
    ZVCore::Umbrella::AudioAccess* audio = ZVCore::Umbrella::Audio();
    return audio ? audio->AudioSoundList() : nullptr;
}

int NumberOfBoots() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    const ZVCore::UseStatsManager* stats = core ? core->GetUseStats() : nullptr;
    return stats ? stats->GetNumberOfBoots() : 0;
}

} // namespace

King::~King() = default;

void King::OnCreate() {
    TimelineEventHandler::EventCalledFromTimeline.Subscribe(this, &King::OnTimelineEvent);
    GameplayEvents::RunToCastle.Subscribe(this, &King::OnRunToCastle);
    // Each subscription stores its own undo, which OnDestroy runs; a subscription added without
    // one would leave the event calling a destroyed king.
    m_unsubscribe.emplace_back(
        [this] { TimelineEventHandler::EventCalledFromTimeline.Unsubscribe(this, &King::OnTimelineEvent); });
    m_unsubscribe.emplace_back(
        [this] { GameplayEvents::RunToCastle.Unsubscribe(this, &King::OnRunToCastle); });
}

void King::OnDestroy() {
    for (auto& unsubscribe : m_unsubscribe)
        unsubscribe();
    m_unsubscribe.clear();
}

void King::OnFirstFrame() {
    // Without statistics the boot count is 0, which means no taunt.
    if (NumberOfBoots() >= 2 && GameProgressManager::CurrentStage() == 0)
        StartRoutine(PlayDelayedTaunt(DELAYED_TAUNT_TIME));
    // Set before the routine starts, because its loop tests the flag and would otherwise end at
    // once.
    m_canIdle = true;
    m_kingAnimCoroutine = StartRoutine(StartRandomIdle());
}

eng::Routine King::PlayDelayedTaunt(float delay) {
    co_await eng::WaitSeconds(delay);
    const ZVAudio::AudioSoundList* sounds = Sounds();
    if (!sounds || sounds->KingTauntsStart.empty()) co_return;
    const auto index = eng::Random::Range(0, static_cast<int>(sounds->KingTauntsStart.size()));
    ZVCore::Zorvel::PlaySFX(&sounds->KingTauntsStart[static_cast<std::size_t>(index)]);
}

eng::Routine King::StartRandomIdle() {
    while (m_canIdle) {
        // An interval of 0 or less becomes one second, so the loop cannot spin without a pause.
        co_await eng::WaitSeconds(m_timeBetweenAnims > 0.0f ? m_timeBetweenAnims : 1.0f);
        // Tested again because the panic may have begun during the wait, and an idle choice must
        // not follow it.
        if (!m_canIdle) break;
        if (eng::Animator* animator = m_animator.Get())
            animator->SetInt(IDLE_ANIM_PARAM_INT, eng::Random::Range(0, NUM_IDLE_ANIMS));
    }
}

void King::OnRunToCastle(glm::vec3 /*position*/) {
    StopRoutine(m_kingAnimCoroutine);
    m_canIdle = false;
    m_panicking = true;
    if (eng::Animator* animator = m_animator.Get()) animator->Play(KING_PANIC_ANIM);
}

void King::OnTimelineEvent(int executionOrder) {
    if (executionOrder == LAUNCH_EXECUTION_ORDER) Launch();
}

void King::Launch() {
    ++m_launches;
    m_canCheckSplat = true;
    if (eng::RigidBody* root = m_rigidBody.Get()) root->SetKinematic(false);
    if (eng::Puppet* puppet = m_puppetMaster.Get()) {
        puppet->SetMode(eng::PuppetMode::Active);
        puppet->Kill();
    }
    if (eng::Object* particles = m_particleObject.Get()) particles->SetActive(true);
    if (const ZVAudio::AudioSoundList* sounds = Sounds(); sounds && !sounds->KingJumpOffSounds.empty())
        ZVCore::Zorvel::PlaySFX(&sounds->KingJumpOffSounds.front());
    const float fm = GameManager::FORCE_MULTIPLIER();
    // With a multiplier of 1 this is 125 straight up plus 50 along the king's forward axis.
    const glm::vec3 force = glm::vec3(0.0f, 1.0f, 0.0f) * (KING_FORCE_UP * fm) +
                            GetTransform().Forward() * (KING_FORCE_FORWARD * fm);
    StartRoutine(ApplyForceToWholeRagdollOverDuration(force, KING_FORCE_DURATION));
}

eng::Routine King::ApplyForceToWholeRagdollOverDuration(glm::vec3 force, float duration) {
    float elapsed = 0.0f;
    // The push is repeated on every frame until the time is used up: with frames of 0.125 seconds
    // and a duration of 0.5 it is applied four times. The puppet is looked up anew each time, so
    // losing it midway only skips the push.
    while (elapsed < duration) {
        if (eng::Puppet* puppet = m_puppetMaster.Get()) {
            const glm::vec3 torque =
                GetTransform().Right() * (KING_TORQUE_FORCE * GameManager::FORCE_MULTIPLIER());
            for (eng::RigidBody* body : puppet->Bodies()) {
                body->AddForce(force);
                body->AddTorque(torque, eng::ForceMode::Acceleration);
            }
        }
        co_await eng::NextFrame();
        elapsed += eng::Time::DeltaTime();
    }
}

void King::OnUpdate() {
    if (!m_canCheckSplat) return;
    eng::RigidBody* hips = m_puppetMasterHips.Get();
    // The height is the hips' world y, not their height above the ground below.
    if (!hips || hips->Position().y >= MIN_HEIGHT_FOR_SFX) return;
    // Disarmed before the sound, so one launch gives at most one splat; the splat counts as played
    // even when there is no sound for it.
    m_canCheckSplat = false;
    m_splatPlayed = true;
    if (const ZVAudio::AudioSoundList* sounds = Sounds(); sounds && !sounds->KingSplatSounds.empty())
        ZVCore::Zorvel::PlayOneShotSFX(&sounds->KingSplatSounds.front(), 1.0f,
                                       ZVCore::Umbrella::AudioAccess::CHANNEL_SFX, 1.0f);
}
