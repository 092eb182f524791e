/*
 * Checks how mixer groups and snapshots turn into the gain at which a voice is heard. Snapshots
 * move group volumes towards named targets as engine frames pass, a group's effective volume
 * multiplies its own with its parent's, and the last test follows that product into the feed that
 * an output reads. Group and snapshot values are light handles into one shared mixer, so a change
 * made through one handle shows in later reads through others.
 */
#include "engine/audio/Mixer.hpp"

#include "AudioTestSupport.hpp"

#include "engine/audio/detail/VoiceMix.hpp"
#include "engine/core/Log.hpp"

namespace eng {
namespace {

using test::AUDIO_DT;
using test::AudioTest;
using test::FlatClip;

// Gives each test a fresh mixer with two groups under one parent and three snapshots, with volumes
// starting at 1.
class MixerTest : public AudioTest {
protected:
    void SetUp() override {
        m_mixer = Mixer::Create("Main");
        m_master = m_mixer->AddGroup("Master");
        m_music = m_mixer->AddGroup("Music", m_master);
        m_effects = m_mixer->AddGroup("SFX", m_master);
        // Snapshots refer to groups by name and warn about names they do not find, so the groups
        // have to be added first.
        m_all = m_mixer->AddSnapshot("All", {{"Music", 1.0f}, {"SFX", 1.0f}});
        m_none = m_mixer->AddSnapshot("None", {{"Music", 0.0f}, {"SFX", 0.0f}});
        m_musicOnly = m_mixer->AddSnapshot("MusicOnly", {{"Music", 1.0f}, {"SFX", 0.0f}});
    }

    std::shared_ptr<Mixer> m_mixer;
    MixerGroup m_master, m_music, m_effects;
    MixerSnapshot m_all, m_none, m_musicOnly;
};

TEST_F(MixerTest, GroupsKeepTheirOrderAndPaths) {
    const auto groups = m_mixer->GroupsMatching("");
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], m_master);
    EXPECT_EQ(groups[1], m_music);
    EXPECT_EQ(groups[2], m_effects);
    EXPECT_EQ(m_effects.Path(), "Master/SFX");
    EXPECT_EQ(m_effects.Parent(), m_master);
    // Any part of the path can match: this text reaches across the parent's name, and the next
    // search leaves the parent out.
    EXPECT_EQ(m_mixer->GroupsMatching("Master/Mu"), std::vector<MixerGroup>{m_music});
    EXPECT_EQ(m_mixer->GroupsMatching("SFX"), std::vector<MixerGroup>{m_effects});
    EXPECT_FALSE(m_mixer->FindGroup("Voice"));
    EXPECT_EQ(m_mixer->FindSnapshot("None"), m_none);
}

TEST_F(MixerTest, SnapshotTransitionReachesItsTargetOverTime) {
    m_none.TransitionTo(1.0);
    EXPECT_EQ(m_mixer->CurrentSnapshot(), m_none);
    EXPECT_FLOAT_EQ(m_music.Volume(), 1.0f) << "starts where it is";
    // Four frames are 0.5 s, half of the 1 s fade from 1 to 0.
    m_engine.RunFrames(4, AUDIO_DT);
    EXPECT_FLOAT_EQ(m_music.Volume(), 0.5f);
    EXPECT_TRUE(m_mixer->InTransition());

    // Turning back mid-way starts from the current volumes.
    m_musicOnly.TransitionTo(0.5);
    // Both groups stood at 0.5. Halfway through the new 0.5 s fade, Music is midway between 0.5
    // and 1, and SFX midway between 0.5 and 0.
    m_engine.RunFrames(2, AUDIO_DT);
    EXPECT_FLOAT_EQ(m_music.Volume(), 0.75f);
    EXPECT_FLOAT_EQ(m_effects.Volume(), 0.25f);
    m_engine.RunFrames(2, AUDIO_DT);
    EXPECT_FLOAT_EQ(m_music.Volume(), 1.0f);
    EXPECT_FLOAT_EQ(m_effects.Volume(), 0.0f);
    EXPECT_FALSE(m_mixer->InTransition());
    m_engine.RunFrames(4, AUDIO_DT);
    EXPECT_FLOAT_EQ(m_effects.Volume(), 0.0f) << "holds the target";

    m_all.TransitionTo(0.0);
    EXPECT_FLOAT_EQ(m_effects.Volume(), 1.0f) << "a zero-length transition is immediate";
}

