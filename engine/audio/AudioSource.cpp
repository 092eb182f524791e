/*
 * Holds a source's settings and turns play calls into voices of the AudioSystem, keeping just the
 * id of its clip's voice. The system reads volume, pitch and loop from the source while a voice
 * runs, so setters reach playing sounds without a restart. A voice can end on its own and leave
 * the id stale, so each use looks it up again.
 */
#include "engine/audio/AudioSource.hpp"

#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

void AudioSource::SetVolume(float volume) {
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::SetPitch(float pitch) {
    m_pitch = std::isfinite(pitch) ? std::max(pitch, 0.0f) : 1.0f;
}

bool AudioSource::IsPlaying() const {
    const AudioSystem* system = AudioSystem::Find();
    return m_voice != 0 && system && system->FindVoice(m_voice);
}

bool AudioSource::CanPlay(const char* what) const {
    if (IsActiveAndEnabled()) return true;
    Log(LogLevel::Warning, "audio", std::string(what) + " on an inactive audio source of " + Owner().Name());
    return false;
}

void AudioSource::Play(std::uint64_t delaySamples) {
    // 22050 samples give 0.5 seconds, whatever the clip's own rate.
    Start(double(delaySamples) / DELAY_SAMPLE_RATE);
}

void AudioSource::PlayDelayed(double seconds) {
    Start(std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0);
}

void AudioSource::Start(double delaySeconds) {
    if (!m_clip) {
        Log(LogLevel::Debug, "audio", "play without a clip on " + Owner().Name());
        return;
    }
    if (!CanPlay("play")) return;
    AudioSystem& system = AudioSystem::Get();
    // Replaces the clip's own voice; one-shots play on.
    if (m_voice != 0) system.StopVoice(m_voice);
    // The scale is 1 because the source's volume is multiplied in when voices are published.
    m_voice = system.StartSourceVoice(*this, m_clip, true, 1.0f, delaySeconds);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip || !CanPlay("one-shot")) return;
    const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
    // The id is dropped, so this source can end a one-shot only through StopSourceVoices.
    AudioSystem::Get().StartSourceVoice(*this, clip, false, scale, 0.0);
}

void AudioSource::Stop() {
    if (AudioSystem* system = AudioSystem::Find()) system->StopSourceVoices(*this);
    m_voice = 0;
}

double AudioSource::PlaybackTime() const {
    const AudioSystem* system = AudioSystem::Find();
    const AudioSystem::Voice* voice = system && m_voice != 0 ? system->FindVoice(m_voice) : nullptr;
    return voice ? voice->time : 0.0;
}

void AudioSource::SetPlaybackTime(double seconds) {
    AudioSystem* system = AudioSystem::Find();
    AudioSystem::Voice* voice = system && m_voice != 0 ? system->FindVoice(m_voice) : nullptr;
    if (!voice || !std::isfinite(seconds)) return;
    const double length = voice->clip->Length();
    if (m_loop && length > 0.0) {
        // The second fmod brings negative times into range: with length 2, -0.5 becomes 1.5, and 5
        // becomes 1.
        voice->time = std::fmod(std::fmod(seconds, length) + length, length);
    } else {
        // A voice put at its end is dropped by the next Advance that gets past its delay.
        voice->time = std::clamp(seconds, 0.0, length);
    }
}

void AudioSource::OnDisable() {
    Stop();
}

} // namespace eng
