/*
 * Plays small timelines through a real engine and checks which clips fire, how often, and where
 * the playhead ends. The clips write their callbacks into a shared log, and a subscription counts
 * the player's Stopped events. Each test sets an asset, the wrap mode and start time it needs,
 * calls Play and then runs frames, since clips fire as the engine steps. Settings stay on the
 * player between plays, so tests with several rounds reset the log, the counter or the mode in
 * between.
 */
#include "engine/timeline/TimelinePlayer.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "engine/timeline/TimelineAsset.hpp"
#include "tests/engine/timeline/TimelineTestSupport.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace eng::test {
namespace {

// About 0.0167 s, which is also the precision to expect of any time read after RunFor.
constexpr double DT = 1.0 / 60.0;

class TimelinePlayerTest : public ::testing::Test {
protected:
    // Events A (0.2 s long, at 0.5 s) and B (a zero-length clip at 1.0 s) on a 1.5 s timeline.
    std::shared_ptr<TimelineAsset> EventTimeline() {
        // Every call builds a new asset, but all of them write to the same log. The duration is
        // set by hand because the last clip ends at 1.0 s, half a second before the timeline
        // should.
        auto asset = std::make_shared<TimelineAsset>("Events");
        ScriptTrack& track = asset->AddTrack<ScriptTrack>("Script");
        track.AddClip(0.5, 0.2, std::make_shared<RecordingClip>("A", m_log));
        track.AddClip(1.0, 0.0, std::make_shared<RecordingClip>("B", m_log));
        asset->SetDuration(1.5);
        return asset;
    }

