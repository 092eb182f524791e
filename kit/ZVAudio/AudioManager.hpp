// Plays sound references on channels (one per mixer group) and honours the music and effects switches.
// Needs the facade's audio types.
#pragma once

#include "kit/ZVCore/Umbrella/AudioAccess.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace ZVAudio {

class AudioChannel;

// Least form: filled in with audio.
// No channels yet, so every sound is silent.
class AudioManager {
public:
    static constexpr int CHANNEL_ONESHOT = ZVCore::Umbrella::AudioAccess::CHANNEL_ONESHOT;
    static constexpr int CHANNEL_MASTER = ZVCore::Umbrella::AudioAccess::CHANNEL_MASTER;
    static constexpr int CHANNEL_MUSIC = ZVCore::Umbrella::AudioAccess::CHANNEL_MUSIC;
    static constexpr int CHANNEL_SFX = ZVCore::Umbrella::AudioAccess::CHANNEL_SFX;

    // Supplies the sound list (and, later, the mixer and its snapshots).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual std::shared_ptr<const ZVAudio::AudioSoundList> GetAudioSoundList() = 0;
    };

    void Initialise(IDelegate* del);

    void Play(const AudioClipReference* /*clipRef*/, int /*channel*/, std::uint64_t /*delay*/, bool /*force*/,
              bool /*looping*/, std::function<void()> /*callback*/, float /*pitch*/) {}
    void PlayOneShot(const AudioClipReference* /*clipRef*/, int /*channel*/, float /*volume*/,
                     float /*pitch*/) {}
    void Stop(int /*channel*/) {}
    void SetChannelVolumeInTime(int /*channel*/, float /*volume*/, float /*seconds*/) {}
    // Null: there are no channels yet.
    [[nodiscard]] AudioChannel* GetChannel(int /*channel*/) const { return nullptr; }

    [[nodiscard]] bool MusicEnabled() const noexcept { return m_musicEnabled; }
    void SetMusicEnabled(bool enabled) noexcept { m_musicEnabled = enabled; }
    [[nodiscard]] bool SFXEnabled() const noexcept { return m_sfxEnabled; }
    void SetSFXEnabled(bool enabled) noexcept { m_sfxEnabled = enabled; }
    // The delegate's sound list; null without one.
    [[nodiscard]] const ZVAudio::AudioSoundList* AudioSoundList() const noexcept {
        return m_audioSoundList.get();
    }

private:
    // Kept from the delegate at Initialise, so no reference to its component is held.
    std::shared_ptr<const ZVAudio::AudioSoundList> m_audioSoundList;
    bool m_sfxEnabled = true;
    bool m_musicEnabled = true;
};

} // namespace ZVAudio
