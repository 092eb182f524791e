// The unit of sound: an engine audio clip (may be unset) and a volume factor. It sits in the core so
// that popups can name their sounds. Standard library only.
#pragma once

#include <memory>

namespace eng {
class AudioClip;
}

namespace ZVAudio {

struct AudioClipReference {
    std::shared_ptr<const eng::AudioClip> audioClip;
    // Multiplies the playback volume.
    float volume = 1.0f;
};

} // namespace ZVAudio
