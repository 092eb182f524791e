/*
 * Plays footstep sounds from animation events while one count, shared by all players, limits how
 * many start. Each player runs its own timer, and whichever runs out sets the shared count back to
 * zero. An event then plays only if the count is below that player's own maximum.
 */
#include "game/Effects/FootStepPlayer.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"
#include "game/Effects/GameSounds.hpp"
#include "kit/ZVAudio/AudioChannel.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

namespace {

std::int32_t& SharedCount() {
    static std::int32_t s_numFootsteps = 0;
    // Registered once, on first use; the hook lets the registry zero the count.
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("FootStepPlayer", [] { s_numFootsteps = 0; });
    return s_numFootsteps;
}

} // namespace

std::int32_t FootStepPlayer::FootstepsThisFrame() noexcept {
    return SharedCount();
}

void FootStepPlayer::OnFirstFrame() {
    m_footStepTimer = m_timeframe;
}

void FootStepPlayer::OnUpdate() {
    if (m_footStepTimer > 0.0f) m_footStepTimer -= eng::Time::DeltaTime();
    if (m_footStepTimer <= 0.0f) {
        // Restarts from the full time frame; any overshoot is dropped.
        m_footStepTimer = m_timeframe;
        SharedCount() = 0;
    }
}

void FootStepPlayer::OnAnimationEvent(std::string_view name) {
    if (name == FOOTSTEP_EVENT) TryPlayFootStep();
}

void FootStepPlayer::TryPlayFootStep() {
    std::int32_t& count = SharedCount();
    // With a maximum of 6, the seventh event before the next reset is silent.
    if (count >= m_maxNumFootSteps) return;
    eng::AudioSource* source = m_footStepSource.Get();
    const ZVAudio::AudioSoundList* sounds = GameSounds::List();
    if (!source || !sounds) return;
    const ZVAudio::AudioClipReference* clip =
        GameSounds::PickRandom(sounds->SoldierFootsteps, "SoldierFootsteps");
    if (!clip) return;
    // Through the effects group, so the player's sound switch and the ad mute silence footsteps too.
    if (!source->OutputGroup())
        if (ZVCore::Umbrella::AudioAccess* audio = ZVCore::Umbrella::Audio())
            if (const ZVAudio::AudioChannel* channel =
                    audio->GetChannel(ZVCore::Umbrella::AudioAccess::CHANNEL_SFX))
                source->SetOutputGroup(channel->GetAudioMixerGroup());
    source->SetClip(clip->audioClip);
    source->SetVolume(clip->volume);
    source->Play();
    // Counted only here, so events without a source or clip use up none of the limit.
    ++count;
}
