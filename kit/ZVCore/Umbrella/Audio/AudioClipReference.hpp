// The unit of sound: an engine audio clip (may be unset) and a volume factor. It sits in the core so
// that popups can name their sounds. Standard library only.
#pragma once

#include <memory>

namespace eng {
class AudioClip;
}

namespace ZVAudio {

// Least form: filled in with audio.
// The clip type arrives with the engine's audio.
struct AudioClipReference {
    std::shared_ptr<const eng::AudioClip> audioClip;
    float volume = 1.0f;
};

} // namespace ZVAudio
