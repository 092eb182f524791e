#include "kit/ZVAudio/AudioChannel.hpp"

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"

#include <utility>

namespace ZVAudio {

void AudioChannel::Init(const eng::MixerGroup& group) {
    m_audioMixerGroup = group;
    eng::AudioSource* source = m_audioSource.Get();
    if (!source) {
        source = &Owner().AddComponent<eng::AudioSource>();
        m_audioSource = source;
    }
    source->SetOutputGroup(group);
}

void AudioChannel::Play(const AudioClipReference& clipRef, std::uint64_t delay, bool force, bool looping,
                        std::function<void()> callback, float pitch) {
    eng::AudioSource* source = m_audioSource.Get();
    if (!clipRef.audioClip || !source) return;
    if (source->IsPlaying() && !force) return;

    source->SetClip(clipRef.audioClip);
    source->SetPitch(pitch);
    source->SetVolume(clipRef.volume * m_baseVolume);
    source->SetLoop(looping);
    // One callback per play: the play being taken over is cut short and hears its end now, after the new
    // play is set up, so a callback that chains on it finds the channel in its new state.
    std::function<void()> cutShort = TakePendingCallback();
    m_callback = std::move(callback);
    m_endOfClip = StartRoutine(CallbackAfter(clipRef.audioClip->Length()));
    source->Play(delay);
    if (cutShort) cutShort();
}

std::function<void()> AudioChannel::TakePendingCallback() {
    StopRoutine(m_endOfClip);
    m_endOfClip = {};
    return std::exchange(m_callback, nullptr);
}

void AudioChannel::PlayOneShot(const AudioClipReference& clipRef, float volume, float pitch) {
    eng::AudioSource* source = m_audioSource.Get();
    if (!clipRef.audioClip || !source) return;
    source->PlayOneShot(clipRef.audioClip, clipRef.volume * volume);
    source->SetPitch(pitch);
}

void AudioChannel::SetLooping(bool looping) {
    if (eng::AudioSource* source = m_audioSource.Get()) source->SetLoop(looping);
}

void AudioChannel::Stop() {
    if (eng::AudioSource* source = m_audioSource.Get()) source->Stop();
    // A stopped play has ended: its caller hears it now, not when the clip would have ended.
    if (std::function<void()> cutShort = TakePendingCallback()) cutShort();
}

eng::Routine AudioChannel::CallbackAfter(double seconds) {
    co_await eng::WaitSeconds(seconds);
    // Forget this wait first: the callback may start the next play on this channel.
    m_endOfClip = {};
    std::function<void()> callback = std::exchange(m_callback, nullptr);
    if (callback) callback();
}

} // namespace ZVAudio
