/*
 * Reads the current level and stage from the core's progress manager, looked up afresh on each
 * call; both getters return 0 while the core or its progress manager is missing.
 */
#include "game/Gameplay/GameProgressManager.hpp"

#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

namespace {

ZVCore::Umbrella::GameCoreAccess::ProgressManagerAccess* Progress() {
    ZVCore::Umbrella::GameCoreAccess* core = ZVCore::Umbrella::GameCore();
    return core ? core->ProgressManager() : nullptr;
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
