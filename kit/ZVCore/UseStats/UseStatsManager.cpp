/*
 * Keeps saved counters and install data, and splits the current session's time into gameplay and
 * full-screen ads. Gameplay is measured in stretches: m_gameplayResumeTimeStamp marks where the
 * running one began, BankGameplayTime adds it to the total when a pause or an ad interrupts it,
 * and m_paused and m_adStarted tell whether one is running. Initialise must come first to supply
 * the save data, the ad events and the device tests; until then reads give defaults and saved
 * counters do not move. Finished ads and background stays are also put on a timeline.
 */
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Input/AdEvents.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/UseStats/BandwidthTest.hpp"
#include "kit/ZVCore/UseStats/FramerateTest.hpp"
#include "kit/ZVCore/UseStats/MemoryInfoTest.hpp"
#include "kit/ZVCore/Utils/Application.hpp"

#include <limits>

namespace ZVCore {
namespace {

constexpr std::string_view LOG_CATEGORY = "UseStats";

std::int64_t Now() {
    return TimeUtils::GetEpochTimeMills();
}

// Rounds down where plain division rounds towards zero, so that days before the epoch come out
// right: -5 / 3 gives -1 with remainder -2, the signs differ, and the result becomes -2.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
    return quotient;
}

// Holds a value at the nearest 32-bit limit instead of letting it wrap round.
std::int32_t ToInt32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace

eng::Event<std::int64_t> UseStatsManager::OnAdDisplayedDurationEvent{
    eng::STATIC_HUB, "UseStatsManager.OnAdDisplayedDurationEvent"};

void UseStatsManager::SendAdDisplayedDurationEvent(std::int64_t adWatchedTime) {
    OnAdDisplayedDurationEvent.Raise(adWatchedTime);
}

UseStatsManager::UseStatsManager() {
    // Both clocks start at construction; left at 0, they would make the first durations as long as
    // the whole epoch time.
    m_sessionStartTime = Now();
    m_gameplayResumeTimeStamp = m_sessionStartTime;
}

UseStatsManager::~UseStatsManager() {
    // The ad handlers capture this, so they must be detached before the object goes.
    for (const std::function<void()>& unsubscribe : m_unsubscribers)
        unsubscribe();
}

void UseStatsManager::Initialise(SaveDataManager* saveDataManager) {
    // Works once. A null manager changes nothing, so a later call with a real one still succeeds,
    // while a repeated call cannot count the same boot twice.
    if (m_saveDataManager != nullptr || saveDataManager == nullptr) return;
    m_saveDataManager = saveDataManager;
    SubscribeAdEvents();

    m_bandwidthTest = std::make_unique<BandwidthTest>();
    m_framerateTest = std::make_unique<FramerateTest>();
    m_memoryInfoTest = std::make_unique<MemoryInfoTest>();

    const std::int64_t now = Now();
    // A stored 0 means no install time yet. Once written it is kept, since the days since install
    // are counted from it.
    if (ReadLong(BucketUseStats::STATS_INSTALL_TIME) == 0)
        m_saveDataManager->SetLong(BucketUseStats::STATS_INSTALL_TIME, "", now);

    // Raised before the version check below, which may set the per-version count back to 0. With 4
    // boots stored, a start-up of the same version gives 5; a start-up of a new version also
    // reaches 5, then drops to 0, and the one after that gives 1. The overall count just goes on.
    AddToInt(BucketUseStats::STATS_BOOT_COUNT, 1);
    AddToInt(BucketUseStats::STATS_BOOT_COUNT_THIS_VERSION, 1);

    const std::string version = Application::GetApplicationVersion();
    if (m_saveDataManager->GetString(BucketUseStats::CURRENT_INSTALL_VERSION, "", "") != version) {
        // The first start-up of a version leaves its counters at 0.
        m_saveDataManager->SetInt(BucketUseStats::STATS_SESSION_COUNT_THIS_VERSION, "", 0);
        m_saveDataManager->SetInt(BucketUseStats::STATS_BOOT_COUNT_THIS_VERSION, "", 0);
        m_saveDataManager->SetString(BucketUseStats::CURRENT_INSTALL_VERSION, "", version);
    }
    // Written only while empty, so updates leave it alone and GetHasBeenUpdated can compare the
    // running version with it.
    if (m_saveDataManager->GetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, "", "").empty())
        m_saveDataManager->SetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, "", version);

    // Leaves the time between construction and this call out of gameplay; the session clock still
    // runs from construction.
    m_gameplayResumeTimeStamp = now;
    SetupGameSessionValues();
}

