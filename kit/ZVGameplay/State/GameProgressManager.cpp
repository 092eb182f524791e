/*
 * Forwards stage and level calls to the game core's progress manager and keeps no progress of its
 * own. Each call looks the manager up afresh, so it works as soon as one exists and does nothing,
 * or returns 0 or false, while there is none.
 */
#include "kit/ZVGameplay/State/GameProgressManager.hpp"

#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"

namespace ZVGameplay {
namespace {

ZVCore::Umbrella::GameCoreAccess::ProgressManagerAccess* Progress() {
    ZVCore::Umbrella::GameCoreAccess* gameCore = ZVCore::Umbrella::GameCore();
    return gameCore ? gameCore->ProgressManager() : nullptr;
}

} // namespace

int GameProgressManager::CurrentLevel() {
    auto* progress = Progress();
    return progress ? progress->GetCurrentLevel() : 0;
}

int GameProgressManager::CurrentStage() {
    auto* progress = Progress();
    return progress ? progress->GetCurrentStage() : 0;
}

void GameProgressManager::StartStage() {
    if (auto* progress = Progress()) progress->StartStage(-1, -1, {});
}

bool GameProgressManager::CompleteStage(int levelSize, int score) {
    auto* progress = Progress();
    // False means either no progress manager or a stage that did not complete the level; the
    // caller cannot tell the two apart.
    return progress && progress->CompleteStage(levelSize, score, -1, {});
}

void GameProgressManager::FailStage() {
    if (auto* progress = Progress()) progress->FailStage(-1, -1, {});
}

void GameProgressManager::OverrideLevel(int level) {
    if (auto* progress = Progress()) progress->OverrideLevel(level);
}

void GameProgressManager::OverrideStage(int stage) {
    if (auto* progress = Progress()) progress->OverrideStage(stage);
}

} // namespace ZVGameplay
