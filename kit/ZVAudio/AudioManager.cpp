/*
 * Keeps one AudioChannel per mixer group, addressed by index, and forwards plays, stops and volume
 * fades to it. Muting works separately: the mixer moves between four snapshots, so channels go on
 * playing while silent. Initialise with a delegate has to come first; before it there are no
 * channels and UpdateChannels returns at once. After that the player's two switches, combined with
 * the remote ones, pick the snapshot whenever a switch is set, the splash completes, or an ad is
 * shown or fails to show.
 */
#include "kit/ZVAudio/AudioManager.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVAudio/AudioChannel.hpp"
#include "kit/ZVAudio/detail/ToggleInteraction.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Input/AdEvents.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace ZVAudio {
namespace {

using ZVCore::BucketAudio;
using ZVCore::Umbrella;

// The remote switches; a missing document or section counts as off.
struct RemoteAudio {
    bool music = false;
    bool sfx = false;
};

// Read afresh on each call rather than cached, so the enabled queries follow a changed document at
// once, while the mixer follows only at the next UpdateChannels.
RemoteAudio ReadRemoteAudio() {
    Umbrella::GameSettingsAccess* settings = Umbrella::GameSettings();
    if (!settings) return {};
    std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> document = settings->GetGameSettings();
    if (!document || !document->audioSettings) return {};
    return {document->audioSettings->enableMusic, document->audioSettings->enableSFX};
}

} // namespace

// The events hold this object's address, so each subscription still active must be removed before
// it dies. The flags tell which ones are.
AudioManager::~AudioManager() {
    if (m_adEventsSubscribed) {
        ZVCore::AdEvents::AdStartedShow.Unsubscribe(this, &AudioManager::OnAdStartedShow);
        ZVCore::AdEvents::AdShown.Unsubscribe(this, &AudioManager::OnAdShown);
        ZVCore::AdEvents::AdFailedShow.Unsubscribe(this, &AudioManager::OnAdFailedShow);
    }
    if (m_splashSubscribed)
        ZVCore::CoreEvents::OnSplashScreenCompleted.Unsubscribe(this, &AudioManager::OnSplashScreenCompleted);
}

// May be called again: the flags prevent double subscriptions, and a later delegate replaces the
// mixer, snapshots and sounds but not channels already built. A null delegate leaves only the
// subscriptions in place.
void AudioManager::Initialise(IDelegate* del) {
    if (!m_adEventsSubscribed) {
        ZVCore::AdEvents::AdStartedShow.Subscribe(this, &AudioManager::OnAdStartedShow);
        ZVCore::AdEvents::AdShown.Subscribe(this, &AudioManager::OnAdShown);
        ZVCore::AdEvents::AdFailedShow.Subscribe(this, &AudioManager::OnAdFailedShow);
        m_adEventsSubscribed = true;
    }
    if (!m_splashSubscribed) {
        ZVCore::CoreEvents::OnSplashScreenCompleted.Subscribe(this, &AudioManager::OnSplashScreenCompleted);
        m_splashSubscribed = true;
    }
    if (!del) return;

    m_hasDelegate = true;
    m_audioMixer = del->GetAudioMixer();
    m_allSnapshot = del->GetAllSnapshot();
    m_noneSnapshot = del->GetNoneSnapshot();
    m_musicSnapshot = del->GetMusicSnapshot();
    m_sfxSnapshot = del->GetSFXSnapshot();
    m_audioSoundList = del->GetAudioSoundList();

    // Built once and only with a running engine. A group's position in this list becomes its
    // channel number, so the mixer's group order must agree with the CHANNEL_ constants.
    if (m_audioMixer && m_channels.empty() && eng::Engine::Current() != nullptr) {
        std::vector<eng::MixerGroup> groups = m_audioMixer->GroupsMatching("");
        for (std::size_t i = 0; i < groups.size(); ++i) {
            eng::Object& object =
                eng::Object::Create(groups[i].Name() + " Channel (" + std::to_string(i) + ")");
            object.SetPersistent(true);
            AudioChannel& channel = object.AddComponent<AudioChannel>();
            channel.Init(groups[i]);
            m_channels.emplace_back(channel);
        }
        // Keeps both vectors the same length, so a channel number that passes InRange is also a
        // valid index into m_fades.
        m_fades.resize(m_channels.size());
    }

    // Both switches default to on for a player with nothing saved. The snapshot is not applied
    // here; that waits for the splash completion or another UpdateChannels call.
    if (Umbrella::CoreAccess* core = Umbrella::Core()) {
        m_musicEnabled = core->GetBool(BucketAudio::MUSIC_ENABLED, true);
        m_sfxEnabled = core->GetBool(BucketAudio::SFX_ENABLED, true);
    }
}

void AudioManager::Play(const AudioClipReference* clipRef, int channel, std::uint64_t delay, bool force,
                        bool looping, std::function<void()> callback, float pitch) {
    if (!clipRef || !clipRef->audioClip) return;
    if (!InRange(channel)) {
        PlayAtOrigin(*clipRef);
        return;
    }
    if (AudioChannel* target = GetChannel(channel))
        target->Play(*clipRef, delay, force, looping, std::move(callback), pitch);
}

void AudioManager::PlayOneShot(const AudioClipReference* clipRef, int channel, float volume, float pitch) {
    if (!clipRef) return;
    if (!InRange(channel)) {
        if (clipRef->audioClip) PlayAtOrigin(*clipRef);
        return;
    }
    if (AudioChannel* target = GetChannel(channel)) target->PlayOneShot(*clipRef, volume, pitch);
}

void AudioManager::Stop(int channel) {
    if (AudioChannel* target = GetChannel(channel)) target->Stop();
}

