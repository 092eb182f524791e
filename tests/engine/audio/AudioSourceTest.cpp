/*
 * Steps an engine in 1/8 s frames and checks when audio sources start, wrap, restart and fall
 * silent. A test starts sounds on a source or at a point, runs frames, then compares playback
 * time, the number of live voices and the play log with counts worked out by hand. Exact
 * comparisons of times work because the frame step and most clip lengths are exact in binary.
 * Voices and log belong to the audio system rather than to a source, so one-shots and point sounds
 * are counted there.
 */
#include "engine/audio/AudioSource.hpp"

#include "AudioTestSupport.hpp"

#include "engine/core/Log.hpp"

namespace eng {
namespace {

using test::AUDIO_DT;
using test::AudioTest;
using test::FlatClip;

struct DurationCase {
    const char* name;
    float pitch;
    double delay;
    bool unscaled;
    float timeScale;
    int frames; // the frame in which a 0.5 s clip reads as finished
};

class AudioDurationTest : public AudioTest, public testing::WithParamInterface<DurationCase> {};

TEST_P(AudioDurationTest, SourcePlaysForItsClipLengthThenStops) {
    const DurationCase& c = GetParam();
    // Must be set before the frames run; the fixture's TearDown puts the scale back to 1 so that
    // the next case is not slowed.
    Time::SetTimeScale(c.timeScale);
    AudioSource& source = MakeSource();
    source.SetClip(FlatClip(0.5));
    source.SetPitch(c.pitch);
    source.SetUseUnscaledTime(c.unscaled);
    source.PlayDelayed(c.delay);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(FramesUntilSilent(source), c.frames);
    // The voice has to be gone in the same frame in which the source reads as finished.
    EXPECT_EQ(AudioSystem::Get().VoiceCount(), 0);
}

// The expected frames are (delay + 0.5 / pitch) / time scale / 0.125, with the time scale left out
// for unscaled sources. Half pitch gives 1 s, so 8 frames; a 0.25 s delay gives 0.75 s, so 6; at
// half speed the same delayed clip takes 1.5 s, so 12. The delay is not stretched by pitch but
// does follow the source's choice of clock.
INSTANTIATE_TEST_SUITE_P(Cases, AudioDurationTest,
                         testing::Values(DurationCase{"plain", 1.0f, 0.0, true, 1.0f, 4},
                                         DurationCase{"doublePitch", 2.0f, 0.0, true, 1.0f, 2},
                                         DurationCase{"halfPitch", 0.5f, 0.0, true, 1.0f, 8},
                                         DurationCase{"delayed", 1.0f, 0.25, true, 1.0f, 6},
                                         DurationCase{"unscaledIgnoresSlowMotion", 1.0f, 0.0, true, 0.5f, 4},
                                         DurationCase{"scaledFollowsSlowMotion", 1.0f, 0.0, false, 0.5f, 8},
                                         DurationCase{"scaledDelayFollowsToo", 1.0f, 0.25, false, 0.5f, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioTest, SampleDelayCountsAtTheReferenceRateAndTimeAdvancesFromTheNextFrame) {
    AudioSource& source = MakeSource();
    source.SetClip(FlatClip(0.5));
    source.Play(AudioSource::DELAY_SAMPLE_RATE / 4); // 0.25 s
    m_engine.RunFrame(AUDIO_DT);
    EXPECT_DOUBLE_EQ(source.PlaybackTime(), 0.0) << "still waiting";
    m_engine.RunFrames(3, AUDIO_DT);
    EXPECT_DOUBLE_EQ(source.PlaybackTime(), 0.25) << "two frames of waiting, two of playing";
    ASSERT_EQ(AudioSystem::PlayLog().size(), 1u);
    // The log keeps the delay that was asked for, converted to seconds, even though the wait is
    // over by now.
    EXPECT_DOUBLE_EQ(AudioSystem::PlayLog()[0].delaySeconds, 0.25);
}

TEST_F(AudioTest, LoopingClipWrapsUntilLoopIsTurnedOffOrStopped) {
    AudioSource& source = MakeSource();
    source.SetClip(FlatClip(0.5));
    source.SetLoop(true);
    source.Play();
    m_engine.RunFrames(10, AUDIO_DT);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_DOUBLE_EQ(source.PlaybackTime(), 0.25); // 1.25 s into a 0.5 s loop

    source.SetLoop(false); // plays out the current pass
    // The position is 0.25 s, so 0.25 s of the pass remain: two frames.
    EXPECT_EQ(FramesUntilSilent(source), 2);

    source.SetLoop(true);
    source.Play();
    m_engine.RunFrames(6, AUDIO_DT);
    source.SetPlaybackTime(1.1); // wrapped into the loop
    // 1.1 s less two passes of 0.5 s. A tolerance is needed here because 1.1 has no exact binary
    // form.
    EXPECT_NEAR(source.PlaybackTime(), 0.1, 1e-9);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    // Stop also rewinds; it does not keep the position as a pause would.
    EXPECT_DOUBLE_EQ(source.PlaybackTime(), 0.0);
}

TEST_F(AudioTest, PlayRestartsTheClipFromTheBeginning) {
    AudioSource& source = MakeSource();
    source.SetClip(FlatClip(0.5));
    source.Play();
    m_engine.RunFrames(3, AUDIO_DT);
    source.Play();
    EXPECT_DOUBLE_EQ(source.PlaybackTime(), 0.0);
    // The first play had used 0.375 s of 0.5 s and would have ended one frame later. Four frames
    // show that the whole clip runs again.
    EXPECT_EQ(FramesUntilSilent(source), 4);
    EXPECT_EQ(AudioSystem::PlayLog().size(), 2u);
}

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheClip) {
    AudioSource& source = MakeSource("Cannon");
    source.SetVolume(0.5f);
    const AudioClipPtr boom = FlatClip(0.5, "boom");
    source.PlayOneShot(boom, 0.5f);
    m_engine.RunFrame(AUDIO_DT);
    source.PlayOneShot(boom);
    AudioSystem::PlayAt(FlatClip(0.25, "crack"), {1.0f, 2.0f, 3.0f}, 0.75f);
    // Two one-shots from the source and one point sound, each with a voice of its own. Playing the
    // same clip again does not replace the first one-shot.
    EXPECT_EQ(AudioSystem::Get().VoiceCount(), 3);
    EXPECT_FALSE(source.IsPlaying()) << "one-shots are not the source's clip";

    const auto log = AudioSystem::PlayLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, AudioPlayKind::OneShot);
    EXPECT_EQ(log[0].source, "Cannon");
    // The logged volume is the source's volume times the one-shot's own: 0.5 * 0.5 here, and 0.5 *
    // 1 for the second, which passes no volume.
    EXPECT_FLOAT_EQ(log[0].volume, 0.25f);
    EXPECT_FLOAT_EQ(log[1].volume, 0.5f);
    EXPECT_EQ(log[2].kind, AudioPlayKind::AtPoint);
    EXPECT_EQ(log[2].clip, "crack");
    EXPECT_EQ(log[2].source, "");
    EXPECT_EQ(log[2].position, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(log[2].frame, log[0].frame + 1);

    // The first one-shot started one frame before the other two sounds. After these two frames the
    // 0.25 s point sound is over; one more completes the first one-shot's four frames, leaving the
    // second with one frame to go until Stop cuts it.
    m_engine.RunFrames(2, AUDIO_DT);
    EXPECT_EQ(AudioSystem::Get().VoiceCount(), 2) << "the point sound ended";
    m_engine.RunFrame(AUDIO_DT);
    EXPECT_EQ(AudioSystem::Get().VoiceCount(), 1) << "the first one-shot ended";
    source.Stop();
    EXPECT_EQ(AudioSystem::Get().VoiceCount(), 0) << "stop ends the source's one-shots";
}

TEST_F(AudioTest, DisabledOrDestroyedSourcesFallSilent) {
    AudioSource& source = MakeSource();
    source.SetClip(FlatClip(2.0));
    source.Play();
    source.PlayOneShot(FlatClip(2.0));
    source.Owner().SetActive(false);
    // Deactivating the owner ends both the clip and the one-shot at once, with no frame run in
    // between.
    EXPECT_EQ(AudioSystem::Get().VoiceCount(), 0);

    {
        // The block limits the capture to this single Play call, which must warn and start
        // nothing.
        LogCapture capture;
        source.Play();
        EXPECT_TRUE(capture.Contains("inactive audio source", LogLevel::Warning));
    }
    EXPECT_FALSE(source.IsPlaying());

    AudioSource& other = MakeSource("Other");
    other.SetClip(FlatClip(2.0));
    other.Play();
    other.PlayOneShot(FlatClip(2.0));
    Destroy(&other.Owner());
    // After Destroy the voices are counted once a frame has run, not straight after the call.
    m_engine.RunFrame(AUDIO_DT);
    EXPECT_EQ(AudioSystem::Get().VoiceCount(), 0);
}

TEST_F(AudioTest, PlayingWithoutAClipOrEngineDoesNothing) {
    AudioSource& source = MakeSource();
    source.Play();
    source.PlayOneShot(nullptr);
    AudioSystem::PlayAt(nullptr, {});
    EXPECT_FALSE(source.IsPlaying());
    // A refused play must leave no log entry either, since tests count entries as sounds that were
    // started.
    EXPECT_TRUE(AudioSystem::PlayLog().empty());
}

} // namespace
} // namespace eng
