// The facade's audio area (abstract; kit/ZVAudio implements it), with the channel numbers and the sound
// list its callers pass. Standard library only.
#pragma once

#include "kit/ZVCore/Umbrella/Audio/AudioClipReference.hpp"
#include "kit/ZVCore/Umbrella/Audio/AudioSoundList.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <cstdint>
#include <functional>

namespace ZVAudio {
class AudioChannel;
}

namespace ZVCore {

class Umbrella::AudioAccess {
public:
    // Channel numbers follow the mixer's groups: master, music and effects first.
    static constexpr int CHANNEL_ONESHOT = -1;
    static constexpr int CHANNEL_MASTER = 0;
    static constexpr int CHANNEL_MUSIC = 1;
    static constexpr int CHANNEL_SFX = 2;

    virtual ~AudioAccess() = default;

    // A null clip plays nothing. Both play through the audio manager's Play.
    virtual void PlaySFX(const ZVAudio::AudioClipReference* clip, std::uint64_t delay, bool force, bool loop,
                         std::function<void()> finished, int channel, float pitch) = 0;
    virtual void PlayMusic(const ZVAudio::AudioClipReference* clip, std::uint64_t delay, bool force,
                           bool loop, std::function<void()> finished, int channel, float pitch) = 0;
    virtual void PlayOneShotSFX(const ZVAudio::AudioClipReference* clip, float volume, int channel,
                                float pitch) = 0;
    virtual void SetChannelVolume(int channel, float volume) = 0;
    virtual void SetChannelVolumeInTime(int channel, float volume, float seconds) = 0;
    virtual void Stop(int channel) = 0;
    // Null for a channel that does not exist (and without the manager).
    [[nodiscard]] virtual ZVAudio::AudioChannel* GetChannel(int channel) = 0;
    [[nodiscard]] virtual const ZVAudio::AudioSoundList* AudioSoundList() = 0;
    [[nodiscard]] virtual bool SFXEnabled() = 0;
    virtual void SetSFXEnabled(bool enabled) = 0;
    [[nodiscard]] virtual bool MusicEnabled() = 0;
    virtual void SetMusicEnabled(bool enabled) = 0;
};

} // namespace ZVCore
