// Local notifications on the phone's notification service: the app's channel, the permission request
// through the start-up popup queue, the configured notifications scheduled while the app is in the
// background and cancelled when it returns, arrivals counted, and the notification that opened the app.
// Needs the notifications SDK (engine/sdk), the facade (save data, settings, localisation, analytics)
// and CoroutineHelper.
#pragma once

#include "engine/events/EventToken.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/sdk/LocalNotifications.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/Notifications/LocalPushNotification.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZVCore {

class AndroidPushNotification final : public LocalPushNotification {
public:
    // The app's notification icon resources.
    static constexpr std::string_view GAME_ICON_SMALL = "game_icon_small";
    static constexpr std::string_view GAME_ICON_LARGE = "game_icon_large";
    static constexpr std::string_view CHANNEL_ID = "Brontavel 3D_Default";
    static constexpr std::string_view CHANNEL_NAME = "Brontavel 3D_Notification_Channel";
    static constexpr std::string_view CHANNEL_DESCRIPTION = "Brontavel 3D Android Push Notification";

    explicit AndroidPushNotification(EventsQueue* eventsQueue);
    // Stops a running permission request and leaves the queue and the arrival event.
    ~AndroidPushNotification() override;

    // Loads the count, queues the permission request, registers the channel, cancels everything left
    // from earlier runs, starts counting arrivals and reports an opening notification.
    void Initialise() override;
    // To the background: schedules the configured notifications. Back: cancels them all and reports an
    // opening notification.
    void DoOnApplicationPause(bool pause) override;
    std::int32_t SendLocalPushNotification(std::int64_t inMilliseconds, const std::string& title,
                                           const std::string& messageBody,
                                           const std::string& customData) override;
    void CheckNotificationReceived() override;
    // The argument is not used: the platform says which notification, if any, opened the app.
    void OnUserRespondedToNotification(const std::optional<std::string>& customData) override;
    void CancelAllLocalNotifications() override;

    // The queue's turn: asks the user (unless already allowed), then lets the queue go on.
    void RequestUserPermission();

    // The data a configured notification carries: {"id":"<messageId>"}, written as JSON so any id
    // reads back whole.
    [[nodiscard]] static std::string MakeCustomData(std::string_view messageId);

private:
    void RegisterForAndroidNotifications();
    eng::Routine RequestNotificationPermission();
    void HandleNotificationReceived(const eng::sdk::ScheduledNotification& notification);
    void LeaveQueue();
    [[nodiscard]] EventsQueue::Event PermissionEvent();

    eng::sdk::ChannelSettings m_androidNotificationChannel;
    eng::sdk::Notification m_notification;
    eng::EventToken m_receivedSubscription;
    eng::RoutineHandle m_permissionRoutine;
};

} // namespace ZVCore