// The ads area raises the full-screen pair through the core's ad hub.
void UseStatsManager::SubscribeAdEvents() {
    Listen(AdEvents::OnFullscreenAdStartedEvent,
           [this](const std::string& providerName) { HandleFullscreenAdStarted(providerName); });
    Listen(AdEvents::OnFullscreenAdFinishedEvent, [this](int adType) { HandleFullscreenAdFinished(adType); });
}

void UseStatsManager::DoOnApplicationPause(bool paused) {
    if (m_bandwidthTest) m_bandwidthTest->DoOnApplicationPause(paused);
    if (m_memoryInfoTest) m_memoryInfoTest->DoOnApplicationPause(paused);

    const std::int64_t now = Now();
    if (paused) {
        if (m_saveDataManager) {
            // Must run before m_paused changes. On the first pause GetAccumulativeSessionTime adds
            // the running session to the stored total: 60000 stored and a session of 20000 ms save
            // 80000. On a repeated pause m_paused is already true, so it returns the stored 80000
            // and saves the same figure again.
            m_saveDataManager->SetLong(BucketUseStats::STATS_SESSION_FINISHED_TIME_STAMP, "", now);
            m_saveDataManager->SetLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME, "",
                                       GetAccumulativeSessionTime());
        }
        // A second pause without a resume must not bank the same stretch again.
        if (!m_paused) {
            // An ad that is showing banked the gameplay at its start, and its own duration covers
            // the time in the background, so such a pause is neither banked nor put on the
            // timeline.
            m_pauseBeganOutsideAd = !m_adStarted;
            if (!m_adStarted) {
                m_pauseStartTime = now;
                BankGameplayTime(now);
            }
        }
    } else if (m_paused) {
        // A session is counted on each return from the background. Start-up adds none, and a
        // resume without a pause before it is ignored.
        AddToInt(BucketUseStats::STATS_SESSION_COUNT, 1);
        AddToInt(BucketUseStats::STATS_SESSION_COUNT_THIS_VERSION, 1);
        m_sessionStartTime = now;
        // While an ad still shows, gameplay has not resumed; HandleFullscreenAdFinished restarts
        // its clock. If the ad ended in the background, the clock restarts here, but no pause is
        // recorded unless it began outside an ad.
        if (!m_adStarted) {
            if (m_pauseBeganOutsideAd)
                m_eventsTimeline.push_back({m_pauseStartTime, now, TimeEventType::PAUSE});
            m_gameplayResumeTimeStamp = now;
        }
        m_pauseBeganOutsideAd = false;
    }
    // Set last, because the branches above compare the new state with the old one.
    m_paused = paused;
}

void UseStatsManager::DoOnApplicationPauseCompleted(bool pause) {
    if (!pause) CheckSessionIDChanged();
}

std::string UseStatsManager::CurrentSessionID() const {
    return m_sessionIDSource ? m_sessionIDSource() : std::string();
}

bool UseStatsManager::CheckSessionIDChanged() {
    // Compares with the ID noted when gameplay was last banked. A difference means the figures
    // below belong to an earlier session, so they are dropped together with the timeline.
    if (m_currentSessionID == CurrentSessionID()) return false;
    m_adStartedTime = 0;
    m_currentSessionAdWatchedDuration = 0;
    m_lastUpdatedSessionGameplayDuration = 0;
    m_sessionInterstitialAdWatchedDuration = 0;
    m_sessionRewardAdWatchedDuration = 0;
    m_eventsTimeline.clear();
    return true;
}

