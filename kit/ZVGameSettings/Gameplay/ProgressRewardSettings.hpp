// The progress-reward section of the gameplay settings ("gameplaySettings" > "progressRewardSettings"):
// progress per completed level towards the next cosmetic. Needs the settings document (GameSettings.hpp).
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {

class GameSettings::ProgressRewardSettings : public ZVServer::Requests::ServerObjectBase {
public:
    // Progress per completed level.
    std::int32_t progressTowardsRewardDefault = 0;
    // Progress for the n-th completion; an entry below 0, or n past the end, uses the default.
    std::optional<std::vector<std::int32_t>> progressTowardsRewardOverride;
    // ms of the bar's fill animation.
    std::int64_t fillLerpTime = 0;
    bool isEnabled = false;
    bool useRewardAd = false;
    std::optional<std::string> adLocation;
    // ms before the decline button.
    std::int64_t timeBeforeNoThanksShown = 0;

    void AddMappings() override;

    [[nodiscard]] std::int32_t GetRewardIncreaseForLevel(std::int64_t levelCompletionIndex) const noexcept;
    // The fill's duration in seconds; 0 (fill at once) for a setting of 0 or less.
    [[nodiscard]] float GetFillLerpSeconds() const noexcept;
    [[nodiscard]] std::int64_t GetTimeBeforeNoThanksSeconds() const noexcept;
};

} // namespace ZVGameSettings::GameSettings
