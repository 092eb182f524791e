// The analytics event of the user's answer to the notification permission request
// ("game_push_notifications"). Needs ClosedSchema.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <string>

namespace ZVAnalytics::Analytics {

class PlayerNotificationSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_push_notifications";

    enum class PushNotificationAcceptance { ACCEPTED = 0, REJECTED = 1 };

    // The answer goes out as the member's name in lower case.
    explicit PlayerNotificationSchema(PushNotificationAcceptance acceptance) : ClosedSchema(EVENT_NAME) {
        SetDictValue<AnalyticParameterTypes::AppActionContext>(
            std::string(acceptance == PushNotificationAcceptance::ACCEPTED ? "accepted" : "rejected"));
    }
};

} // namespace ZVAnalytics::Analytics
