// Scene component that supplies the audio manager's sound list (and later its mixer and snapshots).
// Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "kit/ZVAudio/AudioManager.hpp"
#include "kit/ZVCore/Umbrella/Audio/AudioSoundList.hpp"

#include <memory>

namespace ZVAudio::Interface {

// Least form: filled in with audio.
class AudioInterface : public eng::Component, public AudioManager::IDelegate {
public:
    [[nodiscard]] std::shared_ptr<const AudioSoundList> GetAudioSoundList() override {
        return m_audioSoundList;
    }

    // Editor-set.
    std::shared_ptr<const AudioSoundList> m_audioSoundList = std::make_shared<AudioSoundList>();
};

} // namespace ZVAudio::Interface
