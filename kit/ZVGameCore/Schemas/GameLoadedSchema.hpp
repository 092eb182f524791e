// The analytics event of the settings wait: the boot count and whether the settings arrived in time.
// Needs the core's event base classes.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <cstdint>

namespace ZVAnalytics::Analytics {

class GameLoadedSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_loaded";

    GameLoadedSchema(std::int32_t gameBootCount, bool gameSettingsReceived) : ClosedSchema(EVENT_NAME) {
        SetParameter("game_boot_count", gameBootCount);
        SetParameter("game_settings_received", gameSettingsReceived);
    }
};

} // namespace ZVAnalytics::Analytics
