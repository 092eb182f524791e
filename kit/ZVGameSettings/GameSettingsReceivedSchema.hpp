// The analytics event the settings manager sends when a settings document arrives: how long the settings
// took and the boot count. Needs the core's event base classes.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <cstdint>

namespace ZVAnalytics::Analytics {

class GameSettingsReceivedSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_settings_received";

    // Milliseconds from the start of the settings wait.
    GameSettingsReceivedSchema(float gameSettingsDuration, std::int32_t gameBootCount)
        : ClosedSchema(EVENT_NAME) {
        SetDictValue<AnalyticParameterTypes::GameSettingsDuration>(gameSettingsDuration);
        SetDictValue<AnalyticParameterTypes::GameBootCount>(gameBootCount);
    }
};

} // namespace ZVAnalytics::Analytics
