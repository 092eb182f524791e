#include "kit/ZVAudio/AudioManager.hpp"

namespace ZVAudio {

void AudioManager::Initialise(IDelegate* del) {
    if (del) m_audioSoundList = del->GetAudioSoundList();
}

} // namespace ZVAudio
