// The double-or-triple reward buttons of the level-complete screen ("gameOverVideoRewardButton") and of
// the offline-earnings popup ("offlineEarningsVideoRewardButton"). Needs the settings document.
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace ZVGameSettings::GameSettings {

class GameSettings::VideoRewardButtonSettings : public ZVServer::Requests::ServerObjectBase {
public:
    std::optional<std::string> adLocationDouble;
    std::optional<std::string> adLocationTriple;
    // Sub-key of the saved count of ignored double offers.
    std::optional<std::string> earningsType;
    // Once the double offer was ignored this many times the triple is offered.
    std::int32_t ignoreDoubleTargetShowTriple = 0;
    // Seconds (not ms) before the collect button.
    std::int64_t collectButtonDelayTime = 0;
    // ms; used in whole seconds.
    std::int64_t doubleTripleButtonDelayTime = 0;
    bool resetDoubleIgnoreCount = false;

    void AddMappings() override;

    // Never negative.
    [[nodiscard]] std::int64_t GetCollectButtonDelaySeconds() const noexcept {
        return collectButtonDelayTime > 0 ? collectButtonDelayTime : 0;
    }
    [[nodiscard]] std::int64_t GetDoubleTripleButtonDelaySeconds() const noexcept;
};

} // namespace ZVGameSettings::GameSettings
