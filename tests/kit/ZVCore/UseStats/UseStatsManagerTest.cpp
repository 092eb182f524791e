/*
 * Checks what UseStatsManager counts, times and stores: boots, sessions, plays, gameplay time, ad
 * time and level figures. Each StartRun acts as a new process on the same store, so values that
 * must survive are written in one run and read in the next. At moves the clock to an offset from
 * START_MS, and the pause and ad calls made at those moments start or stop the gameplay clock.
 * Durations are in milliseconds. The last test works without the fixture, to cover a manager that
 * has no save data.
 */
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"

#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Utils/Application.hpp"
#include "tests/kit/ZVCore/UseStats/UseStatsTestSupport.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace ZVCore {

// Lets failures print timeline entries.
void PrintTo(const TimeEvent& event, std::ostream* out) {
    *out << "{" << event.startTime << ", " << event.finishTime << ", " << static_cast<int>(event.type) << "}";
}

namespace test {
namespace {

using Keys = BucketUseStats;
constexpr int INTERSTITIAL = UseStatsManager::AD_TYPE_INTERSTITIAL;
constexpr int REWARD = UseStatsManager::AD_TYPE_REWARD;

// Timeline entries relative to START_MS; a 0 stays 0.
TimeEvent Entry(std::int64_t start, std::int64_t finish, TimeEventType type) {
    // An unmeasured time is stored as a plain 0, so shifting it by START_MS would make the
    // expected entry wrong.
    return {start == 0 ? 0 : START_MS + start, finish == 0 ? 0 : START_MS + finish, type};
}

class UseStatsManagerTest : public UseStatsTest {
protected:
    std::vector<std::int64_t> m_adDurations;
    eng::EventToken m_adToken;

