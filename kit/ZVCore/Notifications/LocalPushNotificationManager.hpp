// Owner of the platform notification object. Standard library only.
#pragma once

#include "kit/ZVCore/Notifications/LocalPushNotification.hpp"

#include <memory>

namespace ZVCore {

class EventsQueue;

// Least form: filled in with local notifications.
class LocalPushNotificationManager {
public:
    explicit LocalPushNotificationManager(EventsQueue* eventsQueue)
        : m_pushSettings(std::make_unique<LocalPushNotification>(eventsQueue)) {}

    // The platform notification object.
    [[nodiscard]] LocalPushNotification& Settings() const noexcept { return *m_pushSettings; }

private:
    std::unique_ptr<LocalPushNotification> m_pushSettings;
};

} // namespace ZVCore
