/*
 * Builds a complete audio setup in code, with no asset files: a mixer with three groups and four
 * snapshots, and synthesised sounds. ApplyDefaultAudioContent writes it into an AudioInterface, so
 * it must run before the audio manager's Initialise reads those fields.
 */
#include "kit/ZVAudio/Interface/DefaultAudioContent.hpp"

#include "engine/audio/ClipSynth.hpp"

#include <string>
#include <utility>

namespace ZVAudio::Interface {
namespace {

AudioClipReference Tone(std::string name, float frequency, double seconds, float volume = 1.0f) {
    eng::ToneSpec spec;
    spec.frequency = frequency;
    spec.seconds = seconds;
    return {eng::GenerateTone(std::move(name), spec), volume};
}

AudioClipReference Sweep(std::string name, float from, float to, double seconds, float volume) {
    eng::SweepSpec spec;
    spec.fromFrequency = from;
    spec.toFrequency = to;
    spec.seconds = seconds;
    spec.amplitude = 0.3f;
    spec.waveform = eng::Waveform::Triangle;
    return {eng::GenerateSweep(std::move(name), spec), volume};
}

} // namespace

// Groups are added as master, music, effects, the order the manager's delegate is required to
// supply. Music and effects are children of master.
std::shared_ptr<eng::Mixer> MakeDefaultMixer() {
    std::shared_ptr<eng::Mixer> mixer = eng::Mixer::Create(std::string(DEFAULT_MIXER_NAME));
    const eng::MixerGroup master = mixer->AddGroup(std::string(MASTER_GROUP));
    mixer->AddGroup(std::string(MUSIC_GROUP), master);
    mixer->AddGroup(std::string(SFX_GROUP), master);
    const std::string music(MUSIC_GROUP);
    const std::string sfx(SFX_GROUP);
    // Each snapshot sets both groups, so no level carries over from the previous one.
    mixer->AddSnapshot("All", {{music, 1.0f}, {sfx, 1.0f}});
    mixer->AddSnapshot("None", {{music, 0.0f}, {sfx, 0.0f}});
    mixer->AddSnapshot("Music", {{music, 1.0f}, {sfx, 0.0f}});
    mixer->AddSnapshot("SFX", {{music, 0.0f}, {sfx, 1.0f}});
    return mixer;
}

// Copies the given list, which is const and may be shared, then replaces five entries; the others
// keep the caller's values. A null list starts from defaults.
void ApplyDefaultAudioContent(AudioInterface& audio, std::shared_ptr<const AudioSoundList> sounds) {
    audio.m_audioMixer = MakeDefaultMixer();
    // These names must match the ones MakeDefaultMixer adds.
    audio.m_allSnapshot = audio.m_audioMixer->FindSnapshot("All");
    audio.m_noneSnapshot = audio.m_audioMixer->FindSnapshot("None");
    audio.m_musicSnapshot = audio.m_audioMixer->FindSnapshot("Music");
    audio.m_sfxSnapshot = audio.m_audioMixer->FindSnapshot("SFX");

    auto list = sounds ? std::make_shared<AudioSoundList>(*sounds) : std::make_shared<AudioSoundList>();
    list->ButtonPositive = Tone("ButtonPositive", 880.0f, 0.08);
    list->ButtonNegative = Tone("ButtonNegative", 330.0f, 0.1);
    list->AutoButton = Tone("AutoButton", 1320.0f, 0.03, 0.6f);
    // The main theme rises an octave (220 to 440) and the menu theme falls one (330 to 165), so
    // they are easy to tell apart.
    list->MusicMain = Sweep("MusicMain", 220.0f, 440.0f, 4.0, 0.5f);
    list->MusicMenu = Sweep("MusicMenu", 330.0f, 165.0f, 4.0, 0.5f);
    audio.m_audioSoundList = std::move(list);
}

} // namespace ZVAudio::Interface
