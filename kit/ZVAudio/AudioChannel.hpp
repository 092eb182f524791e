// One channel of the audio manager: a component on its own persistent object with an audio source routed
// to one mixer group. Needs eng_core, eng_audio and eng_routines.
#pragma once

#include "engine/audio/Mixer.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Umbrella/Audio/AudioClipReference.hpp"

#include <cstdint>
#include <functional>

namespace eng {
class AudioSource;
}

namespace ZVAudio {

class AudioChannel : public eng::Component {
public:
    // Adds the channel's audio source, routed to `group`.
    void Init(const eng::MixerGroup& group);

    // Nothing without a clip, or while the source plays and `force` is off. Otherwise (re)starts the
    // source with the clip; `callback` runs once: when the clip's length has passed in scaled time, or at
    // once when a later Play takes the channel over or Stop ends it first. `delay` is the source's
    // delayed start, in samples at eng::AudioSource::DELAY_SAMPLE_RATE.
    void Play(const AudioClipReference& clipRef, std::uint64_t delay, bool force, bool looping,
              std::function<void()> callback, float pitch);
    // The clip once over whatever the source plays, at clipRef.volume x volume; then the source's pitch.
    void PlayOneShot(const AudioClipReference& clipRef, float volume, float pitch);

    // The factor applied to a clip's volume when it starts.
    void SetVolume(float volume) noexcept { m_baseVolume = volume; }
    [[nodiscard]] float GetVolume() const noexcept { return m_baseVolume; }
    // Null before Init and once the source is gone.
    [[nodiscard]] eng::AudioSource* GetAudioSource() const noexcept { return m_audioSource.Get(); }
    [[nodiscard]] const eng::MixerGroup& GetAudioMixerGroup() const noexcept { return m_audioMixerGroup; }
    void SetLooping(bool looping);
    // Stops the source; the current play's callback runs now.
    void Stop();

private:
    eng::Routine CallbackAfter(double seconds);
    // The current play's callback, its end-of-clip wait dropped.
    [[nodiscard]] std::function<void()> TakePendingCallback();

    float m_baseVolume = 1.0f;
    eng::Handle<eng::AudioSource> m_audioSource;
    std::function<void()> m_callback;
    eng::MixerGroup m_audioMixerGroup;
    // The end-of-clip wait of the latest Play.
    eng::RoutineHandle m_endOfClip;
};

} // namespace ZVAudio
