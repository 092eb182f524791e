/*
 * Checks how AudioManager turns play requests, saved switches and remote settings into channel
 * state, mixer snapshots and play log entries. Start builds a default interface object and hands
 * it to m_audio; two tests build their own manager instead, to vary the settings or to leave the
 * delegate out. Time moves in fixed steps through Frames and RunFor, so each test decides when a
 * clip ends or a fade advances. Results are read from a channel's AudioSource, from the mixer's
 * current snapshot, or from the engine's play log, which is cleared before a new count begins.
 */
#include "kit/ZVAudio/AudioManager.hpp"

#include "kit/ZVAudio/AudioAutoButton.hpp"
#include "kit/ZVAudio/AudioChannel.hpp"
#include "kit/ZVAudio/Interface/AudioInterface.hpp"
#include "kit/ZVAudio/Interface/DefaultAudioContent.hpp"
#include "tests/kit/ZVAudio/KitServiceTest.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/audio/ClipSynth.hpp"
#include "engine/core/Object.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"

#include <string>
#include <vector>

namespace ZVAudio {
namespace {

using ZVCore::BucketAudio;

// The tone's length matters to the callback tests, which time their steps against it; the volume
// goes into the reference, not into the generated samples.
AudioClipReference Clip(const char* name, double seconds, float volume = 1.0f) {
    eng::ToneSpec spec;
    spec.seconds = seconds;
    return {eng::GenerateTone(name, spec), volume};
}

class AudioManagerTest : public ZVCore::test::KitServiceTest {
protected:
    // The manager over the app's default mixer and sounds.
    void Start() {
        // The component belongs to an engine object, so m_interface is a plain pointer that the
        // fixture does not free.
        m_interface = &eng::Object::Create("AudioInterface").AddComponent<Interface::AudioInterface>();
        // The content goes in before Initialise, so the manager finds the mixer and its groups
        // when it builds its channels.
        Interface::ApplyDefaultAudioContent(*m_interface);
        m_audio.Initialise(m_interface);
    }
    // Needs Start first: m_interface is null until then.
    std::string CurrentSnapshot() const { return m_interface->m_audioMixer->CurrentSnapshot().Name(); }