void UseStatsManager::BankGameplayTime(std::int64_t now) {
    m_currentSessionID = CurrentSessionID();
    // Does not move the resume time, so it may be called only while a stretch is running, and
    // whoever ends the interruption must set a new start. Resumed at 5000 and paused at 12000 adds
    // 7000.
    m_lastUpdatedSessionGameplayDuration += now - m_gameplayResumeTimeStamp;
}

void UseStatsManager::HandleFullscreenAdStarted(const std::string& /*providerName*/) {
    const std::int64_t now = Now();
    // A second start while one shows keeps the first start: that stretch was banked already.
    if (m_adStarted) return;
    m_adStarted = true;
    // A pause has already banked the stretch, so an ad starting in the background must not add it
    // again.
    if (!m_paused) BankGameplayTime(now);
    m_adStartedTime = now;
}

void UseStatsManager::HandleFullscreenAdFinished(int adType) {
    // A finish without a start (or a second finish) has no duration to report.
    if (!m_adStarted) {
        eng::Log(eng::LogLevel::Debug, LOG_CATEGORY, "full-screen ad finished without a start: ignored");
        return;
    }
    const std::int64_t now = Now();
    // The check must come before m_adStartedTime is read, because it clears that field when the
    // session has changed. An ad from 1000 to 31000 lasts 30000 ms in an unchanged session; in a
    // changed one both ends are 0, so the duration is 0 and nothing carries over into the new
    // totals.
    const std::int64_t finish = CheckSessionIDChanged() ? 0 : now;
    const std::int64_t start = m_adStartedTime;
    const std::int64_t duration = finish - start;
    if (adType == AD_TYPE_REWARD) {
        m_sessionRewardAdWatchedDuration += duration;
        m_eventsTimeline.push_back({start, finish, TimeEventType::REWARD});
    } else if (adType == AD_TYPE_INTERSTITIAL) {
        m_sessionInterstitialAdWatchedDuration += duration;
        m_eventsTimeline.push_back({start, finish, TimeEventType::INTERSTITIAL});
    }
    // Reached for other ad types too: they get no timeline entry or total of their own, but still
    // count in the reported duration and the session's ad time.
    SendAdDisplayedDurationEvent(duration);
    m_currentSessionAdWatchedDuration += duration;
    m_gameplayResumeTimeStamp = now;
    m_adStarted = false;
}

void UseStatsManager::HandleGameStageStarted() {
    if (m_framerateTest) m_framerateTest->OnStageStarted();
}

void UseStatsManager::HandleGameStageEnded() {
    if (m_framerateTest) m_framerateTest->OnStageEnded();
}

// Passes the remote switch on to the device tests, so it has an effect only after Initialise has
// made them. Switching off keeps the figures already measured.
void UseStatsManager::HandleGameSettingsUpdated(bool enableLowEndDeviceSupportTest) {
    if (m_bandwidthTest) m_bandwidthTest->SetLowEndDeviceSupportTestEnabled(enableLowEndDeviceSupportTest);
    if (m_framerateTest) m_framerateTest->SetLowEndDeviceSupportTestEnabled(enableLowEndDeviceSupportTest);
    if (m_memoryInfoTest) m_memoryInfoTest->SetLowEndDeviceSupportTestEnabled(enableLowEndDeviceSupportTest);
}

void UseStatsManager::RecordANewPlay() {
    // The count for this boot rises even without save data. Both counts change before the event
    // goes out, so listeners that read them see the new play included.
    ++m_gamesPlayedThisBoot;
    AddToInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS, 1);
    CoreEvents::SendNewPlayRecordedEvent();
}

