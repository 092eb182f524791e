// The platform notification object: registers the channel, asks the permission through the start-up
// popup queue and schedules local notifications. Standard library only for now.
#pragma once

#include <cstdint>
#include <string>

namespace ZVCore {

class EventsQueue;

// Least form: filled in with local notifications.
class LocalPushNotification {
public:
    // Start-up popup queue priority of the permission request.
    static constexpr int NOTIFICATIONS_PRIORITY = 3;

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
    virtual void CancelAllLocalNotifications() {}

protected:
    EventsQueue* m_eventsQueue;
    std::int32_t m_notificationId = 0;
    std::int32_t m_notificationCount = 0;
};

} // namespace ZVCore
