// Plays one clip of the audio area's sound list on the effects channel (forced, pitch 1): as a sound
// effect, or as a one-shot at volume 1. Nothing without the audio area or its list. Needs the facade.
#pragma once

#include "kit/ZVCore/Umbrella/Audio/AudioSoundList.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

namespace ZVCore {

inline void PlaySoundListClip(ZVAudio::AudioClipReference ZVAudio::AudioSoundList::*clip,
                              bool oneShot = false) {
    Umbrella::AudioAccess* audio = Umbrella::Audio();
    const ZVAudio::AudioSoundList* sounds = audio ? audio->AudioSoundList() : nullptr;
    if (!sounds) return;
    if (oneShot)
        audio->PlayOneShotSFX(&(sounds->*clip), 1.0f, Umbrella::AudioAccess::CHANNEL_SFX, 1.0f);
    else
        audio->PlaySFX(&(sounds->*clip), 0, true, false, nullptr, Umbrella::AudioAccess::CHANNEL_SFX, 1.0f);
}

} // namespace ZVCore
