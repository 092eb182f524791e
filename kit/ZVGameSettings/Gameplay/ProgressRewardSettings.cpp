/*
 * Binds the progress-reward keys to their fields and works out the progress a completed level
 * earns, along with the screen's timings. A per-completion override is tried first and the default
 * fills the gaps.
 */
#include "kit/ZVGameSettings/Gameplay/ProgressRewardSettings.hpp"

#include "kit/ZVGameSettings/Gameplay/SettingsGuards.hpp"

namespace ZVGameSettings::GameSettings {

void GameSettings::ProgressRewardSettings::AddMappings() {
    AddMapping("progressTowardsRewardDefault", &ProgressRewardSettings::progressTowardsRewardDefault);
    AddMapping("progressTowardsRewardOverride", &ProgressRewardSettings::progressTowardsRewardOverride);
    AddMapping("fillLerpTime", &ProgressRewardSettings::fillLerpTime);
    AddMapping("isEnabled", &ProgressRewardSettings::isEnabled);
    AddMapping("useRewardAd", &ProgressRewardSettings::useRewardAd);
    AddMapping("adLocation", &ProgressRewardSettings::adLocation);
    AddMapping("timeBeforeNoThanksShown", &ProgressRewardSettings::timeBeforeNoThanksShown);
}

// The index counts from 0. With overrides 10 and -1 and a default of 25, index 0 earns 10, while
// index 1 (negative entry) and index 2 (past the end) earn 25.
std::int32_t GameSettings::ProgressRewardSettings::GetRewardIncreaseForLevel(
    std::int64_t levelCompletionIndex) const noexcept {
    if (progressTowardsRewardOverride && levelCompletionIndex >= 0 &&
        static_cast<std::uint64_t>(levelCompletionIndex) < progressTowardsRewardOverride->size()) {
        const std::int32_t entry =
            (*progressTowardsRewardOverride)[static_cast<std::size_t>(levelCompletionIndex)];
        // An entry of 0 is a real override: that completion earns no progress.
        if (entry >= 0) return entry;
    }
    return progressTowardsRewardDefault;
}

float GameSettings::ProgressRewardSettings::GetFillLerpSeconds() const noexcept {
    // Keeps fractions, unlike the whole-second getter below: 250 ms gives 0.25.
    return fillLerpTime > 0 ? static_cast<float>(fillLerpTime) / 1000.0f : 0.0f;
}

std::int64_t GameSettings::ProgressRewardSettings::GetTimeBeforeNoThanksSeconds() const noexcept {
    return SettingsGuards::WholeSecondsFromMs(timeBeforeNoThanksShown);
}

} // namespace ZVGameSettings::GameSettings
