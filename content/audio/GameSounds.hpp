// The game's sound list: a generated placeholder clip of its own for every entry the game and the
// gameplay kit name (the kit's own entries come from the kit's default audio content). Needs eng_audio.
#pragma once

#include "kit/ZVCore/Umbrella/Audio/AudioSoundList.hpp"

#include <memory>

namespace content {

[[nodiscard]] std::shared_ptr<const ZVAudio::AudioSoundList> GameSoundList();

} // namespace content