std::int32_t UseStatsManager::ReadInt(std::string_view key, std::int32_t defaultValue) const {
    return m_saveDataManager ? m_saveDataManager->GetInt(key, "", defaultValue) : defaultValue;
}

std::int64_t UseStatsManager::ReadLong(std::string_view key) const {
    return m_saveDataManager ? m_saveDataManager->GetLong(key, "", 0) : 0;
}

void UseStatsManager::AddToInt(std::string_view key, std::int32_t amount) {
    if (!m_saveDataManager) return;
    // Added in 64 bits and then limited, so a counter at the 32-bit maximum stays there instead of
    // turning negative.
    const std::int64_t next = static_cast<std::int64_t>(ReadInt(key, 0)) + amount;
    m_saveDataManager->SetInt(key, "", ToInt32(next));
}

std::int32_t UseStatsManager::GetNumberOfBoots() const {
    return ReadInt(BucketUseStats::STATS_BOOT_COUNT, 0);
}

std::int32_t UseStatsManager::GetNumberOfBootsThisVersion() const {
    return ReadInt(BucketUseStats::STATS_BOOT_COUNT_THIS_VERSION, 0);
}

std::int32_t UseStatsManager::GetNumberOfSessions() const {
    return ReadInt(BucketUseStats::STATS_SESSION_COUNT, 0);
}

std::int32_t UseStatsManager::GetNumberOfSessionsThisVersion() const {
    return ReadInt(BucketUseStats::STATS_SESSION_COUNT_THIS_VERSION, 0);
}

std::int32_t UseStatsManager::GetTotalNumberOfPlays() const {
    return ReadInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS, 0);
}

std::int32_t UseStatsManager::GetInterstitialsWatched() const {
    return ReadInt(BucketUseStats::INTERSTITIALS_WATCHED, 0);
}

std::int64_t UseStatsManager::GetInstallTime() const {
    return ReadLong(BucketUseStats::STATS_INSTALL_TIME);
}

std::int64_t UseStatsManager::GetLastSessionFinishedTimeStamp() const {
    return ReadLong(BucketUseStats::STATS_SESSION_FINISHED_TIME_STAMP);
}

std::int64_t UseStatsManager::GetTimeSinceInstallTime() const {
    return Now() - GetInstallTime();
}

DateTime UseStatsManager::DateTimeSinceInstall() const {
    return TimeUtils::GetDateTimeFromEpochTime(GetInstallTime());
}

std::int32_t UseStatsManager::NumberOfDaysSinceInstall() const {
    // The local wall clock against the install's UTC instant, as both read.
    const std::int64_t localNow = Now() + static_cast<std::int64_t>(eng::Time::UtcOffsetSeconds()) * 1000;
    // Counts full 24-hour periods: with no UTC offset, an install at 23:00 read at 01:00 the next
    // day is 2 hours old and gives 0.
    return ToInt32((localNow - GetInstallTime()) / TimeUtils::MS_IN_DAYS);
}

std::int32_t UseStatsManager::NumberOfDaysSinceInstallIgnoringTime() const {
    const std::int64_t localNow = Now() + static_cast<std::int64_t>(eng::Time::UtcOffsetSeconds()) * 1000;
    // Counts midnights passed instead: the same install at 23:00 read at 01:00 gives 1, because
    // each time is first rounded down to its day.
    return ToInt32(FloorDiv(localNow, TimeUtils::MS_IN_DAYS) -
                   FloorDiv(GetInstallTime(), TimeUtils::MS_IN_DAYS));
}

bool UseStatsManager::GetHasBeenUpdated() const {
    // Needs Initialise to have run: without save data the original version reads as empty, and a
    // non-empty current version then counts as an update.
    const std::string original =
        m_saveDataManager ? m_saveDataManager->GetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, "", "")
                          : "";
    return Application::GetApplicationVersion() != original;
}

