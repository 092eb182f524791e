/*
 * Binds the manager to the Android notification object; the concrete type behind the base pointer
 * is chosen here alone.
 */
#include "kit/ZVCore/Notifications/LocalPushNotificationManager.hpp"

#include "kit/ZVCore/Notifications/AndroidPushNotification.hpp"

namespace ZVCore {

LocalPushNotificationManager::LocalPushNotificationManager(EventsQueue* eventsQueue)
    : m_pushSettings(std::make_unique<AndroidPushNotification>(eventsQueue)) {}

LocalPushNotificationManager::~LocalPushNotificationManager() = default;

} // namespace ZVCore
