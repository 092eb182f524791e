/*
 * Holds the platform-neutral half of the notifications: a send that schedules nothing, and the
 * path from a notification's data text to an analytics event. OnUserRespondedToNotification
 * extracts the id, wraps it in a schema and passes it to SendPlayerNotificationAnalyticEvent,
 * which keeps no state and also serves the permission answer.
 */
#include "kit/ZVCore/Notifications/LocalPushNotification.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/Notifications/PlayerNotificationResponseSchema.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

namespace ZVCore {

std::int32_t LocalPushNotification::SendLocalPushNotification(std::int64_t /*inMilliseconds*/,
                                                              const std::string& /*title*/,
                                                              const std::string& /*messageBody*/,
                                                              const std::string& /*customData*/) {
    return -1;
}

// Missing and empty data skip the parser, so they report an empty id without the warning that
// unreadable data logs.
void LocalPushNotification::OnUserRespondedToNotification(const std::optional<std::string>& customData) {
    std::string id;
    if (customData && !customData->empty()) id = GetIDFromNotificationData(*customData);
    SendPlayerNotificationAnalyticEvent(
        std::make_shared<ZVAnalytics::Analytics::PlayerNotificationResponseSchema>(std::move(id)));
}

void LocalPushNotification::SendPlayerNotificationAnalyticEvent(
    const std::shared_ptr<ZVAnalytics::Analytics::ClosedSchema>& schema) {
    if (!schema) return;
    eng::Log(eng::LogLevel::Debug, LOG_CATEGORY,
             "analytics " + schema->GetEventName() + " \"" + schema->GetTextParameter("app_action_context") +
                 "\"");
    if (Umbrella::AnalyticsAccess* analytics = Umbrella::Analytics()) analytics->AddEvent(schema);
}

// For example, {"id":"a7"} gives a7 and {"id":42} gives 42, while [1] or {"id":true} falls through
// to the warning and an empty id.
std::string LocalPushNotification::GetIDFromNotificationData(std::string_view data) {
    const Value decoded = JsonSerializer::JsonDecode(data);
    const Hashtable* object = decoded.AsHashtable();
    const Value* id = object ? object->Find("id") : nullptr;
    if (id) {
        if (const std::string* text = id->AsString()) return *text;
        // Numbers are ids too; their text is the id.
        if (id->Kind() == ValueKind::Int || id->Kind() == ValueKind::Long)
            return std::to_string(id->ToLong());
    }
    // The quoted data is cut to 200 bytes, which keeps a large payload out of the log.
    eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
             "notification data without an id, reported with an empty one: " +
                 std::string(data.substr(0, 200)));
    return {};
}

} // namespace ZVCore