std::int64_t UseStatsManager::GetAccumulativeSessionTime() const {
    std::int64_t total = ReadLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME);
    // During a pause the saved total already holds the session that just ended, so only a running
    // session is added.
    if (!m_paused) total += Now() - m_sessionStartTime;
    return total;
}

std::int64_t UseStatsManager::GetAccumulativeSessionTimeSeconds() const {
    return GetAccumulativeSessionTime() / 1000;
}

std::int64_t UseStatsManager::GetTimeSinceSessionStartTime() const {
    return Now() - m_sessionStartTime;
}

std::int64_t UseStatsManager::GetSessionGameplayDuration() const {
    // The running stretch is banked on pause and at an ad's start; adding it again there would count it
    // twice.
    const bool running = !m_paused && !m_adStarted;
    return m_lastUpdatedSessionGameplayDuration + (running ? Now() - m_gameplayResumeTimeStamp : 0);
}

std::int64_t UseStatsManager::GetTotalSessionDuration() const {
    // An ad still showing adds nothing until it finishes, and background time outside ads is left
    // out.
    return GetSessionGameplayDuration() + m_currentSessionAdWatchedDuration;
}

float UseStatsManager::GetDownloadSpeed() const {
    // Before Initialise there is no test object, and the answer is the same 0 as for a test that
    // has not measured yet.
    return m_bandwidthTest ? m_bandwidthTest->GetDownloadSpeed() : 0.0f;
}

float UseStatsManager::GetAverageFPSPerStage() const {
    return m_framerateTest ? m_framerateTest->GetAverageFPS() : 0.0f;
}

std::int32_t UseStatsManager::GetAvailableDiskSpaceInMB() const {
    return m_memoryInfoTest ? m_memoryInfoTest->GetAvailableDiskSpaceInMB() : 0;
}

std::int32_t UseStatsManager::GetAvailableRAMSpaceInMB() const {
    return m_memoryInfoTest ? m_memoryInfoTest->GetAvailableRAMSpaceInMB() : 0;
}

std::string UseStatsManager::GetLevelClientIDFromBucket() const {
    const std::string id = m_saveDataManager ? m_saveDataManager->GetString(BucketGameCore::CURRENT_CLIENT_ID,
                                                                            "", NO_LEVEL_CLIENT_ID)
                                             : std::string(NO_LEVEL_CLIENT_ID);
    // An ID saved as empty is treated like a missing one, so callers get the placeholder in both
    // cases.
    return id.empty() ? std::string(NO_LEVEL_CLIENT_ID) : id;
}

// The count is stored separately for each level ID; -1 means none was saved, which keeps it apart
// from a saved 0.
std::int32_t UseStatsManager::GetLevelAttemptCount(std::string_view levelClientID) const {
    return m_saveDataManager
               ? m_saveDataManager->GetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, levelClientID, -1)
               : -1;
}

void UseStatsManager::SetLevelClientID(std::string_view levelClientId) {
    LevelClientId = levelClientId.empty() ? std::string(NO_LEVEL_CLIENT_ID) : std::string(levelClientId);
}

void UseStatsManager::SaveGameSessionValues(std::string_view levelClientID, std::int32_t levelAttempt) {
    // Comes first because it replaces an empty ID with the placeholder. The count is then saved
    // under LevelClientId, the same key that SetupGameSessionValues looks up at the next start-up.
    SetLevelClientID(levelClientID);
    LevelAttemptCount = levelAttempt;
    if (!m_saveDataManager) return;
    m_saveDataManager->SetString(BucketGameCore::CURRENT_CLIENT_ID, "", LevelClientId);
    m_saveDataManager->SetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, LevelClientId, levelAttempt);
}

void UseStatsManager::SetupGameSessionValues() {
    // The ID must be restored before the attempt count, which is looked up by it.
    LevelClientId = GetLevelClientIDFromBucket();
    LevelAttemptCount = GetLevelAttemptCount(LevelClientId);
}

} // namespace ZVCore
