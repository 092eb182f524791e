// The named sounds of the app, filled in the editor. It sits in the core so that popups can play theirs.
// Standard library only.
#pragma once

#include "kit/ZVCore/Umbrella/Audio/AudioClipReference.hpp"

namespace ZVAudio {

// Least form: filled in with audio.
// The game's and the gameplay kit's sounds join it later.
struct AudioSoundList {
    AudioClipReference ButtonPositive;
    // Closing popups and declining.
    AudioClipReference ButtonNegative;
    AudioClipReference AutoButton;
    AudioClipReference MusicMain;
    AudioClipReference MusicMenu;
};

} // namespace ZVAudio
