// The analytics events of upgrades and reward buttons: "progression" and "player_interaction". Needs the
// core's event base classes.
#pragma once

#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ZVGameplay {

class UpgradeProgressionSchema : public ZVAnalytics::Analytics::ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "progression";

    UpgradeProgressionSchema(std::string_view itemName, std::int32_t value) : ClosedSchema(EVENT_NAME) {
        SetParameter("app_action_type", std::string(itemName));
        SetParameter("app_action_value", value);
    }
};

class RewardInteractionSchema : public ZVAnalytics::Analytics::ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "player_interaction";

    // `action` is the interaction's name ("COLLECT", "DOUBLE", "TRIPLE", "ACCEPT").
    RewardInteractionSchema(std::string_view context, std::string_view action, std::int32_t value)
        : ClosedSchema(EVENT_NAME) {
        SetParameter("app_action_context", std::string(context));
        SetParameter("app_action_type", std::string(action));
        SetParameter("app_action_value", value);
    }
};

inline void PostGameplayEvent(std::shared_ptr<ZVAnalytics::Analytics::ClosedSchema> schema) {
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::move(schema));
}

} // namespace ZVGameplay
