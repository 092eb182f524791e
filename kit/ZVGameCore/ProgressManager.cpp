#include "kit/ZVGameCore/ProgressManager.hpp"

#include "kit/ZVGameCore/GameCoreEvents.hpp"

namespace ZVGameCore {

void ProgressManager::StartStage(int stage, int level, std::string_view /*levelId*/) {
    m_lastActiveStage = stage < 0 ? m_currentStage : stage;
    m_lastActiveLevel = level < 0 ? m_currentLevel : level;
    GameCoreEvents::SendGameStageStartedEvent();
}

bool ProgressManager::CompleteStage(int levelSize, int /*score*/, int stage, std::string_view /*levelId*/) {
    m_currentStage = (stage < 0 ? m_currentStage : stage) + 1;
    GameCoreEvents::SendGameStageCompletedEvent();
    if (levelSize <= 0 || m_currentStage < levelSize) return false;
    m_currentStage = 0;
    ++m_currentLevel;
    GameCoreEvents::SendLevelCompletedEvent();
    return true;
}

void ProgressManager::FailStage(int /*score*/, int /*stage*/, std::string_view /*levelId*/) {
    GameCoreEvents::SendGameStageFailedEvent();
}

} // namespace ZVGameCore
