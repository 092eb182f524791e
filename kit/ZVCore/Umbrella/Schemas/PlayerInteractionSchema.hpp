// The analytics event "player_interaction": what was interacted with, the action and a value. Needs
// ClosedSchema.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace ZVAnalytics::Analytics {

class PlayerInteractionSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "player_interaction";

    enum class InteractionAction {
        TOGGLED = 0,
        COLLECT = 1,
        DOUBLE = 2,
        TRIPLE = 3,
        ACCEPT = 4,
        DECLINE = 5,
        CORRECT = 6,
        WRONG = 7,
        CLICK = 8,
        EXIT = 9,
        NONE = 10
    };

    [[nodiscard]] static std::string_view ActionName(InteractionAction action) noexcept;

    // The action goes out as its name.
    PlayerInteractionSchema(const std::string& context, InteractionAction action, std::int32_t value);
    // Any action text, sent unchanged.
    PlayerInteractionSchema(const std::string& context, const std::string& action, std::int32_t value);
};

} // namespace ZVAnalytics::Analytics
