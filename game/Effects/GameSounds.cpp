/*
 * Looks up entries in the sound list and plays them, treating a missing sound as silence plus a
 * warning. The pick functions return null for an entry without a clip, and the play functions
 * ignore null, so a pick can be passed straight on. The pointers refer into the entry passed in
 * and are valid only as long as it is.
 */
#include "game/Effects/GameSounds.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/Random.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/SoundListClip.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

#include <set>
#include <string>

namespace GameSounds {
namespace {

void ReportMissing(std::string_view name) {
    // The transparent comparison lets a string_view be looked up without building a string; each
    // name is logged once until the hook clears the set.
    static std::set<std::string, std::less<>> s_reported;
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("GameSounds", [] { s_reported.clear(); });
    if (s_reported.contains(name)) return;
    s_reported.emplace(name);
    eng::Log(eng::LogLevel::Warning, "Sound", "the sound entry " + std::string(name) + " holds no sound");
}

} // namespace

const ZVAudio::AudioSoundList* List() {
    ZVCore::Umbrella::AudioAccess* audio = ZVCore::Umbrella::Audio();
    return audio ? audio->AudioSoundList() : nullptr;
}

const ZVAudio::AudioClipReference* Pick(const ZVAudio::AudioClipReference& entry, std::string_view name) {
    if (entry.audioClip) return &entry;
    ReportMissing(name);
    return nullptr;
}

const ZVAudio::AudioClipReference* PickRandom(const ZVAudio::AudioSoundList::Sounds& entry,
                                              std::string_view name) {
    if (entry.empty()) {
        ReportMissing(name);
        return nullptr;
    }
    // One draw only: if the chosen element has no clip, the result is null even when others have
    // one.
    return Pick(entry[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(entry.size())))], name);
}

void PlayOneShot(const ZVAudio::AudioClipReference* clip) {
    if (clip) ZVCore::Zorvel::PlayOneShotSFX(clip);
}

void PlaySFX(const ZVAudio::AudioClipReference* clip) {
    if (clip) ZVCore::Zorvel::PlaySFX(clip);
}

void PlayEntry(ZVAudio::AudioClipReference ZVAudio::AudioSoundList::*entry, std::string_view name) {
    const ZVAudio::AudioSoundList* sounds = List();
    // Pick serves only as a check here; playback receives the member pointer, not the clip found.
    if (sounds && Pick(sounds->*entry, name)) ZVCore::PlaySoundListClip(entry);
}

} // namespace GameSounds