    Interface::AudioInterface* m_interface = nullptr;
    AudioManager m_audio;
};

TEST_F(AudioManagerTest, EachMixerGroupGetsAPersistentChannelRoutedToIt) {
    Start();
    ASSERT_EQ(m_audio.ChannelCount(), 3);
    const char* names[] = {"Master Channel (0)", "Music Channel (1)", "SFX Channel (2)"};
    for (int i = 0; i < 3; ++i) {
        AudioChannel* channel = m_audio.GetChannel(i);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->Owner().Name(), names[i]);
        EXPECT_TRUE(channel->Owner().IsPersistent());
        EXPECT_EQ(m_audio.GetAudioSourceForChannel(i)->OutputGroup(), channel->GetAudioMixerGroup());
        EXPECT_EQ(channel->GetAudioMixerGroup().Index(), i);
    }
    // Valid indices here are 0 to 2, so 3 is the first one past the end. CHANNEL_ONESHOT is a
    // marker value and has no channel object behind it either.
    EXPECT_EQ(m_audio.GetChannel(3), nullptr);
    EXPECT_EQ(m_audio.GetChannel(AudioManager::CHANNEL_ONESHOT), nullptr);
}

TEST_F(AudioManagerTest, TheSplashPicksTheSnapshotFromThePlayersAndTheRemoteSwitches) {
    // Each row gives the player's two switches, the state of the remote audio section, and the
    // snapshot expected from them. A sound type is on only if both sides allow it: in "music off
    // remotely" music is true and false, effects are true and true, which leaves "SFX".
    const struct {
        const char* name;
        bool userMusic, userSfx;
        bool remotePresent, remoteMusic, remoteSfx;
        const char* snapshot;
    } cases[] = {
        {"all on", true, true, true, true, true, "All"},
        {"music only by the player", true, false, true, true, true, "Music"},
        {"effects only by the player", false, true, true, true, true, "SFX"},
        {"both off by the player", false, false, true, true, true, "None"},
        {"music off remotely", true, true, true, false, true, "SFX"},
        {"no remote audio section", true, true, false, true, true, "None"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Static state is reset for each row, so the core umbrella and the remote settings have to
        // be registered again before the new manager is initialised.
        eng::ResetAllStatics();
        ZVCore::Umbrella::InitialiseCoreUmbrella(&m_saveData, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
        // m_saveData is shared by all rows, so both switches are written each time; otherwise a
        // row would inherit the values of the one before.
        m_saveData.SetBool(BucketAudio::MUSIC_ENABLED, {}, c.userMusic);
        m_saveData.SetBool(BucketAudio::SFX_ENABLED, {}, c.userSfx);
        UseRemoteAudio(c.remoteMusic, c.remoteSfx, c.remotePresent);
        AudioManager audio;
        Interface::AudioInterface& delegate =
            eng::Object::Create("AudioInterface").AddComponent<Interface::AudioInterface>();
        Interface::ApplyDefaultAudioContent(delegate);
        audio.Initialise(&delegate);
        EXPECT_FALSE(delegate.m_audioMixer->CurrentSnapshot()) << "nothing is chosen before the splash ends";

        ZVCore::CoreEvents::SendOnSplashScreenCompleted(true);
        EXPECT_EQ(delegate.m_audioMixer->CurrentSnapshot().Name(), c.snapshot);
        // A missing remote section counts as off for both types, whatever the row's remoteMusic
        // and remoteSfx say, because UseRemoteAudio has nowhere to store them.
        EXPECT_EQ(audio.MusicEnabled(), c.userMusic && c.remotePresent && c.remoteMusic);
        EXPECT_EQ(audio.SFXEnabled(), c.userSfx && c.remotePresent && c.remoteSfx);
    }
}

TEST_F(AudioManagerTest, AdsSilenceEverythingUntilTheyEnd) {
    UseRemoteAudio(true, true);
    Start();
    // Both switches are on, so this selects "All", the state the ad calls must leave and come back
    // to.
    ZVCore::CoreEvents::SendOnSplashScreenCompleted(true);
    m_audio.OnAdStartedShow();
    EXPECT_EQ(CurrentSnapshot(), "None");
    m_audio.OnAdShown("before_results");
    EXPECT_EQ(CurrentSnapshot(), "All");
    // A show that fails has to lift the silence just as a completed one does, or the game would
    // stay mute.
    m_audio.OnAdStartedShow();
    m_audio.OnAdFailedShow();
    EXPECT_EQ(CurrentSnapshot(), "All");
}

TEST_F(AudioManagerTest, TheSwitchesAreSavedAndReadBackByTheNextManager) {
    UseRemoteAudio(true, true);
    Start();
    m_audio.SetMusicEnabled(false);
    EXPECT_EQ(CurrentSnapshot(), "SFX") << "setting a switch updates the channels at once";
    // Each fallback is the opposite of the expected value, so a key that was never saved fails the
    // check. The effects switch must therefore be stored as well, though only music was set.
    EXPECT_FALSE(m_saveData.GetBool(BucketAudio::MUSIC_ENABLED, {}, true));
    EXPECT_TRUE(m_saveData.GetBool(BucketAudio::SFX_ENABLED, {}, false));

    // A second manager over the same save data stands for the next launch. Remote settings allow
    // both types, so a false here can only come from the saved switch.
    AudioManager next;
    next.Initialise(m_interface);
    EXPECT_FALSE(next.MusicEnabled());
    EXPECT_TRUE(next.SFXEnabled());
}

TEST_F(AudioManagerTest, EachPlayCallsBackOnceAlsoWhenCutShort) {
    Start();
    const AudioClipReference first = Clip("first", 0.5);
    const AudioClipReference second = Clip("second", 0.5);
    std::vector<std::string> calls;
    // The inner lambda copies the name pointer, since record's parameter is gone by the time the
    // callback runs, but refers to calls, which must outlive the plays.
    auto record = [&calls](const char* name) { return [&calls, name] { calls.emplace_back(name); }; };

    // The first flag forces the play over a busy channel, the second loops it, and the last number
    // is the pitch.
    m_audio.Play(&first, AudioManager::CHANNEL_SFX, 0, true, false, record("first"), 1.0f);
    RunFor(0.2);
    m_audio.Play(&second, AudioManager::CHANNEL_SFX, 0, false, false, record("unforced"), 1.0f);
    EXPECT_EQ(m_audio.GetAudioSourceForChannel(AudioManager::CHANNEL_SFX)->Clip(), first.audioClip)
        << "an unforced play over a playing channel changes nothing";

    EXPECT_TRUE(calls.empty());

    m_audio.Play(&second, AudioManager::CHANNEL_SFX, 0, true, false, record("second"), 1.0f);
    EXPECT_EQ(m_audio.GetAudioSourceForChannel(AudioManager::CHANNEL_SFX)->Clip(), second.audioClip);
    EXPECT_EQ(calls, std::vector<std::string>{"first"}) << "the play forced over hears its end at once";
    // The forced play began at 0.2 s, so this reaches 0.6 s: past 0.5 s, where the first clip
    // would have ended, but before 0.7 s, where the second one does.
    RunFor(0.4);
    EXPECT_EQ(calls, std::vector<std::string>{"first"}) << "the first play's clip length reports nothing";
    // Now at 0.8 s, beyond the second clip's end at 0.7 s.
    RunFor(0.2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

    // Stopped before its end, a play hears it once, at the stop.
    m_audio.Play(&first, AudioManager::CHANNEL_SFX, 0, true, false, record("stopped"), 1.0f);
    RunFor(0.1);
    m_audio.Stop(AudioManager::CHANNEL_SFX);
    EXPECT_EQ(calls.back(), "stopped");
    // One second outlasts the 0.4 s that were left of the stopped clip, so a leftover end timer
    // would show up as an extra call. The second Stop meets an idle channel and must add none
    // either.
    RunFor(1.0);
    m_audio.Stop(AudioManager::CHANNEL_SFX);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "stopped"}));
}

TEST_F(AudioManagerTest, ACallbackOfAPlayCutShortMayChainOnItsChannel) {
    Start();
    const AudioClipReference clip = Clip("a", 0.5);
    const AudioClipReference next = Clip("b", 0.5);
    std::vector<std::string> calls;
    m_audio.Play(
        &clip, AudioManager::CHANNEL_MUSIC, 0, true, false,
        [&] {
            calls.emplace_back("first");
            // The channel is busy with the forced play: an unforced chain changes nothing.
            m_audio.Play(
                &next, AudioManager::CHANNEL_MUSIC, 0, false, false, [&] { calls.emplace_back("refused"); },
                1.0f);
        },
        1.0f);
    // Cutting the first play off runs its callback from inside this call. By then the channel has
    // to count as taken by the new play, or the nested unforced request would get in and replace
    // it.
    m_audio.Play(
        &clip, AudioManager::CHANNEL_MUSIC, 0, true, false, [&] { calls.emplace_back("forced"); }, 1.0f);
    // Long enough for the 0.5 s forced clip to end; "refused" must not appear, neither at once nor
    // later.
    RunFor(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "forced"}));
}

