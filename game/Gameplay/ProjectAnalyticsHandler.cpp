#include "game/Gameplay/ProjectAnalyticsHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/LevelManager.hpp"

#include <string>

namespace {

std::int64_t s_lastStageSeconds = 0;

void EnsureReset() {
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("ProjectAnalyticsHandler", [] { s_lastStageSeconds = 0; });
}

} // namespace

// The kit's open game-over event comes with analytics; until then the statistics are only logged.
void ProjectAnalyticsHandler::SendStageStartedEvent() {
    const LevelManager* level = LevelManager::ExistingInstance();
    const int stage = GameProgressManager::CurrentStage();
    eng::Log(eng::LogLevel::Debug, "ProjectAnalyticsHandler",
             "stage started: level " + std::to_string(GameProgressManager::CurrentLevel()) + " stage " +
                 std::to_string(stage) + " " + (level ? level->GetStageName(stage) : std::string()));
}

void ProjectAnalyticsHandler::SendGameOverSchema(LevelCompleteStatus status) {
    EnsureReset();
    LevelManager* level = LevelManager::ExistingInstance();
    s_lastStageSeconds = level ? level->GetLevelTime() / 1000 : 0;
    eng::Log(eng::LogLevel::Debug, "ProjectAnalyticsHandler",
             "stage over: status " + std::to_string(static_cast<int>(status)) + " after " +
                 std::to_string(s_lastStageSeconds) + " s");
    SendCloseEvent();
}

std::int64_t ProjectAnalyticsHandler::LastStageSeconds() noexcept {
    return s_lastStageSeconds;
}
