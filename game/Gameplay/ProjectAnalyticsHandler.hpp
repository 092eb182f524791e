// The stage statistics ("game_over_stats"): opened when a battle starts, filled and closed when it ends
// (time, outcome, formation, enemies left, army level). Needs the level manager and the analytics area.
#pragma once

#include "game/UI/LevelCompleteStatus.hpp"

#include <cstdint>

class ProjectAnalyticsHandler {
public:
    ProjectAnalyticsHandler() = delete;

    static void SendStageStartedEvent();
    // The stage time of the last SendGameOverSchema, in whole seconds.
    static void SendGameOverSchema(LevelCompleteStatus status);
    static void SendCloseEvent();
    [[nodiscard]] static std::int64_t LastStageSeconds() noexcept;
};