TEST_F(MixerTest, TransitionsRunOnUnscaledTime) {
    Time::SetTimeScale(0.0f);
    m_none.TransitionTo(0.5);
    m_engine.RunFrames(4, AUDIO_DT);
    // With the scale at 0, a fade on scaled time would still be at 1.
    EXPECT_FLOAT_EQ(m_music.Volume(), 0.0f);
}

TEST_F(MixerTest, ParentsScaleChildrenAndSetVolumeEndsATransition) {
    m_master.SetVolume(0.5f);
    m_effects.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(m_effects.EffectiveVolume(), 0.25f);
    EXPECT_FLOAT_EQ(m_master.EffectiveVolume(), 0.5f);

    m_none.TransitionTo(1.0);
    // Takes only Music out of the running fade; SFX still reaches 0 after the full second.
    m_music.SetVolume(0.8f);
    m_engine.RunFrames(8, AUDIO_DT);
    EXPECT_FLOAT_EQ(m_music.Volume(), 0.8f);
    EXPECT_FLOAT_EQ(m_effects.Volume(), 0.0f);

    m_music.SetVolume(7.0f);
    EXPECT_FLOAT_EQ(m_music.Volume(), 1.0f) << "clamped";
    EXPECT_FLOAT_EQ(MixerGroup().EffectiveVolume(), 1.0f) << "unrouted plays at full volume";
}

TEST_F(MixerTest, SnapshotsIgnoreUnknownGroupsAndForeignMixers) {
    LogCapture capture;
    const MixerSnapshot odd = m_mixer->AddSnapshot("Odd", {{"Voice", 0.0f}, {"Music", 0.2f}});
    EXPECT_TRUE(capture.Contains("unknown group Voice", LogLevel::Warning));
    odd.TransitionTo(0.0);
    EXPECT_FLOAT_EQ(m_music.Volume(), 0.2f);
    EXPECT_FLOAT_EQ(m_effects.Volume(), 1.0f) << "groups a snapshot does not list keep their volume";

    auto other = Mixer::Create("Other");
    // The same group name as in the main mixer, so applying the foreign snapshot by name alone
    // would wrongly set Music to 0.
    other->AddGroup("Music");
    const MixerSnapshot foreign = other->AddSnapshot("Quiet", {{"Music", 0.0f}});
    m_mixer->TransitionTo(foreign, 0.0);
    EXPECT_FLOAT_EQ(m_music.Volume(), 0.2f);
    EXPECT_EQ(m_mixer->CurrentSnapshot(), odd);
}

TEST_F(MixerTest, SourcesAreHeardAtTheirVolumeTimesTheirGroupChain) {
    auto feed = std::make_shared<detail::OutputFeed>();
    // The feed must be attached before the frame, because the frame publishes the voices into it.
    AudioSystem::Get().AttachFeed(feed);
    m_master.SetVolume(0.5f);
    AudioSource& source = MakeSource();
    source.SetClip(FlatClip(1.0));
    source.SetVolume(0.5f);
    source.SetOutputGroup(m_music);
    source.Play();
    source.PlayOneShot(FlatClip(1.0), 0.5f);
    AudioSystem::PlayAt(FlatClip(1.0), {}, 0.5f, m_effects);
    m_engine.RunFrame(AUDIO_DT);

    // The feed is shared with whatever renders it, so its voices are read under its mutex.
    std::lock_guard lock(feed->mutex);
    ASSERT_EQ(feed->voices.size(), 3u);
    // Source volume 0.5 * Music 1 * Master 0.5. The one-shot adds its own 0.5 and gives 0.125; the
    // point sound has no source and gives 0.5 * SFX 1 * Master 0.5.
    EXPECT_FLOAT_EQ(feed->voices[0].gain, 0.25f);
    EXPECT_FLOAT_EQ(feed->voices[1].gain, 0.125f);
    EXPECT_FLOAT_EQ(feed->voices[2].gain, 0.25f);
    EXPECT_DOUBLE_EQ(feed->voices[0].time, 0.125);
}

} // namespace
} // namespace eng
