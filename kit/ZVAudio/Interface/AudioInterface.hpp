// Scene component on the start-up object that supplies the audio manager's mixer, snapshots and sound
// list from its content-set fields. Needs eng_core and eng_audio.
#pragma once

#include "engine/audio/Mixer.hpp"
#include "engine/core/Component.hpp"
#include "kit/ZVAudio/AudioManager.hpp"
#include "kit/ZVCore/Umbrella/Audio/AudioSoundList.hpp"

#include <memory>

namespace ZVAudio::Interface {

class AudioInterface : public eng::Component, public AudioManager::IDelegate {
public:
    [[nodiscard]] std::shared_ptr<eng::Mixer> GetAudioMixer() override { return m_audioMixer; }
    [[nodiscard]] eng::MixerSnapshot GetAllSnapshot() override { return m_allSnapshot; }
    [[nodiscard]] eng::MixerSnapshot GetNoneSnapshot() override { return m_noneSnapshot; }
    [[nodiscard]] eng::MixerSnapshot GetMusicSnapshot() override { return m_musicSnapshot; }
    [[nodiscard]] eng::MixerSnapshot GetSFXSnapshot() override { return m_sfxSnapshot; }
    [[nodiscard]] std::shared_ptr<const AudioSoundList> GetAudioSoundList() override {
        return m_audioSoundList;
    }

    // Content-set.
    std::shared_ptr<eng::Mixer> m_audioMixer;
    // Music and effects audible.
    eng::MixerSnapshot m_allSnapshot;
    // Silence.
    eng::MixerSnapshot m_noneSnapshot;
    // Music only.
    eng::MixerSnapshot m_musicSnapshot;
    // Effects only.
    eng::MixerSnapshot m_sfxSnapshot;
    std::shared_ptr<const AudioSoundList> m_audioSoundList = std::make_shared<AudioSoundList>();
};

} // namespace ZVAudio::Interface
