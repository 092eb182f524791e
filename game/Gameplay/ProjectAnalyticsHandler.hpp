// The stage statistics: the stage clock and what a stage's end reports. Needs the level manager.
#pragma once

#include "game/UI/LevelCompleteStatus.hpp"

#include <cstdint>

class ProjectAnalyticsHandler {
public:
    ProjectAnalyticsHandler() = delete;

    static void SendStageStartedEvent();
    // The stage time of the last SendGameOverSchema, in whole seconds.
    static void SendGameOverSchema(LevelCompleteStatus status);
    static void SendCloseEvent() {}
    [[nodiscard]] static std::int64_t LastStageSeconds() noexcept;
};
