// The platform notification object's base: what every platform's local notifications offer the kit,
// the notification count, and the analytics events of permission answers and opening notifications.
// Needs the facade (analytics) and the kit's JSON reader.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZVAnalytics::Analytics {
class ClosedSchema;
}

namespace ZVCore {

class EventsQueue;

class LocalPushNotification {
public:
    // Start-up popup queue priority of the permission request.
    static constexpr int NOTIFICATIONS_PRIORITY = 3;
    // Log category of the notification objects.
    static constexpr std::string_view LOG_CATEGORY = "notifications";

    // The queue may be null (nothing is asked then); it must outlive this object.
    explicit LocalPushNotification(EventsQueue* eventsQueue) : m_eventsQueue(eventsQueue) {}
    virtual ~LocalPushNotification() = default;
    LocalPushNotification(const LocalPushNotification&) = delete;
    LocalPushNotification& operator=(const LocalPushNotification&) = delete;

    virtual void Initialise() { m_notificationId = 0; }
    virtual void DoOnApplicationPause(bool /*pause*/) {}
    // The platform's id of the scheduled notification; -1 when nothing was scheduled.
    virtual std::int32_t SendLocalPushNotification(std::int64_t inMilliseconds, const std::string& title,
                                                   const std::string& messageBody,
                                                   const std::string& customData);
    virtual void CheckNotificationReceived() {}
    // Reports the session opened by a notification carrying `customData` (none: a notification without
    // data).
    virtual void OnUserRespondedToNotification(const std::optional<std::string>& customData);
    virtual void CancelAllLocalNotifications() {}

    // Passes the event to the facade's analytics; dropped without that area.
    static void
    SendPlayerNotificationAnalyticEvent(const std::shared_ptr<ZVAnalytics::Analytics::ClosedSchema>& schema);
    // The "id" member of a notification's data as text. Data that is not a JSON object, or has no id,
    // gives an empty id (logged): an opening notification must never stop the start.
    [[nodiscard]] static std::string GetIDFromNotificationData(std::string_view data);

    // Notifications that arrived while the app ran, as saved.
    [[nodiscard]] std::int32_t NotificationCount() const noexcept { return m_notificationCount; }

protected:
    EventsQueue* m_eventsQueue;
    std::int32_t m_notificationId = 0;
    std::int32_t m_notificationCount = 0;
};

} // namespace ZVCore
