// The player's level and stage progress. This form keeps the indices in memory and raises the stage and
// level events; durations, save data and analytics come with the full form. Needs eng_events.
#pragma once

#include <cstdint>
#include <string_view>

namespace ZVGameCore {

// Least form: filled in with game core.
class ProgressManager {
public:
    ProgressManager() = default;

    void DoOnApplicationPause(bool /*paused*/) {}

    [[nodiscard]] std::int32_t CurrentLevel() const noexcept { return m_currentLevel; }
    [[nodiscard]] std::int32_t CurrentStage() const noexcept { return m_currentStage; }
    [[nodiscard]] std::int32_t LastActiveLevel() const noexcept { return m_lastActiveLevel; }
    [[nodiscard]] std::int32_t LastActiveStage() const noexcept { return m_lastActiveStage; }

    // A negative stage or level means the current one. The score is not used.
    void StartStage(int stage, int level, std::string_view levelId);
    // Advances the stage; at `levelSize` stages the next level starts and the answer is true.
    bool CompleteStage(int levelSize, int score, int stage, std::string_view levelId);
    void FailStage(int score, int stage, std::string_view levelId);
    void QuitStage(int /*score*/, int /*stage*/, std::string_view /*levelId*/) {}
    void OverrideLevel(int level) noexcept { m_currentLevel = level; }
    void OverrideStage(int stage) noexcept { m_currentStage = stage; }

private:
    std::int32_t m_currentLevel = 0;
    std::int32_t m_currentStage = 0;
    std::int32_t m_lastActiveLevel = 0;
    std::int32_t m_lastActiveStage = 0;
};

} // namespace ZVGameCore