TEST_F(AudioManagerTest, ACallbackMayStartTheNextPlayOnItsChannel) {
    Start();
    const AudioClipReference clip = Clip("loop", 0.25);
    int plays = 0;
    // The function refers to itself by reference, so it has to be a named variable that lives
    // until RunFor returns.
    std::function<void()> again = [&] {
        // Counts finished plays: the ends at about 0.25 s and 0.5 s start another one, and the end
        // at about 0.75 s makes the count 3 and stops the chain.
        if (++plays < 3) m_audio.Play(&clip, AudioManager::CHANNEL_MUSIC, 0, true, false, again, 1.0f);
    };
    m_audio.Play(&clip, AudioManager::CHANNEL_MUSIC, 0, true, false, again, 1.0f);
    RunFor(1.5);
    EXPECT_EQ(plays, 3);
}

TEST_F(AudioManagerTest, PlaysUseTheReferenceAndChannelVolumes) {
    Start();
    m_audio.GetChannel(AudioManager::CHANNEL_SFX)->SetVolume(0.5f);
    const AudioClipReference clip = Clip("click", 0.1, 0.8f);
    m_audio.Play(&clip, AudioManager::CHANNEL_SFX, 0, true, true, nullptr, 1.5f);
    const eng::AudioSource* source = m_audio.GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    // The reference's 0.8 times the channel's 0.5 gives 0.4.
    EXPECT_FLOAT_EQ(source->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(source->Pitch(), 1.5f);
    EXPECT_TRUE(source->Loop());

    // Outside the channel list a clip plays once at the origin, unrouted.
    eng::AudioSystem::ClearPlayLog();
    // Index 7 has no channel, so neither the loop flag nor the SFX channel's volume applies.
    m_audio.Play(&clip, 7, 0, true, true, nullptr, 2.0f);
    m_audio.PlayOneShot(&clip, AudioManager::CHANNEL_ONESHOT, 1.0f, 1.0f);
    const std::vector<eng::AudioPlayRecord> log = eng::AudioSystem::PlayLog();
    ASSERT_EQ(log.size(), 2u);
    for (const eng::AudioPlayRecord& record : log) {
        EXPECT_EQ(record.kind, eng::AudioPlayKind::AtPoint);
        EXPECT_TRUE(record.group.empty());
        // The reference's 0.8 alone; with the channel's 0.5 it would be 0.4.
        EXPECT_FLOAT_EQ(record.volume, 0.8f);
    }

    // Missing sounds and channels do nothing.
    const AudioClipReference unset;
    // A null reference on a real channel and an unset one on index 9 are both dropped: the
    // fallback to the origin needs a clip.
    m_audio.Play(nullptr, AudioManager::CHANNEL_SFX, 0, true, false, nullptr, 1.0f);
    m_audio.Play(&unset, 9, 0, true, false, nullptr, 1.0f);
    m_audio.PlayOneShot(&unset, AudioManager::CHANNEL_SFX, 1.0f, 1.0f);
    m_audio.Stop(-5);
    m_audio.Stop(42);
    m_audio.SetChannelVolumeInTime(42, 0.0f, 1.0f);
    // The log was not cleared since the two plays above, so 2 means that nothing was added.
    EXPECT_EQ(eng::AudioSystem::PlayLog().size(), 2u);
}

TEST_F(AudioManagerTest, AVolumeFadeEndsOnItsTargetAndALaterSetReplacesIt) {
    Start();
    eng::AudioSource* music = m_audio.GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC);
    Frames(1);
    m_audio.SetChannelVolumeInTime(AudioManager::CHANNEL_MUSIC, 0.0f, 0.5f);
    // Half of the 0.5 s fade from 1 to 0, so the volume must lie strictly between the two.
    RunFor(0.25);
    EXPECT_GT(music->Volume(), 0.0f);
    EXPECT_LT(music->Volume(), 1.0f);
    RunFor(0.4);
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);

    m_audio.SetChannelVolumeInTime(AudioManager::CHANNEL_MUSIC, 1.0f, 1.0f);
    RunFor(0.2);
    // Comes 0.2 s into a 1 s fade towards 1.0. The next second covers the 0.8 s that fade had
    // left, so it would end on 1.0 if it were still running.
    m_audio.SetChannelVolumeInTime(AudioManager::CHANNEL_MUSIC, 0.3f, 0.0f);
    RunFor(1.0);
    EXPECT_FLOAT_EQ(music->Volume(), 0.3f) << "the replaced fade no longer writes";
}

