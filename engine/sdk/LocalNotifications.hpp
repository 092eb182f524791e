// The local notifications simulator: channels, scheduling and cancelling, arrivals, the notification
// that opened the app, and the permission request. Needs eng_events, eng_core (Time) and the SDK pump.
#pragma once

#include "engine/events/Event.hpp"
#include "engine/sdk/SdkCallLog.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::sdk {

struct ChannelSettings {
    std::string id{};
    std::string name{};
    std::string description{};
    int importance = 3; // the platform's default importance
    std::string group{};
    bool showsBadge = false;
    bool lights = false;
    bool vibration = false;
    bool bypassesDoNotDisturb = false;
};

struct Notification {
    std::string title{};
    std::string text{};
    std::int64_t fireTimeLocalMs = 0; // local wall-clock milliseconds since 1970 (UTC plus the offset)
    std::string smallIcon{};
    std::string largeIcon{};
    std::string data{};
};

struct ScheduledNotification {
    int id = 0;
    std::string channel{};
    Notification notification;
};

enum class NotificationPermission { Pending, Allowed, Denied };

// A permission request; its status is read by polling (a frame at a time).
class NotificationPermissionRequest {
public:
    NotificationPermissionRequest() = default;
    [[nodiscard]] NotificationPermission Status() const;

private:
    friend class LocalNotifications;
    struct Shared;
    explicit NotificationPermissionRequest(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    std::shared_ptr<Shared> m_shared;
};

// Fire times are local wall-clock time; an arrival is raised on the main thread once its time has come
// while the app runs. The permission status moves from pending to its scripted answer after a latency.
class LocalNotifications {
public:
    static constexpr double DEFAULT_PERMISSION_SECONDS = 0.5;

    static void RegisterChannel(ChannelSettings channel);
    [[nodiscard]] static std::vector<ChannelSettings> Channels();

    // The id (from 1 up) of the scheduled notification; -1 (logged) for a channel that is not registered.
    [[nodiscard]] static int Schedule(const Notification& notification, std::string_view channelId);
    // Every scheduled notification and every one shown so far.
    static void CancelAll();
    [[nodiscard]] static std::vector<ScheduledNotification> Scheduled();
    // Notifications that arrived (were shown) since the last reset, oldest first.
    [[nodiscard]] static std::vector<ScheduledNotification> Arrived();
    // Raised on the main thread when a scheduled notification's fire time has passed.
    [[nodiscard]] static Event<const ScheduledNotification&>& OnNotificationReceived();

    // The notification whose tap opened the app, if any (scripted; none by default).
    [[nodiscard]] static std::optional<ScheduledNotification> OpenedNotification();
    static void ScriptOpenedNotification(std::optional<ScheduledNotification> notification);

    // Starts the permission dialog. Once allowed, later requests read Allowed from the next frame on
    // without a dialog; after a denial the dialog shows again.
    [[nodiscard]] static NotificationPermissionRequest RequestPermission();
    // How later dialogs answer (default Allowed after DEFAULT_PERMISSION_SECONDS); NEVER keeps them pending.
    static void ScriptPermission(NotificationPermission answer,
                                 double delaySeconds = DEFAULT_PERMISSION_SECONDS);

    // Local wall-clock time now, as fire times count it.
    [[nodiscard]] static std::int64_t LocalNowMs();

    // "RegisterChannel" (id), "Schedule" (title, text, fire time, small icon, large icon, data, channel),
    // "CancelAll", "RequestPermission".
    [[nodiscard]] static std::vector<SdkCall> Calls();
    static void Reset();
};

} // namespace eng::sdk