    CleanStatics m_clean;
    ClipLog m_log; // outlives the engine, whose end stops the players
    Engine m_engine;
    TimelinePlayer& m_player = Object::Create("Director").AddComponent<TimelinePlayer>();
    int m_stopped = 0;
    // Declared last, so the token goes first on teardown, while the counter its callback changes
    // and the engine still exist.
    EventToken m_token = m_player.Stopped.Subscribe([this] { ++m_stopped; });
};

TEST_F(TimelinePlayerTest, EveryClipStartsOncePerPlayWhateverTheFrameTime) {
    m_player.SetAsset(EventTimeline());
    // Frames far longer than the clips: the playhead jumps over them, and they still fire once each.
    for (const double dt : {DT, 0.1, 0.45, 2.0}) {
        SCOPED_TRACE(dt);
        // Player, asset and log are shared by the four rounds, so the counts must start over for
        // "once per play" to mean anything.
        m_log = {};
        m_stopped = 0;
        m_player.Play();
        m_engine.RunFor(3.0, dt);
        EXPECT_EQ(m_log.Count("play A"), 1);
        EXPECT_EQ(m_log.Count("play B"), 1);
        EXPECT_EQ(m_log.Count("pause A"), 1);
        // At least one, not an exact number: short frames land inside A many times, long ones jump
        // over it.
        EXPECT_GE(m_log.Count("frame A"), 1);
        ASSERT_FALSE(m_log.calls.empty());
        EXPECT_EQ(m_log.calls.front(), "play A");
        // No wrap mode was set, so the play has ended by itself at 1.5 s.
        EXPECT_FALSE(m_player.IsPlaying());
        EXPECT_EQ(m_stopped, 1);
    }
}

TEST_F(TimelinePlayerTest, APlayFromLateSkipsEarlierClipsAndOneJustBeforeTheEndStillEnds) {
    m_player.SetAsset(EventTimeline());
    // A covers 0.5 to 0.7 s and is already over at 0.8; B at 1.0 s still lies ahead.
    m_player.SetInitialTime(0.8);
    m_player.Play();
    m_engine.RunFor(1.0, DT);
    EXPECT_EQ(m_log.Count("play A"), 0);
    EXPECT_EQ(m_log.Count("play B"), 1);

    // From 0.01 s before the end: the end is reached on the next frame and the play stops once.
    m_stopped = 0;
    // Starts at 1.49 s. One frame of 0.0167 s would lead to about 1.507, yet the time reads
    // exactly 1.5, so the playhead is clamped to the end.
    m_player.SetInitialTime(m_player.Duration() - 0.01);
    m_player.Play();
    m_engine.RunFrames(3, DT);
    EXPECT_FALSE(m_player.IsPlaying());
    EXPECT_EQ(m_stopped, 1);
    EXPECT_DOUBLE_EQ(m_player.Time(), 1.5);
}

TEST_F(TimelinePlayerTest, WrapModesHoldLoopAndStop) {
    m_player.SetAsset(EventTimeline());
    m_player.SetWrapMode(WrapMode::Hold);
    m_player.Play();
    m_engine.RunFor(3.0, DT);
    // Twice the duration has passed, but Hold keeps the play alive at the last moment without
    // firing B again.
    EXPECT_TRUE(m_player.IsPlaying());
    EXPECT_DOUBLE_EQ(m_player.Time(), 1.5);
    EXPECT_EQ(m_log.Count("play B"), 1);
    m_player.Stop();
    // The second Stop finds nothing playing and must not raise the event again.
    m_player.Stop();
    EXPECT_EQ(m_stopped, 1);

    m_log = {};
    m_player.SetWrapMode(WrapMode::Loop);
    m_player.SetInitialTime(0.0);
    m_player.Play();
    // Passes begin at 0, 1.5 and 3.0 s. The third reaches A at 3.5 s but not B at 4.0 s, which
    // gives three plays of A and two of B.
    m_engine.RunFor(3.8, DT); // into the third pass, past its A
    EXPECT_TRUE(m_player.IsPlaying());
    EXPECT_EQ(m_log.Count("play A"), 3);
    EXPECT_EQ(m_log.Count("play B"), 2);
}

TEST_F(TimelinePlayerTest, ScaledPlayersFollowTheTimeScaleAndUnscaledOnesDoNot) {
    m_player.SetAsset(EventTimeline());
    TimelinePlayer& unscaled = Object::Create("Unscaled").AddComponent<TimelinePlayer>();
    unscaled.SetAsset(EventTimeline());
    unscaled.SetTimeUpdate(TimeUpdate::Unscaled);
    unscaled.SetWrapMode(WrapMode::Hold);
    // Speed and time scale multiply: 2.0 * 0.25 moves this player 0.5 s per real second, while the
    // unscaled one moves a full second.
    m_player.SetSpeed(2.0f);
    m_player.SetWrapMode(WrapMode::Hold);
    m_player.Play();
    unscaled.Play();
    Time::SetTimeScale(0.25f);
    m_engine.RunFrame(DT); // first steps evaluate the start
    m_engine.RunFor(1.0, DT);
    // The tolerance is a little more than one frame.
    EXPECT_NEAR(m_player.Time(), 0.5, 0.02);
    EXPECT_NEAR(unscaled.Time(), 1.0, 0.02);
    Time::SetTimeScale(1.0f);
}

TEST_F(TimelinePlayerTest, BadInputNeverCrashes) {
    // No asset, or one with no clips: the play ends at its first step.
    m_player.Play();
    m_engine.RunFrame(DT);
    EXPECT_FALSE(m_player.IsPlaying());
    EXPECT_EQ(m_stopped, 1);
    m_player.SetAsset(std::make_shared<TimelineAsset>("Empty"));
    // A timeline of zero length has nothing to wrap around, so even Loop has to end the play.
    m_player.SetWrapMode(WrapMode::Loop);
    m_player.SetInitialTime(-1.0);
    m_player.Play();
    m_engine.RunFrames(3, DT);
    EXPECT_FALSE(m_player.IsPlaying());
    EXPECT_DOUBLE_EQ(m_player.Duration(), 0.0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto asset = std::make_shared<TimelineAsset>("Odd");
    // Z has a NaN start and a negative length and must still play once; the clip without a
    // behaviour source must simply do no harm.
    asset->AddTrack<ScriptTrack>()
        .AddClip(nan, -3.0, std::make_shared<RecordingClip>("Z", m_log))
        .AddClip(0.1, 0.1, nullptr);
    asset->SetDuration(nan);
    m_player.SetAsset(asset);
    // Loop is still set from the empty timeline and would keep this play from ending.
    m_player.SetWrapMode(WrapMode::None);
    m_player.SetInitialTime(nan);
    m_player.SetSpeed(std::numeric_limits<float>::infinity()); // refused: speed 1
    m_player.Play();
    m_engine.RunFor(0.5, DT);
    EXPECT_EQ(m_log.Count("play Z"), 1);
    EXPECT_FALSE(m_player.IsPlaying());
}

TEST_F(TimelinePlayerTest, ACallbackThatStopsRestartsOrDestroysThePlayerIsSafe) {
    auto asset = std::make_shared<TimelineAsset>();
    ScriptTrack& track = asset->AddTrack<ScriptTrack>();
    int restarts = 0;
    // Stops and restarts the player from inside its own clip callback. The counter lets this
    // happen just once; otherwise each new pass would restart again without end.
    track.AddClip(0.1, 0.0, std::make_shared<RecordingClip>("Restart", m_log, [&] {
                      if (restarts++ > 0) return;
                      m_player.Stop();
                      m_player.Play();
                  }));
    // Same start time as the restarting clip but added after it, so the first pass is cut off
    // before reaching it. That is why it plays once and the other twice.
    track.AddClip(0.1, 0.0, std::make_shared<RecordingClip>("Later", m_log));
    m_player.SetAsset(asset);
    m_player.Play();
    m_engine.RunFor(0.5, DT);
    // The first pass stopped at the restart; the second ran through.
    EXPECT_EQ(m_log.Count("play Restart"), 2);
    EXPECT_EQ(m_log.Count("play Later"), 1);

    auto doomed = std::make_shared<TimelineAsset>();
    // The clip lasts 1 s, so it would receive frames during the five run below if its player were
    // not destroyed in the play callback.
    doomed->AddTrack<ScriptTrack>().AddClip(
        0.0, 1.0, std::make_shared<RecordingClip>("Bye", m_log, [&] { Destroy(&m_player.Owner()); }));
    m_player.SetAsset(doomed);
    m_player.Play();
    m_engine.RunFrames(5, DT);
    // The player is gone by now, so only the log may be read.
    EXPECT_EQ(m_log.Count("play Bye"), 1);
    EXPECT_EQ(m_log.Count("frame Bye"), 0);
}

} // namespace
} // namespace eng::test