    // Collects each reported duration in order. Tests that use it call it before StartRun, so no
    // report is missed.
    void ListenToAdDurations() {
        m_adToken = UseStatsManager::OnAdDisplayedDurationEvent.Subscribe(
            [this](std::int64_t duration) { m_adDurations.push_back(duration); });
    }
};

TEST_F(UseStatsManagerTest, StartUpCountersCarryAcrossRuns) {
    const std::string version = Application::GetApplicationVersion();
    int newPlays = 0;
    // Subscribed once before the first run; the event must fire once for each recorded play.
    CoreEvents::newPlayRecorded.Subscribe([&newPlays] { ++newPlays; });

    StartRun(START_MS);
    EXPECT_EQ(m_stats->GetNumberOfBoots(), 1);
    EXPECT_EQ(m_stats->GetNumberOfBootsThisVersion(), 0) << "the first boot of a version leaves it at 0";
    EXPECT_EQ(m_stats->GetInstallTime(), START_MS);
    EXPECT_EQ(m_saveData->GetString(Keys::CURRENT_INSTALL_VERSION, "", ""), version);
    EXPECT_EQ(m_saveData->GetString(Keys::ORIGINAL_INSTALL_VERSION, "", ""), version);
    EXPECT_FALSE(m_stats->GetHasBeenUpdated());

    At(1000);
    m_stats->DoOnApplicationPause(true);
    At(3000);
    m_stats->DoOnApplicationPause(false);
    m_stats->RecordANewPlay();
    m_stats->RecordANewPlay();
    // One trip to the background and back makes one session. Starting up alone adds none, as the
    // second run below shows.
    EXPECT_EQ(m_stats->GetNumberOfSessions(), 1);
    EXPECT_EQ(m_stats->GetNumberOfSessionsThisVersion(), 1);
    // The session ended when the pause came at 1000, not at the resume at 3000.
    EXPECT_EQ(m_stats->GetLastSessionFinishedTimeStamp(), START_MS + 1000);
    EXPECT_EQ(m_stats->GetAccumulativeSessionTime(), 1000) << "the background does not count";
    EXPECT_EQ(m_stats->GetNumberOfPlaysThisBoot(), 2);
    EXPECT_EQ(newPlays, 2);

    // The next process, a day and two hours later (past midnight), on the same store folder.
    StartRun(START_MS + TimeUtils::MS_IN_DAYS + 2 * TimeUtils::HOUR);
    // Boots, sessions, plays and accumulated time come back from the store, while plays of this
    // boot start again at 0.
    EXPECT_EQ(m_stats->GetNumberOfBoots(), 2);
    EXPECT_EQ(m_stats->GetNumberOfBootsThisVersion(), 1);
    EXPECT_EQ(m_stats->GetNumberOfSessions(), 1);
    EXPECT_EQ(m_stats->GetInstallTime(), START_MS);
    EXPECT_EQ(m_stats->GetTotalNumberOfPlays(), 2);
    EXPECT_EQ(m_stats->GetNumberOfPlaysThisBoot(), 0);
    EXPECT_EQ(m_stats->GetAccumulativeSessionTime(), 1000);
    // 26 hours hold one full day, so this gives 1. The count that ignores the time of day gives 2,
    // because midnight was passed twice.
    EXPECT_EQ(m_stats->NumberOfDaysSinceInstall(), 1);
    EXPECT_EQ(m_stats->NumberOfDaysSinceInstallIgnoringTime(), 2) << "22:13 on the 14th to 00:13 on the 16th";
}

TEST_F(UseStatsManagerTest, AnUpdateRestartsTheVersionCountersAndKeepsTheOriginalVersion) {
    StartRun(START_MS);
    // Makes the store look as if an older version had written it. This relies on the application's
    // own version not being 0.0.1.
    m_saveData->SetString(Keys::CURRENT_INSTALL_VERSION, "", "0.0.1");
    m_saveData->SetString(Keys::ORIGINAL_INSTALL_VERSION, "", "0.0.1");
    m_saveData->SetInt(Keys::STATS_BOOT_COUNT_THIS_VERSION, "", 5);
    m_saveData->SetInt(Keys::STATS_SESSION_COUNT_THIS_VERSION, "", 3);

    StartRun(START_MS + 1000);
    // The overall boot count goes on from 1 to 2, while the counters for this version drop from 5
    // and 3 to 0.
    EXPECT_EQ(m_stats->GetNumberOfBoots(), 2);
    EXPECT_EQ(m_stats->GetNumberOfBootsThisVersion(), 0);
    EXPECT_EQ(m_stats->GetNumberOfSessionsThisVersion(), 0);
    EXPECT_EQ(m_saveData->GetString(Keys::ORIGINAL_INSTALL_VERSION, "", ""), "0.0.1");
    EXPECT_EQ(m_saveData->GetString(Keys::CURRENT_INSTALL_VERSION, "", ""),
              Application::GetApplicationVersion());
    EXPECT_TRUE(m_stats->GetHasBeenUpdated());
}

TEST_F(UseStatsManagerTest, StoredCountersThatDoNotParseStartAgainFromTheirDefaults) {
    StartRun(START_MS);
    m_saveData->SetString(Keys::STATS_BOOT_COUNT, "", "many");
    m_saveData->SetString(Keys::STATS_INSTALL_TIME, "", "last tuesday");
    m_saveData->SetString(Keys::ACCUMULATIVE_SESSION_TIME, "", "{}");

    StartRun(START_MS + 7000);
    // The unreadable count falls back to 0 and this boot makes it 1. The install time is taken
    // afresh from the current start, and the accumulated time returns to 0.
    EXPECT_EQ(m_stats->GetNumberOfBoots(), 1);
    EXPECT_EQ(m_stats->GetInstallTime(), START_MS + 7000);
    EXPECT_EQ(m_stats->GetAccumulativeSessionTime(), 0);
}

TEST_F(UseStatsManagerTest, PausesBankGameplayTimeOnceAndJoinTheTimeline) {
    StartRun(START_MS);
    At(10000);
    m_stats->DoOnApplicationPause(true);
    EXPECT_EQ(m_stats->GetSessionGameplayDuration(), 10000);
    // The default of -1 keeps a missing entry apart from a stored figure.
    const std::int64_t storedOnce = m_saveData->GetLong(Keys::ACCUMULATIVE_SESSION_TIME, "", -1);

    // A second pause without a resume stores the same figure and banks nothing more.
    At(12000);
    m_stats->DoOnApplicationPause(true);
    EXPECT_EQ(m_saveData->GetLong(Keys::ACCUMULATIVE_SESSION_TIME, "", -1), storedOnce);
    EXPECT_EQ(storedOnce, 10000);
    EXPECT_EQ(m_stats->GetSessionGameplayDuration(), 10000);

    At(15000);
    m_stats->DoOnApplicationPause(false);
    // The analytics session is still the same, so time banked before the pause is kept.
    EXPECT_FALSE(m_stats->CheckSessionIDChanged());
    At(20000);
    // 10000 banked before the pause plus 5000 since the resume at 15000.
    EXPECT_EQ(m_stats->GetSessionGameplayDuration(), 15000);
    // Measured from the resume, so the time before the pause is not included.
    EXPECT_EQ(m_stats->GetTimeSinceSessionStartTime(), 5000);
    EXPECT_EQ(m_stats->GetAccumulativeSessionTime(), 15000);
    // The entry starts at the first pause, 10000. The repeated pause at 12000 neither moves the
    // start nor adds a second entry.
    EXPECT_EQ(m_stats->GetEventsTimeline(), (std::vector{Entry(10000, 15000, TimeEventType::PAUSE)}));

    // A resume that follows no pause is not a return from the background.
    m_stats->DoOnApplicationPause(false);
    EXPECT_EQ(m_stats->GetNumberOfSessions(), 1);
    EXPECT_EQ(m_stats->GetEventsTimeline().size(), 1u);
}

TEST_F(UseStatsManagerTest, AdTimeIsCountedPerTypeAndStopsTheGameplayClock) {
    ListenToAdDurations();
    StartRun(START_MS);
    At(5000);
    // Stops the gameplay clock at 5000; it runs again from the finish at 8000.
    m_stats->HandleFullscreenAdStarted("provider");
    At(8000);
    m_stats->HandleFullscreenAdFinished(INTERSTITIAL);

    // Going to the background during a rewarded ad adds no pause and banks nothing twice.
    At(10000);
    // An empty provider name still starts the ad timing.
    m_stats->HandleFullscreenAdStarted("");
    At(11000);
    m_stats->DoOnApplicationPause(true);
    At(12000);
    m_stats->DoOnApplicationPause(false);
    At(14000);
    // The ad counts its full 4000, including the second spent in the background.
    m_stats->HandleFullscreenAdFinished(REWARD);
    // Other full-screen types count as ad time but have no timeline entry.
    At(15000);
    m_stats->HandleFullscreenAdStarted("provider");
    At(15500);
    m_stats->HandleFullscreenAdFinished(0);

    At(16000);
    EXPECT_EQ(m_adDurations, (std::vector<std::int64_t>{3000, 4000, 500}));
    EXPECT_EQ(m_stats->GetSessionInterstitialAdWatchedDuration(), 3000);
    EXPECT_EQ(m_stats->GetSessionRewardAdWatchedDuration(), 4000);
    // All full-screen types add up here: 3000 + 4000 + 500. The two per-type figures above leave
    // out the 500.
    EXPECT_EQ(m_stats->GetSessionAdWatchedDuration(), 7500);
    // The stretches outside ads are 0 to 5000, 8000 to 10000, 14000 to 15000 and 15500 to 16000.
    // Together with the 7500 of ads they fill the whole 16000.
    EXPECT_EQ(m_stats->GetSessionGameplayDuration(), 5000 + 2000 + 1000 + 500);
    EXPECT_EQ(m_stats->GetTotalSessionDuration(), 16000);
    EXPECT_EQ(m_stats->GetEventsTimeline(), (std::vector{Entry(5000, 8000, TimeEventType::INTERSTITIAL),
                                                         Entry(10000, 14000, TimeEventType::REWARD)}));
}

TEST_F(UseStatsManagerTest, AdEndsThatCannotBeMeasuredReportNothingOrZero) {
    ListenToAdDurations();
    StartRun(START_MS);
    At(2000);
    // No ad has started, so there is nothing to measure and no event is sent.
    m_stats->HandleFullscreenAdFinished(INTERSTITIAL);
    EXPECT_TRUE(m_adDurations.empty()) << "a finish without a start";

    m_stats->HandleFullscreenAdStarted("provider");
    At(3000);
    m_stats->HandleFullscreenAdFinished(INTERSTITIAL);
    // The first finish used up the start time, so this one reports nothing.
    m_stats->HandleFullscreenAdFinished(INTERSTITIAL);
    EXPECT_EQ(m_adDurations, (std::vector<std::int64_t>{1000})) << "a second finish";

    // The analytics session changes while a rewarded ad shows: the ad counts 0 in the new session.
    At(4000);
    m_stats->HandleFullscreenAdStarted("provider");
    // Changes the analytics session between the start and the finish of the ad, so the start time
    // no longer belongs to the session that ends it.
    m_sessionID = "session-2";
    At(9000);
    m_stats->HandleFullscreenAdFinished(REWARD);
    EXPECT_EQ(m_adDurations, (std::vector<std::int64_t>{1000, 0}));
    EXPECT_EQ(m_stats->GetSessionRewardAdWatchedDuration(), 0);
    // The 1000 from the interstitial belonged to the old session and is gone too.
    EXPECT_EQ(m_stats->GetSessionAdWatchedDuration(), 0);
    // The old session's entries have been dropped. The ad still gets an entry, but both of its
    // times are 0.
    EXPECT_EQ(m_stats->GetEventsTimeline(), (std::vector{Entry(0, 0, TimeEventType::REWARD)}));
}

TEST_F(UseStatsManagerTest, LevelFiguresAreSavedOnlyWhenAsked) {
    StartRun(START_MS);
    EXPECT_EQ(m_stats->LevelClientId, "NONE");
    EXPECT_EQ(m_stats->LevelAttemptCount, -1);

    m_stats->SetLevelClientID("");
    // An empty id is ignored, so the former value stays.
    EXPECT_EQ(m_stats->LevelClientId, "NONE");
    m_stats->SetLevelClientID("lvl-3");
    EXPECT_EQ(m_stats->LevelClientId, "lvl-3");
    EXPECT_EQ(m_stats->GetLevelClientIDFromBucket(), "NONE") << "setting the id saves nothing";

    // Writes the id and the attempt count to the store, where the next run finds them.
    m_stats->SaveGameSessionValues("lvl-7", 3);
    StartRun(START_MS + 1000);
    EXPECT_EQ(m_stats->LevelClientId, "lvl-7");
    EXPECT_EQ(m_stats->LevelAttemptCount, 3);
    // The saved count belongs to lvl-7, so asking for another level gives -1.
    EXPECT_EQ(m_stats->GetLevelAttemptCount("lvl-3"), -1);
}

TEST(UseStatsManagerWithoutSaveData, ReadsDefaultsAndIgnoresEvents) {
    // This test has no fixture, so it resets the statics itself, here and at the end.
    eng::ResetAllStatics();
    UseStatsManager stats;
    // With no save data the events below must neither crash nor count. Some also come without
    // their usual partner, such as an ad finish with no start.
    stats.Initialise(nullptr);
    stats.DoOnApplicationPause(true);
    stats.DoOnApplicationPause(false);
    stats.HandleFullscreenAdFinished(REWARD);
    stats.HandleGameStageStarted();
    stats.RecordANewPlay();
    // Even this boot is not counted, unlike a first run with save data, which gives 1.
    EXPECT_EQ(stats.GetNumberOfBoots(), 0);
    EXPECT_EQ(stats.GetTotalNumberOfPlays(), 0);
    EXPECT_EQ(stats.GetDownloadSpeed(), 0.0f);
    EXPECT_EQ(stats.GetLevelAttemptCount("x"), -1);
    eng::ResetAllStatics();
}

} // namespace
} // namespace test
} // namespace ZVCore
