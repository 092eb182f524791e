/*
 * Ties the document keys of the double-or-triple reward buttons to their members and gives the
 * button delay in whole seconds.
 */
#include "kit/ZVGameSettings/Gameplay/VideoRewardButtonSettings.hpp"

#include "kit/ZVGameSettings/Gameplay/SettingsGuards.hpp"

namespace ZVGameSettings::GameSettings {

void GameSettings::VideoRewardButtonSettings::AddMappings() {
    AddMapping("adLocationDouble", &VideoRewardButtonSettings::adLocationDouble);
    AddMapping("adLocationTriple", &VideoRewardButtonSettings::adLocationTriple);
    AddMapping("earningsType", &VideoRewardButtonSettings::earningsType);
    AddMapping("ignoreDoubleTargetShowTriple", &VideoRewardButtonSettings::ignoreDoubleTargetShowTriple);
    // This delay is held in seconds while the next one is in milliseconds, so the two raw fields
    // must not be compared or swapped.
    AddMapping("collectButtonDelayTime", &VideoRewardButtonSettings::collectButtonDelayTime);
    AddMapping("doubleTripleButtonDelayTime", &VideoRewardButtonSettings::doubleTripleButtonDelayTime);
    AddMapping("resetDoubleIgnoreCount", &VideoRewardButtonSettings::resetDoubleIgnoreCount);
}

// Rounds toward zero and never goes below 0: 2500 ms gives 2, and -1 gives 0.
std::int64_t GameSettings::VideoRewardButtonSettings::GetDoubleTripleButtonDelaySeconds() const noexcept {
    return SettingsGuards::WholeSecondsFromMs(doubleTripleButtonDelayTime);
}

} // namespace ZVGameSettings::GameSettings
