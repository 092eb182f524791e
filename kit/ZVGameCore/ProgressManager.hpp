// The player's level and stage progress: indices kept in the game-core bucket, stage-attempt durations
// that survive pauses and restarts, and the level-progress analytics event. Needs the facade's core
// (save data, use statistics) and analytics areas, and eng_events.
#pragma once

#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace ZVCore {
class UseStatsManager;
}

namespace ZVGameCore {

class ProgressManager {
public:
    using ProgressState = ZVAnalytics::Analytics::GameLevelProgressSchema::ProgressState;

    // Legacy keys of the gameplay kit's bucket, read once.
    static constexpr std::string_view LEGACY_LEVEL_KEY = "progress_manager_level";
    static constexpr std::string_view LEGACY_STAGE_KEY = "progress_manager_stage";

    // Loads the indices, moves legacy progress over and listens to ad display times.
    ProgressManager();
    ~ProgressManager();
    ProgressManager(const ProgressManager&) = delete;
    ProgressManager& operator=(const ProgressManager&) = delete;

    // On pause the running attempt's time is banked; on resume its clock restarts.
    void DoOnApplicationPause(bool paused);

    [[nodiscard]] std::int32_t CurrentLevel() const noexcept { return m_currentLevel; }
    [[nodiscard]] std::int32_t CurrentStage() const noexcept { return m_currentStage; }
    [[nodiscard]] std::int32_t LastActiveLevel() const noexcept { return m_lastActiveLevel; }
    [[nodiscard]] std::int32_t LastActiveStage() const noexcept { return m_lastActiveStage; }

    // A negative stage or level means the current one. The score is not used.
    void StartStage(int stageNumber, int levelNumber, std::string_view levelId);
    // Advances the stage; at `levelSize` stages the next level starts and the answer is true.
    bool CompleteStage(int levelSize, int score, int stageNumber, std::string_view levelId);
    void FailStage(int score, int stageNumber, std::string_view levelId);
    // Reports the totals of the last completion or failure (0 after a start).
    void QuitStage(int score, int stageNumber, std::string_view levelId);
    void OverrideLevel(int level);
    void OverrideStage(int stage);

    [[nodiscard]] bool IsStageRunning() const noexcept { return m_stageStarted; }
    // The stage time reported with the last completion or failure, ms (ad time included).
    [[nodiscard]] std::int64_t TotalLevelProgressDuration() const noexcept {
        return m_totalLevelProgressDuration;
    }

private:
    void HandleAdDisplayedDuration(std::int64_t durationMs);
    void ComputeTotals();
    void SendLevelProgressEvent(int level, int stage, ProgressState state, std::int64_t duration,
                                std::int64_t adDuration, std::string_view levelId);
    [[nodiscard]] std::int32_t GetAttemptCount(std::string_view levelId, ProgressState state);
    [[nodiscard]] ZVCore::UseStatsManager* UseStats();

    std::int32_t m_currentLevel = 0;
    std::int32_t m_currentStage = 0;
    std::int32_t m_lastActiveLevel = 0;
    std::int32_t m_lastActiveStage = 0;
    std::int64_t m_levelStartTime = 0;
    std::int64_t m_levelDurationUntilPause = 0;
    std::int64_t m_levelProgressTime = 0;
    std::int64_t m_totalLevelAdWatchedDuration = 0;
    std::int64_t m_totalLevelProgressDuration = 0;
    std::int64_t m_adWatchedDurationPerLevel = 0;
    bool m_stageStarted = false;
    std::string m_currentLevelId;
    ZVCore::UseStatsManager* m_useStatsManager = nullptr;
};

} // namespace ZVGameCore