void AudioManager::SetLooping(int channel, bool looping) {
    if (AudioChannel* target = GetChannel(channel)) target->SetLooping(looping);
}

// InRange runs before the cast, so a negative number never becomes a huge index. The result can
// still be null in range, once the channel behind the handle is gone.
AudioChannel* AudioManager::GetChannel(int channel) const {
    return InRange(channel) ? m_channels[static_cast<std::size_t>(channel)].Get() : nullptr;
}

eng::AudioSource* AudioManager::GetAudioSourceForChannel(int channel) const {
    AudioChannel* target = GetChannel(channel);
    return target ? target->GetAudioSource() : nullptr;
}

void AudioManager::SetChannelVolumeInTime(int channel, float volume, float seconds) {
    eng::AudioSource* source = GetAudioSourceForChannel(channel);
    if (!source) return;
    // A non-null source proves the channel is in range, which makes this index valid. The old fade
    // is stopped before either branch; otherwise two fades would write the same volume in turn.
    eng::RoutineHandle& fade = m_fades[static_cast<std::size_t>(channel)];
    if (ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::ExistingInstance()) helper->Stop(fade);
    fade = {};
    if (seconds <= 0.0f) {
        source->SetVolume(volume);
        return;
    }
    ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance();
    if (!helper) {
        source->SetVolume(volume);
        return;
    }
    fade = helper->Run(FadeVolume(eng::Handle<eng::AudioSource>(source), volume, seconds));
}

// Holds a handle and looks the source up again after each wait, because it may be destroyed
// between frames; the fade then just ends.
eng::Routine AudioManager::FadeVolume(eng::Handle<eng::AudioSource> source, float volume, float seconds) {
    const eng::AudioSource* start = source.Get();
    if (!start) co_return;
    const float from = start->Volume();
    float timer = 0.0f;
    while (timer < seconds) {
        timer += eng::Time::DeltaTime();
        eng::AudioSource* target = source.Get();
        if (!target) co_return;
        // Linear from the starting volume: from 0.2 to 1.0 over 2 seconds, 0.5 seconds in gives
        // 0.2 + 0.25 x 0.8 = 0.4. The clamp stops a long last frame from overshooting.
        target->SetVolume(from + std::clamp(timer / seconds, 0.0f, 1.0f) * (volume - from));
        co_await eng::NextFrame();
    }
    if (eng::AudioSource* target = source.Get()) target->SetVolume(volume);
}

bool AudioManager::MusicEnabled() const {
    return m_musicEnabled && ReadRemoteAudio().music;
}

bool AudioManager::SFXEnabled() const {
    return m_sfxEnabled && ReadRemoteAudio().sfx;
}

// The field is set first, since UpdateChannels and SaveAudioSettings both read it.
void AudioManager::SetMusicEnabled(bool enabled) {
    m_musicEnabled = enabled;
    UpdateChannels();
    SaveAudioSettings();
    detail::SendToggledInteraction(MUSIC_CONTEXT, enabled);
}

void AudioManager::SetSFXEnabled(bool enabled) {
    m_sfxEnabled = enabled;
    UpdateChannels();
    SaveAudioSettings();
    detail::SendToggledInteraction(SFX_CONTEXT, enabled);
}

// A sound type is audible only if both its switches are on. With music on in both places but
// effects off remotely, the music snapshot is chosen.
void AudioManager::UpdateChannels() {
    if (!m_hasDelegate) return;
    const RemoteAudio remote = ReadRemoteAudio();
    const bool music = m_musicEnabled && remote.music;
    const bool sfx = m_sfxEnabled && remote.sfx;
    if (music && sfx)
        TransitionTo(m_allSnapshot);
    else if (music)
        TransitionTo(m_musicSnapshot);
    else if (sfx)
        TransitionTo(m_sfxSnapshot);
    else
        TransitionTo(m_noneSnapshot);
}

// Saves the player's own switches, not the combined result, so a remote switch-off never
// overwrites the player's choice.
void AudioManager::SaveAudioSettings() {
    Umbrella::CoreAccess* core = Umbrella::Core();
    if (!core) return;
    core->SetBool(BucketAudio::MUSIC_ENABLED, m_musicEnabled);
    core->SetBool(BucketAudio::SFX_ENABLED, m_sfxEnabled);
}

// Leaves the switches untouched, which lets a later UpdateChannels restore the right snapshot.
void AudioManager::MuteForAds() {
    if (m_hasDelegate) TransitionTo(m_noneSnapshot);
}

void AudioManager::OnAdStartedShow() {
    MuteForAds();
}

void AudioManager::OnAdShown(std::string_view /*location*/) {
    UpdateChannels();
}

void AudioManager::OnAdFailedShow() {
    UpdateChannels();
}

void AudioManager::OnSplashScreenCompleted(bool /*splashShown*/) {
    // Only the first completion picks the snapshot; later ones change nothing.
    ZVCore::CoreEvents::OnSplashScreenCompleted.Unsubscribe(this, &AudioManager::OnSplashScreenCompleted);
    // Keeps the destructor from unsubscribing a second time.
    m_splashSubscribed = false;
    UpdateChannels();
}

// An unset snapshot is skipped, leaving the mixer as it is. Zero makes the change immediate.
void AudioManager::TransitionTo(const eng::MixerSnapshot& snapshot) {
    if (snapshot) snapshot.TransitionTo(0.0);
}

void AudioManager::PlayAtOrigin(const AudioClipReference& clipRef) {
    eng::AudioSystem::PlayAt(clipRef.audioClip, glm::vec3(0.0f), clipRef.volume);
}

} // namespace ZVAudio
