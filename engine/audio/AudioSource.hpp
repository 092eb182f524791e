// A sound player on a scene object: one clip (pitch, volume, loop, mixer group) plus any number of
// overlapping one-shots. Playback runs on unscaled frame time unless told to follow the time scale.
// Disabling or destroying the source stops everything it plays. Needs eng_core and the audio system.
#pragma once

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/Mixer.hpp"
#include "engine/core/Component.hpp"

#include <cstdint>
#include <utility>

namespace eng {

class AudioSource final : public Component {
public:
    // Play(delay) counts its delay in samples at this rate.
    static constexpr int DELAY_SAMPLE_RATE = 44100;

    // A clip already playing plays on; the new one starts with the next Play.
    void SetClip(AudioClipPtr clip) { m_clip = std::move(clip); }
    [[nodiscard]] const AudioClipPtr& Clip() const noexcept { return m_clip; }
    // Clamped to [0, 1]; applies to what is playing at once.
    void SetVolume(float volume);
    [[nodiscard]] float Volume() const noexcept { return m_volume; }
    // Playback speed (and so duration): 2 plays a clip in half its length. Negative reads as 0 (held).
    void SetPitch(float pitch);
    [[nodiscard]] float Pitch() const noexcept { return m_pitch; }
    // Applies to the clip (not one-shots), also while it plays.
    void SetLoop(bool loop) noexcept { m_loop = loop; }
    [[nodiscard]] bool Loop() const noexcept { return m_loop; }
    void SetOutputGroup(MixerGroup group) { m_group = std::move(group); }
    [[nodiscard]] const MixerGroup& OutputGroup() const noexcept { return m_group; }
    // False: playback follows the time scale (slows down in slow motion, holds at 0).
    void SetUseUnscaledTime(bool unscaled) noexcept { m_unscaled = unscaled; }
    [[nodiscard]] bool UsesUnscaledTime() const noexcept { return m_unscaled; }

    // The clip is playing or waiting for a delayed start (one-shots do not count).
    [[nodiscard]] bool IsPlaying() const;
    // (Re)starts the clip from the beginning after `delaySamples` samples at DELAY_SAMPLE_RATE. Ignored
    // (logged) without a clip or while the source is not active and enabled.
    void Play(std::uint64_t delaySamples = 0);
    void PlayDelayed(double seconds);
    // Plays `clip` once over whatever the source plays, at the source volume times `volumeScale`.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    // Stops the clip and every one-shot of this source.
    void Stop();
    // Seconds into the clip (0 when it is not playing). Setting it moves a playing clip, wrapped into the
    // clip for a loop and clamped to its end otherwise.
    [[nodiscard]] double PlaybackTime() const;
    void SetPlaybackTime(double seconds);

protected:
    void OnDisable() override;

private:
    void Start(double delaySeconds);
    [[nodiscard]] bool CanPlay(const char* what) const;

    AudioClipPtr m_clip;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    bool m_unscaled = true;
    MixerGroup m_group;
    std::uint64_t m_voice = 0;
};

} // namespace eng
