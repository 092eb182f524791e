// The analytics event of an item granted. Needs the core's event base classes.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace ZVAnalytics::Analytics {

class GameItemSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_item";

    GameItemSchema(std::string_view itemId, std::int32_t quantity, std::string_view context)
        : ClosedSchema(EVENT_NAME) {
        SetParameter("game_item_type", std::string(itemId));
        SetParameter("game_item_value", quantity);
        SetParameter("game_item_context", std::string(context));
    }
};

} // namespace ZVAnalytics::Analytics
