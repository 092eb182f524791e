// Owner of the platform notification object: start-up makes it with the start-up popup queue, then
// initialises it once and forwards every pause and return of the app. Needs the notification objects.
#pragma once

#include "kit/ZVCore/Notifications/LocalPushNotification.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace ZVCore {

class EventsQueue;

class LocalPushNotificationManager {
public:
    // The queue must outlive the manager.
    explicit LocalPushNotificationManager(EventsQueue* eventsQueue);
    ~LocalPushNotificationManager();
    LocalPushNotificationManager(const LocalPushNotificationManager&) = delete;
    LocalPushNotificationManager& operator=(const LocalPushNotificationManager&) = delete;

    // The platform notification object.
    [[nodiscard]] LocalPushNotification& Settings() const noexcept { return *m_pushSettings; }

    void Initialise() { m_pushSettings->Initialise(); }
    void DoOnApplicationPause(bool pause) { m_pushSettings->DoOnApplicationPause(pause); }
    // The platform's id of the scheduled notification; -1 when nothing was scheduled.
    std::int32_t SendLocalPushNotification(std::int64_t inMilliseconds, const std::string& title,
                                           const std::string& messageBody, const std::string& customData) {
        return m_pushSettings->SendLocalPushNotification(inMilliseconds, title, messageBody, customData);
    }

private:
    std::unique_ptr<LocalPushNotification> m_pushSettings;
};

} // namespace ZVCore
