// The facade's audio area: forwards to the audio manager.
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"

#include "kit/ZVAudio/AudioManager.hpp"

#include <utility>

namespace ZVCore {
namespace {

// Holds no audio state of its own. Without a manager, commands do nothing, pointer queries return
// null and the enabled queries return false, so callers need no check for a missing manager.
class AudioAccessImpl final : public Umbrella::AudioAccess {
public:
    explicit AudioAccessImpl(ZVAudio::AudioManager* audioManager) : m_audioManager(audioManager) {}

    // Same forwarding as PlayMusic: only the channel the caller passes tells effects from music.
    // The manager takes the channel second, not second to last, so the arguments are reordered
    // here. Without a manager, finished is dropped and not called.
    void PlaySFX(const ZVAudio::AudioClipReference* clip, std::uint64_t delay, bool force, bool loop,
                 std::function<void()> finished, int channel, float pitch) override {
        if (m_audioManager)
            m_audioManager->Play(clip, channel, delay, force, loop, std::move(finished), pitch);
    }
    void PlayMusic(const ZVAudio::AudioClipReference* clip, std::uint64_t delay, bool force, bool loop,
                   std::function<void()> finished, int channel, float pitch) override {
        if (m_audioManager)
            m_audioManager->Play(clip, channel, delay, force, loop, std::move(finished), pitch);
    }
    void PlayOneShotSFX(const ZVAudio::AudioClipReference* clip, float volume, int channel,
                        float pitch) override {
        if (m_audioManager) m_audioManager->PlayOneShot(clip, channel, volume, pitch);
    }
    // Goes through the timed setter with zero seconds, because that path also stops a fade still
    // running on the channel, which would otherwise overwrite this volume on its next step.
    void SetChannelVolume(int channel, float volume) override {
        if (m_audioManager) m_audioManager->SetChannelVolumeInTime(channel, volume, 0.0f);
    }
    void SetChannelVolumeInTime(int channel, float volume, float seconds) override {
        if (m_audioManager) m_audioManager->SetChannelVolumeInTime(channel, volume, seconds);
    }
    void Stop(int channel) override {
        if (m_audioManager) m_audioManager->Stop(channel);
    }
    ZVAudio::AudioChannel* GetChannel(int channel) override {
        return m_audioManager ? m_audioManager->GetChannel(channel) : nullptr;
    }
    const ZVAudio::AudioSoundList* AudioSoundList() override {
        return m_audioManager ? m_audioManager->AudioSoundList() : nullptr;
    }
    bool SFXEnabled() override { return m_audioManager && m_audioManager->SFXEnabled(); }
    void SetSFXEnabled(bool enabled) override {
        if (m_audioManager) m_audioManager->SetSFXEnabled(enabled);
    }
    bool MusicEnabled() override { return m_audioManager && m_audioManager->MusicEnabled(); }
    void SetMusicEnabled(bool enabled) override {
        if (m_audioManager) m_audioManager->SetMusicEnabled(enabled);
    }

private:
    // Not owned: the manager must outlive this object, since nothing here resets the pointer.
    ZVAudio::AudioManager* m_audioManager;
};

} // namespace

// The first call wins. A later call returns early and leaves the first manager in place, even if
// that one was null.
void Umbrella::InitialiseAudioUmbrella(ZVAudio::AudioManager* audioManager) {
    Umbrella& umbrella = Instance();
    if (umbrella.m_audioAccess) return;
    umbrella.m_audioAccess = std::make_unique<AudioAccessImpl>(audioManager);
}

} // namespace ZVCore
