/*
 * Tracks the current level and stage in save data, times each stage and reports progress through
 * game events and analytics. StartStage starts the clock, application pauses move the elapsed time
 * into saved durations, and CompleteStage or FailStage adds up the totals through ComputeTotals.
 * That also sets a saved flag which makes the next StartStage clear the durations, so time from a
 * stage interrupted by closing the game carries over. CompleteStage alone advances the stage, and
 * the level once its last stage is done.
 */
#include "kit/ZVGameCore/ProgressManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"

#include <memory>

namespace ZVGameCore {
namespace {

using Keys = ZVCore::BucketGameCore;
using ZVAnalytics::Analytics::GameLevelProgressSchema;

ZVCore::Umbrella::CoreAccess* Core() {
    return ZVCore::Umbrella::Core();
}

// Without a core area the load helpers return their default and the save helpers do nothing, so
// progress then lives in memory only.
std::int32_t LoadInt(std::string_view key, std::int32_t defaultValue = 0) {
    ZVCore::Umbrella::CoreAccess* core = Core();
    return core ? core->GetInt(key, defaultValue) : defaultValue;
}
std::int64_t LoadLong(std::string_view key) {
    ZVCore::Umbrella::CoreAccess* core = Core();
    return core ? core->GetLong(key, 0) : 0;
}
void SaveInt(std::string_view key, std::int32_t value) {
    if (ZVCore::Umbrella::CoreAccess* core = Core()) core->SetInt(key, value);
}
void SaveLong(std::string_view key, std::int64_t value) {
    if (ZVCore::Umbrella::CoreAccess* core = Core()) core->SetLong(key, value);
}
bool LoadBool(std::string_view key) {
    ZVCore::Umbrella::CoreAccess* core = Core();
    return core && core->GetBool(key, false);
}
void SaveBool(std::string_view key, bool value) {
    if (ZVCore::Umbrella::CoreAccess* core = Core()) core->SetBool(key, value);
}

// A legacy key only counts when a bucket still owns it.
std::int32_t LoadLegacyInt(std::string_view key) {
    ZVCore::Umbrella::CoreAccess* core = Core();
    return core && core->BucketKeyExists(key) ? core->GetInt(key, 0) : 0;
}

} // namespace

ProgressManager::ProgressManager() {
    m_currentLevel = LoadInt(Keys::PROGRESS_MANAGER_LEVEL_INDEX);
    m_currentStage = LoadInt(Keys::PROGRESS_MANAGER_STAGE_INDEX);
    (void)UseStats();
    const std::int32_t legacyLevel = LoadLegacyInt(LEGACY_LEVEL_KEY);
    const std::int32_t legacyStage = LoadLegacyInt(LEGACY_STAGE_KEY);
    // Legacy progress can only raise the level: a saved 3 with a legacy 7 becomes 7, while a saved
    // 9 stays 9.
    if (m_currentLevel < legacyLevel) OverrideLevel(legacyLevel);
    // Runs after the level may have been raised, because a legacy stage only makes sense within
    // its own level. Saved level 3, stage 1 with legacy level 7, stage 4 becomes level 7, stage 4;
    // with a saved level of 9 the legacy stage is ignored.
    if (m_currentStage < legacyStage && legacyLevel == m_currentLevel) OverrideStage(legacyStage);
    m_lastActiveLevel = LoadInt(Keys::LAST_ACTIVE_PROGRESS_MANAGER_LEVEL_INDEX);
    m_lastActiveStage = LoadInt(Keys::LAST_ACTIVE_PROGRESS_MANAGER_STAGE_INDEX);
    ZVCore::UseStatsManager::OnAdDisplayedDurationEvent.Subscribe(
        this, &ProgressManager::HandleAdDisplayedDuration);
}

ProgressManager::~ProgressManager() {
    // The event is static and outlives this object, so a subscription left behind would call into
    // a destroyed manager.
    ZVCore::UseStatsManager::OnAdDisplayedDurationEvent.Unsubscribe(
        this, &ProgressManager::HandleAdDisplayedDuration);
}

// Looked up until one is found and then kept, so a manager built before the core area is ready
// still gets it later. Callers must handle null.
ZVCore::UseStatsManager* ProgressManager::UseStats() {
    if (!m_useStatsManager) {
        if (ZVCore::Umbrella::CoreAccess* core = Core()) m_useStatsManager = core->GetUseStats();
    }
    return m_useStatsManager;
}

void ProgressManager::HandleAdDisplayedDuration(std::int64_t durationMs) {
    // Replaces the earlier value instead of adding to it. A pause moves it into save data, and a
    // stage start clears it.
    m_adWatchedDurationPerLevel = durationMs;
}

void ProgressManager::DoOnApplicationPause(bool paused) {
    if (!m_stageStarted) return;
    const std::int64_t now = eng::Time::EpochMs();
    if (!paused) {
        // Restarting the clock on resume keeps the time spent in the background out of the stage
        // time.
        m_levelStartTime = now;
        return;
    }
    // Only the time since the last start or resume is added. A stage started at 1000 ms and paused
    // at 61000 saves 60000; resumed at 100000 and finished at 120000, it adds 20000, for 80000
    // before ad time.
    m_levelDurationUntilPause = now - m_levelStartTime;
    SaveLong(Keys::CURRENT_LEVEL_DURATION,
             LoadLong(Keys::CURRENT_LEVEL_DURATION) + m_levelDurationUntilPause);
    SaveLong(Keys::CURRENT_LEVEL_AD_WATCHED_DURATION,
             LoadLong(Keys::CURRENT_LEVEL_AD_WATCHED_DURATION) + m_adWatchedDurationPerLevel);
    // The ad time is in save data now; keeping it here too would make ComputeTotals count it
    // twice.
    m_adWatchedDurationPerLevel = 0;
}

void ProgressManager::StartStage(int stageNumber, int levelNumber, std::string_view levelId) {
    // The flag is set only when a stage was completed or failed. Otherwise the saved durations
    // belong to an unfinished stage and go on growing.
    if (LoadBool(Keys::LAST_STAGE_COMPLETED)) {
        SaveLong(Keys::CURRENT_LEVEL_DURATION, 0);
        SaveLong(Keys::CURRENT_LEVEL_AD_WATCHED_DURATION, 0);
        SaveBool(Keys::LAST_STAGE_COMPLETED, false);
    }
    // A negative number means the manager's own value, and 0 is a real stage. The numbers passed
    // in only reach the analytics event; they do not move the saved progress.
    const int stage = stageNumber < 0 ? m_currentStage : stageNumber;
    const int level = levelNumber < 0 ? m_currentLevel : levelNumber;
    m_levelDurationUntilPause = 0;
    m_levelProgressTime = 0;
    m_totalLevelProgressDuration = 0;
    m_adWatchedDurationPerLevel = 0;
    m_stageStarted = true;
    m_levelStartTime = eng::Time::EpochMs();
    m_lastActiveLevel = m_currentLevel;
    m_lastActiveStage = m_currentStage;
    SaveInt(Keys::LAST_ACTIVE_PROGRESS_MANAGER_STAGE_INDEX, m_lastActiveStage);
    SaveInt(Keys::LAST_ACTIVE_PROGRESS_MANAGER_LEVEL_INDEX, m_lastActiveLevel);
    SendLevelProgressEvent(level, stage, ProgressState::START, 0, 0, levelId);
    GameCoreEvents::SendGameStageStartedEvent();
}

// Adds the running stretch, the saved stretches and the ad time. With 20000 ms running, 60000
// saved and 15000 of ads, the total is 95000. Must run before the totals are sent.
void ProgressManager::ComputeTotals() {
    // Holds a point in time, not a length; the length comes from subtracting the start time.
    m_levelProgressTime = eng::Time::EpochMs();
    m_totalLevelAdWatchedDuration =
        LoadLong(Keys::CURRENT_LEVEL_AD_WATCHED_DURATION) + m_adWatchedDurationPerLevel;
    // The reported stage time includes the ad time.
    m_totalLevelProgressDuration = (m_levelProgressTime - m_levelStartTime) +
                                   LoadLong(Keys::CURRENT_LEVEL_DURATION) + m_totalLevelAdWatchedDuration;
    // Also set for a failed stage: it marks the saved durations as used up, not the stage as won.
    SaveBool(Keys::LAST_STAGE_COMPLETED, true);
}

bool ProgressManager::CompleteStage(int levelSize, int /*score*/, int stageNumber, std::string_view levelId) {
    // Taken before any change, since the analytics event at the end must name the level just
    // played, not the next one.
    const int level = m_currentLevel;
    const int stage = stageNumber < 0 ? m_currentStage : stageNumber;
    m_stageStarted = false;
    ComputeTotals();
    // Advances from the manager's own stage, whatever stage number was passed in.
    OverrideStage(m_currentStage + 1);
    GameCoreEvents::SendGameStageCompletedEvent();
    bool levelCompleted = false;
    // With a level size of 5, finishing stage 4 makes the stage 5, which wraps to 0 and raises the
    // level by one. A size of 0 or less never ends the level, so the stage just keeps counting.
    if (levelSize > 0 && m_currentStage >= levelSize) {
        OverrideStage(0);
        OverrideLevel(m_currentLevel + 1);
        GameCoreEvents::SendLevelCompletedEvent();
        levelCompleted = true;
    }
    SendLevelProgressEvent(level, stage, ProgressState::COMPLETE, m_totalLevelProgressDuration,
                           m_totalLevelAdWatchedDuration, levelId);
    return levelCompleted;
}

// Leaves the level and stage alone, so the next start repeats the same stage.
void ProgressManager::FailStage(int /*score*/, int stageNumber, std::string_view levelId) {
    const int stage = stageNumber < 0 ? m_currentStage : stageNumber;
    m_stageStarted = false;
    ComputeTotals();
    GameCoreEvents::SendGameStageFailedEvent();
    SendLevelProgressEvent(m_currentLevel, stage, ProgressState::FAIL, m_totalLevelProgressDuration,
                           m_totalLevelAdWatchedDuration, levelId);
}

void ProgressManager::QuitStage(int /*score*/, int stageNumber, std::string_view levelId) {
    const int stage = stageNumber < 0 ? m_currentStage : stageNumber;
    SendLevelProgressEvent(m_currentLevel, stage, ProgressState::QUIT, m_totalLevelProgressDuration,
                           m_totalLevelAdWatchedDuration, levelId);
}

// Saves at once and does not touch the stage; CompleteStage resets that itself.
void ProgressManager::OverrideLevel(int level) {
    m_currentLevel = level;
    SaveInt(Keys::PROGRESS_MANAGER_LEVEL_INDEX, level);
}

void ProgressManager::OverrideStage(int stage) {
    m_currentStage = stage;
    SaveInt(Keys::PROGRESS_MANAGER_STAGE_INDEX, stage);
}

void ProgressManager::SendLevelProgressEvent(int level, int stage, ProgressState state, std::int64_t duration,
                                             std::int64_t adDuration, std::string_view levelId) {
    eng::Log(eng::LogLevel::Info, "USERSTATS",
             "[USERSTATS] SendLevelProgressEvent   level: " + std::to_string(level) +
                 " , stage: " + std::to_string(stage) + " state: " + std::to_string(static_cast<int>(state)) +
                 " levelId: " + std::string(levelId));
    // Called before the analytics check because it also saves the new attempt count, which would
    // be lost whenever analytics is absent.
    const std::int32_t attempts = GetAttemptCount(levelId, state);
    ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics();
    if (!analytics) return;
    ZVCore::UseStatsManager* useStats = UseStats();
    analytics->AddEvent(std::make_shared<GameLevelProgressSchema>(
        level, stage, state, attempts, levelId, duration, adDuration,
        useStats ? useStats->GetAverageFPSPerStage() : 0.0f));
}

// Returns the attempt number to report, and on a START saves it as well. Without use stats or a
// level id it is 0 and nothing is counted.
std::int32_t ProgressManager::GetAttemptCount(std::string_view levelId, ProgressState state) {
    ZVCore::UseStatsManager* useStats = UseStats();
    if (!useStats) return 0;
    m_currentLevelId = useStats->GetLevelClientIDFromBucket();
    if (levelId.empty()) return 0;
    if (m_currentLevelId.empty()) {
        useStats->SetLevelClientID(levelId);
        m_currentLevelId.clear();
    }
    if (levelId != m_currentLevelId) {
        const std::int32_t saved = useStats->GetLevelAttemptCount(levelId);
        // A negative count marks a level with no attempts saved yet: -1 is stored and returned as
        // 0, so the first attempt is number 0. This happens for any state, not just START.
        if (saved < 0) {
            useStats->SaveGameSessionValues(levelId, saved + 1);
            return saved + 1;
        }
        m_currentLevelId = std::string(levelId);
    }
    const std::int32_t count = useStats->GetLevelAttemptCount(m_currentLevelId);
    // Only a START counts a new attempt. If the saved count is 2, START saves and returns 3, and
    // the COMPLETE, FAIL or QUIT that follows reports 3 too.
    if (state != ProgressState::START) return count;
    useStats->SaveGameSessionValues(m_currentLevelId, count + 1);
    return count + 1;
}

} // namespace ZVGameCore
