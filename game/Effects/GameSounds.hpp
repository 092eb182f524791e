// Reading the app's sound list for the battle: picks an entry's clip, and logs (once per entry) an entry
// that holds no sound, which then plays as silence. Needs the facade's audio access.
#pragma once

#include "kit/ZVCore/Umbrella/Audio/AudioSoundList.hpp"

#include <string_view>

namespace GameSounds {

// The app's sound list, or null before the audio area exists.
[[nodiscard]] const ZVAudio::AudioSoundList* List();
// The entry when it holds a clip; null (logged) when it does not.
[[nodiscard]] const ZVAudio::AudioClipReference* Pick(const ZVAudio::AudioClipReference& entry,
                                                      std::string_view name);
// A uniformly chosen clip of a list entry; null (logged) when the list is empty or the clip unset.
[[nodiscard]] const ZVAudio::AudioClipReference* PickRandom(const ZVAudio::AudioSoundList::Sounds& entry,
                                                            std::string_view name);

// One-shot and channel playback of an entry; missing entries are silent.
void PlayOneShot(const ZVAudio::AudioClipReference* clip);
void PlaySFX(const ZVAudio::AudioClipReference* clip);
// A one-clip entry played on the effects channel (forced), as the screens and buttons play theirs.
void PlayEntry(ZVAudio::AudioClipReference ZVAudio::AudioSoundList::*entry, std::string_view name);

} // namespace GameSounds
