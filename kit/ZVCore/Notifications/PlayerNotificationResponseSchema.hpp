// The analytics event of an app session opened from a notification ("game_push_session"), with the
// notification's message id. Needs ClosedSchema.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <string>

namespace ZVAnalytics::Analytics {

class PlayerNotificationResponseSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_push_session";

    // An empty id when the notification carried none.
    explicit PlayerNotificationResponseSchema(std::string messageID) : ClosedSchema(EVENT_NAME) {
        SetDictValue<AnalyticParameterTypes::AppActionContext>(std::move(messageID));
    }
};

} // namespace ZVAnalytics::Analytics
