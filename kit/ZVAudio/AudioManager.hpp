// Plays sound references on channels (one per group of the app's mixer), switches mixer snapshots to
// honour the player's music and effects switches, the remote audio settings and full-screen ads. Needs
// eng_audio, eng_routines, the core's save data, events and facade, and the remote settings.
#pragma once

#include "engine/audio/Mixer.hpp"
#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace eng {
class AudioSource;
}

namespace ZVAudio {

class AudioChannel;

class AudioManager {
public:
    static constexpr int CHANNEL_ONESHOT = ZVCore::Umbrella::AudioAccess::CHANNEL_ONESHOT;
    static constexpr int CHANNEL_MASTER = ZVCore::Umbrella::AudioAccess::CHANNEL_MASTER;
    static constexpr int CHANNEL_MUSIC = ZVCore::Umbrella::AudioAccess::CHANNEL_MUSIC;
    static constexpr int CHANNEL_SFX = ZVCore::Umbrella::AudioAccess::CHANNEL_SFX;

    static constexpr std::string_view MUSIC_CONTEXT = "Audio Music";
    static constexpr std::string_view SFX_CONTEXT = "Audio SFX";

    // Supplies the mixer (its first groups are master, music and effects), its snapshots and the sounds.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual std::shared_ptr<eng::Mixer> GetAudioMixer() = 0;
        // Music and effects audible.
        [[nodiscard]] virtual eng::MixerSnapshot GetAllSnapshot() = 0;
        // Silence.
        [[nodiscard]] virtual eng::MixerSnapshot GetNoneSnapshot() = 0;
        [[nodiscard]] virtual eng::MixerSnapshot GetMusicSnapshot() = 0;
        [[nodiscard]] virtual eng::MixerSnapshot GetSFXSnapshot() = 0;
        [[nodiscard]] virtual std::shared_ptr<const ZVAudio::AudioSoundList> GetAudioSoundList() = 0;
    };

    AudioManager() = default;
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Listens to the splash completion; with a delegate builds the channels and reads the player's
    // switches from save data. What the delegate supplies is kept here, so no reference to it is held.
    void Initialise(IDelegate* del);

    // A null reference or an unset clip plays nothing. A channel outside the list (CHANNEL_ONESHOT
    // among them) plays the clip once at the world origin, without delay, loop, callback or pitch. On a
    // channel the callback runs once, at the clip's end or when a forced play or Stop cuts it short.
    void Play(const AudioClipReference* clipRef, int channel, std::uint64_t delay, bool force, bool looping,
              std::function<void()> callback, float pitch);
    void PlayOneShot(const AudioClipReference* clipRef, int channel, float volume, float pitch);
    // Nothing for a channel outside the list; the stopped play's callback runs now.
    void Stop(int channel);
    void SetLooping(int channel, bool looping);
    // Null for a channel outside the list.
    [[nodiscard]] AudioChannel* GetChannel(int channel) const;
    [[nodiscard]] eng::AudioSource* GetAudioSourceForChannel(int channel) const;
    [[nodiscard]] int ChannelCount() const noexcept { return static_cast<int>(m_channels.size()); }
    // Fades the channel's source volume over `seconds` of scaled time (at once for 0 or less). A new fade
    // or set on the channel replaces one still running.
    void SetChannelVolumeInTime(int channel, float volume, float seconds);

    // The player's switch and the remote settings' switch together.
    [[nodiscard]] bool MusicEnabled() const;
    void SetMusicEnabled(bool enabled);
    [[nodiscard]] bool SFXEnabled() const;
    void SetSFXEnabled(bool enabled);
    // Null without a delegate.
    [[nodiscard]] const ZVAudio::AudioSoundList* AudioSoundList() const noexcept {
        return m_audioSoundList.get();
    }

    // Moves the mixer to the snapshot the switches ask for, at once.
    void UpdateChannels();
    void SaveAudioSettings();
    // Silence while a full-screen ad plays.
    void MuteForAds();

    // The ad events: a full-screen ad started, was shown (at a location) or failed to show.
    void OnAdStartedShow();
    void OnAdShown(std::string_view location);
    void OnAdFailedShow();

private:
    void OnSplashScreenCompleted(bool splashShown);
    void TransitionTo(const eng::MixerSnapshot& snapshot);
    [[nodiscard]] bool InRange(int channel) const noexcept {
        return channel >= 0 && channel < ChannelCount();
    }
    static void PlayAtOrigin(const AudioClipReference& clipRef);
    static eng::Routine FadeVolume(eng::Handle<eng::AudioSource> source, float volume, float seconds);

    bool m_hasDelegate = false;
    std::shared_ptr<eng::Mixer> m_audioMixer;
    eng::MixerSnapshot m_allSnapshot;
    eng::MixerSnapshot m_noneSnapshot;
    eng::MixerSnapshot m_musicSnapshot;
    eng::MixerSnapshot m_sfxSnapshot;
    std::shared_ptr<const ZVAudio::AudioSoundList> m_audioSoundList;

    std::vector<eng::Handle<AudioChannel>> m_channels;
    // The running fade of each channel, by channel number.
    std::vector<eng::RoutineHandle> m_fades;
    bool m_sfxEnabled = true;
    bool m_musicEnabled = true;
    bool m_splashSubscribed = false;
    // Muting for full-screen ads, subscribed once at Initialise.
    bool m_adEventsSubscribed = false;
};

} // namespace ZVAudio
