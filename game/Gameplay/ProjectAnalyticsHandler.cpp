/*
 * Reports one battle as a statistics event. The start call adds the event with level and stage;
 * the end call joins it, fills in the result and closes it. The last stage time is also kept in a
 * file-level variable, which LastStageSeconds reads without needing analytics.
 */
#include "game/Gameplay/ProjectAnalyticsHandler.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace {

using ZVAnalytics::Analytics::GameOverStatsSchema;

std::int64_t s_lastStageSeconds = 0;

// The function-local static registers the hook on the first call only; the hook puts the kept time
// back to 0 when the registry resets.
void EnsureReset() {
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("ProjectAnalyticsHandler", [] { s_lastStageSeconds = 0; });
}

// The characters go through unsigned char because std::tolower has undefined behaviour for
// negative values other than EOF.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// Without a level manager the event is still sent, with an empty stage name.
void ProjectAnalyticsHandler::SendStageStartedEvent() {
    ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics();
    if (!analytics) return;
    const LevelManager* level = LevelManager::ExistingInstance();
    const int stage = GameProgressManager::CurrentStage();
    analytics->AddEvent(
        std::make_shared<GameOverStatsSchema>(std::nullopt, GameProgressManager::CurrentLevel(),
                                              level ? level->GetStageName(stage) : std::string(), stage));
}

void ProjectAnalyticsHandler::SendGameOverSchema(LevelCompleteStatus status) {
    EnsureReset();
    LevelManager* level = LevelManager::ExistingInstance();
    const std::int64_t stageMs = level ? level->GetLevelTime() : 0;
    // Stored before the analytics check, so the time is available even when no event can be sent.
    // Integer division drops the rest: 12999 ms gives 12 s.
    s_lastStageSeconds = stageMs / 1000;
    ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics();
    if (!analytics) return;
    const FormationManager* formations = FormationManager::ExistingInstance();
    const std::string formation =
        formations ? Lower(formations->GetCurrentFormationClientID()) : std::string();
    FlockManager* flock = FlockManager::Instance();
    // Team 1 is the enemy side; without a flock manager the count is 0.
    const auto enemies = flock ? static_cast<std::int32_t>(flock->GetPawnsInTeam(1).size()) : 0;
    if (std::shared_ptr<GameOverStatsSchema> event = analytics->GetOrJoinEvent<GameOverStatsSchema>()) {
        event->SetGameStageDuration(stageMs / 1000);
        // PIP_FAIL alone counts as failed; any other status is reported as a success.
        event->SetGameStageOutcome(status == LevelCompleteStatus::PIP_FAIL
                                       ? GameOverStatsSchema::CompletedStatus::FAILED
                                       : GameOverStatsSchema::CompletedStatus::SUCCESS);
        event->SetGameStagePlayerObjectID(formation);
        event->SetGameStageEnvObjectCount(enemies);
        event->SetGameStagePlayerObjectCount(
            ZVGameplay::UpgradeManager::GetLevel(ProjectUpgradeManager::ARMY_SIZE));
    }
    // Runs even when no event could be joined above.
    SendCloseEvent();
}

void ProjectAnalyticsHandler::SendCloseEvent() {
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->CloseEvent<GameOverStatsSchema>();
}

std::int64_t ProjectAnalyticsHandler::LastStageSeconds() noexcept {
    return s_lastStageSeconds;
}
