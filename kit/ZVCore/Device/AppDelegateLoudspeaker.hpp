// The OS app-event bridge: a component on the persistent object "AppDelegateLoudspeaker" that turns the
// broadcast plugin's application messages into static events. Start-up makes two such objects; they feed
// the same events, and each message is raised once. Needs eng_core, eng_events and eng_sdk.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/events/Event.hpp"

#include <string>
#include <string_view>

namespace ZVCore {

class AppDelegateLoudspeaker : public eng::Component {
public:
    static constexpr const char* OBJECT_NAME = "AppDelegateLoudspeaker";

    // Message names the plugin addresses to OBJECT_NAME.
    static constexpr std::string_view REGISTERED_FOR_REMOTE_NOTIFICATIONS_MESSAGE =
        "_BroadcastUIApplicationDidRegisterForRemoteNotificationsNotification";
    static constexpr std::string_view FAILED_TO_REGISTER_FOR_REMOTE_NOTIFICATIONS_MESSAGE =
        "_BroadcastUIApplicationDidFailToRegisterForRemoteNotificationsNotification";
    static constexpr std::string_view RECEIVED_REMOTE_NOTIFICATION_MESSAGE =
        "_BroadcastUIApplicationDidReceiveRemoteNotificationNotification";
    static constexpr std::string_view RECEIVED_LOCAL_NOTIFICATION_MESSAGE =
        "_BroadcastUIApplicationDidReceiveLocalNotificationNotification";
    static constexpr std::string_view OPEN_URL_MESSAGE = "_BroadcastUIApplicationDidOpenURL";
    static constexpr std::string_view MEMORY_WARNING_MESSAGE =
        "_BroadcastUIApplicationDidReceiveMemoryWarningNotification";
    static constexpr std::string_view SIGNIFICANT_TIME_CHANGE_MESSAGE =
        "_BroadcastUIApplicationSignificantTimeChangeNotification";
    static constexpr std::string_view WILL_CHANGE_STATUS_BAR_FRAME_MESSAGE =
        "_BroadcastUIApplicationWillChangeStatusBarFrameNotification";
    static constexpr std::string_view WILL_CHANGE_STATUS_BAR_ORIENTATION_MESSAGE =
        "_BroadcastUIApplicationWillChangeStatusBarOrientationNotification";
    static constexpr std::string_view DID_FINISH_LAUNCHING_MESSAGE =
        "_BroadcastUIApplicationDidFinishLaunchingNotification";
    static constexpr std::string_view DID_BECOME_ACTIVE_MESSAGE =
        "_BroadcastUIApplicationDidBecomeActiveNotification";
    static constexpr std::string_view WILL_RESIGN_ACTIVE_MESSAGE =
        "_BroadcastUIApplicationWillResignActiveNotification";
    static constexpr std::string_view WILL_TERMINATE_MESSAGE =
        "_BroadcastUIApplicationWillTerminateNotification";

    static eng::Event<const std::string&> RegisteredForRemoteNotifications; // token
    static eng::Event<> FailedToRegisterForRemoteNotifications;
    static eng::Event<const std::string&> ReceivedRemoteNotification; // payload
    static eng::Event<> ReceivedLocalNotification;
    static eng::Event<const std::string&> OpenURL; // url
    static eng::Event<> ReceivedMemoryWarning;
    static eng::Event<> SignificantTimeChange;
    static eng::Event<> WillChangeStatusBarFrame;
    static eng::Event<> WillChangeStatusBarOrientation;
    static eng::Event<> ApplicationDidFinishLaunching;
    static eng::Event<> ApplicationDidBecomeActive;
    static eng::Event<> ApplicationWillResignActive;
    static eng::Event<> ApplicationWillTerminate;
    static eng::Event<> ApplicationReadyToRecieveMessages;

    // Announces that the kit listens, then starts the broadcast plugin, which from then on delivers its
    // messages.
    void SetReadyForMessages();
    static void SendReadyToRecieveMessagesEvent();

    // Raises the event of one plugin message; false for a message name it does not know.
    static bool Broadcast(std::string_view method, std::string_view argument);

protected:
    void OnCreate() override;
    void OnMessage(std::string_view method, std::string_view argument) override;
};

} // namespace ZVCore