TEST_F(AudioManagerTest, WithoutADelegateThereAreNoChannelsAndNoSnapshotChanges) {
    AudioManager audio;
    audio.Initialise(nullptr);
    EXPECT_EQ(audio.ChannelCount(), 0);
    EXPECT_EQ(audio.AudioSoundList(), nullptr);
    const AudioClipReference clip = Clip("click", 0.1);
    eng::AudioSystem::ClearPlayLog();
    audio.Play(&clip, AudioManager::CHANNEL_SFX, 0, true, false, nullptr, 1.0f);
    EXPECT_EQ(eng::AudioSystem::PlayLog().size(), 1u)
        << "every channel is out of range: played at the origin";
    // These two calls have no mixer to act on; the test only needs them to return.
    ZVCore::CoreEvents::SendOnSplashScreenCompleted(true);
    audio.MuteForAds();
}

TEST_F(AudioManagerTest, TheAutoButtonClicksForUIControlsWhileEffectsAreOn) {
    const struct {
        const char* name;
        const char* tag;
        bool remoteSfx;
        std::size_t clicks;
    } cases[] = {
        {"a plain button", "Untagged", true, 1},
        {"a tagged button", "DontTriggerAutoButtonSound", true, 0},
        {"effects off remotely", "Untagged", false, 0},
    };
    // The returned document is the same object the settings delegate hands out, so the loop can
    // flip the effects switch without registering anything again.
    std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> remote = UseRemoteAudio(true, true);
    Start();
    // The auto button component is given no manager directly, so m_audio is registered in the
    // umbrella before the component is created.
    ZVCore::Umbrella::InitialiseAudioUmbrella(&m_audio);
    eng::Object::Create("AutoButton").AddComponent<AudioAutoButton>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        remote->audioSettings->enableSFX = c.remoteSfx;
        eng::Object& button = MakeButton(c.tag);
        eng::AudioSystem::ClearPlayLog();
        PressMiddle();
        std::vector<eng::AudioPlayRecord> log = eng::AudioSystem::PlayLog();
        ASSERT_EQ(log.size(), c.clicks);
        for (const eng::AudioPlayRecord& record : log) {
            EXPECT_EQ(record.kind, eng::AudioPlayKind::OneShot);
            EXPECT_EQ(record.clip, "AutoButton");
            EXPECT_EQ(record.group, "SFX");
        }
        // Destroying the parent canvas takes the button with it, so the next row's press at the
        // same spot meets only its own button.
        eng::Destroy(button.Parent());
        Frames(1);
    }
}

} // namespace
} // namespace ZVAudio
