// The analytics event of a stage start, completion, failure or quit. Needs the core's event base classes.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace ZVAnalytics::Analytics {

// Turns one step of a stage attempt into an event. The constructor sets the level, stage, state
// word and attempt count for every state, then adds the timing and frame-rate parameters only for
// the two states that end an attempt with a result.
class GameLevelProgressSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_level_progress";

    // The event carries the word from StateName, not these numbers.
    enum class ProgressState : std::int32_t { START = 0, COMPLETE = 1, FAIL = 2, QUIT = 3 };

    // Play time, ad time and frame rate are reported for completions and failures only.
    GameLevelProgressSchema(std::int32_t level, std::int32_t stage, ProgressState state,
                            std::int32_t attempts, std::string_view stageId, std::int64_t levelDuration,
                            std::int64_t levelAdDuration, float frameRate)
        : ClosedSchema(EVENT_NAME) {
        SetParameter("game_level_value", level);
        SetParameter("game_stage_value", stage);
        SetParameter("game_stage_context", std::string(StateName(state)));
        SetParameter("game_stage_count", attempts);
        if (!stageId.empty()) SetParameter("game_stage_id", std::string(stageId));
        // A QUIT built with a levelDuration of 5000 therefore sends no app_play_time at all.
        if (state == ProgressState::COMPLETE || state == ProgressState::FAIL) {
            SetParameter("app_play_time", levelDuration);
            SetParameter("app_ad_time", levelAdDuration);
            SetParameter("app_frame_rate", frameRate);
        }
    }

    // FAIL leaves the switch to share the final return, so a value outside the enum also reads as
    // "fail".
    [[nodiscard]] static constexpr std::string_view StateName(ProgressState state) noexcept {
        switch (state) {
        case ProgressState::START:
            return "start";
        case ProgressState::COMPLETE:
            return "complete";
        case ProgressState::QUIT:
            return "quit";
        case ProgressState::FAIL:
            break;
        }
        return "fail";
    }
};

} // namespace ZVAnalytics::Analytics
