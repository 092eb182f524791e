// The app's default audio content: a mixer whose first groups are master, music and effects, its four
// snapshots, and generated placeholder sounds for the kit's entries of the sound list. Content code
// calls it on the audio interface. Needs eng_audio.
#pragma once

#include "kit/ZVAudio/Interface/AudioInterface.hpp"

#include <memory>
#include <string_view>

namespace ZVAudio::Interface {

inline constexpr std::string_view DEFAULT_MIXER_NAME = "AppMixer";
inline constexpr std::string_view MASTER_GROUP = "Master";
inline constexpr std::string_view MUSIC_GROUP = "Music";
inline constexpr std::string_view SFX_GROUP = "SFX";

// Master, then Music and SFX under it; snapshots "All", "None", "Music" and "SFX".
[[nodiscard]] std::shared_ptr<eng::Mixer> MakeDefaultMixer();

// Fills the mixer and snapshot fields from MakeDefaultMixer, and gives the kit's sounds placeholder
// clips. `sounds` (may be null: an empty list) is copied, keeping whatever the game set in it.
void ApplyDefaultAudioContent(AudioInterface& audio, std::shared_ptr<const AudioSoundList> sounds = nullptr);

} // namespace ZVAudio::Interface
