/*
 * Receives the broadcast plugin's messages through OnMessage and raises the static event that
 * matches each name. SetReadyForMessages opens the flow by starting the plugin. One receiver
 * handle, shared by all bridges, decides which of them may raise: OnCreate claims it when it is
 * empty, and OnMessage moves it when its holder can no longer serve. Listeners subscribe to the
 * class and not to a bridge object, so such a move does not affect them.
 */
#include "kit/ZVCore/Device/AppDelegateLoudspeaker.hpp"

#include "engine/core/Handle.hpp"
#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/AndroidBridge.hpp"
#include "engine/sdk/AndroidPlugins.hpp"

namespace ZVCore {

// Defines one static event and builds its hub name from the member name: OpenURL becomes
// "AppDelegateLoudspeaker.OpenURL". Type and name must match the declaration in the class.
#define ZV_LOUDSPEAKER_EVENT(type, name)                                                                     \
    type AppDelegateLoudspeaker::name{eng::STATIC_HUB, "AppDelegateLoudspeaker." #name};
ZV_LOUDSPEAKER_EVENT(eng::Event<const std::string&>, RegisteredForRemoteNotifications)
ZV_LOUDSPEAKER_EVENT(eng::Event<>, FailedToRegisterForRemoteNotifications)
ZV_LOUDSPEAKER_EVENT(eng::Event<const std::string&>, ReceivedRemoteNotification)
ZV_LOUDSPEAKER_EVENT(eng::Event<>, ReceivedLocalNotification)
ZV_LOUDSPEAKER_EVENT(eng::Event<const std::string&>, OpenURL)
ZV_LOUDSPEAKER_EVENT(eng::Event<>, ReceivedMemoryWarning)
ZV_LOUDSPEAKER_EVENT(eng::Event<>, SignificantTimeChange)
ZV_LOUDSPEAKER_EVENT(eng::Event<>, WillChangeStatusBarFrame)
ZV_LOUDSPEAKER_EVENT(eng::Event<>, WillChangeStatusBarOrientation)
ZV_LOUDSPEAKER_EVENT(eng::Event<>, ApplicationDidFinishLaunching)
ZV_LOUDSPEAKER_EVENT(eng::Event<>, ApplicationDidBecomeActive)
ZV_LOUDSPEAKER_EVENT(eng::Event<>, ApplicationWillResignActive)
ZV_LOUDSPEAKER_EVENT(eng::Event<>, ApplicationWillTerminate)
ZV_LOUDSPEAKER_EVENT(eng::Event<>, ApplicationReadyToRecieveMessages)
#undef ZV_LOUDSPEAKER_EVENT

namespace {

// The engine hands a message to every active object of the name, but one plugin message is one OS event:
// the first bridge that hears it raises it, the others stay quiet while it lives and is active.
eng::Handle<AppDelegateLoudspeaker>& Receiver() {
    static eng::Handle<AppDelegateLoudspeaker> receiver;
    // Being a local static, the hook is registered once, on the first call. It empties the handle,
    // so a holder is not carried across a reset of the statics.
    static const eng::ResetHookId reset =
        eng::StaticRegistry::Register("AppDelegateLoudspeaker.receiver", [] { receiver.Reset(); });
    (void)reset;
    return receiver;
}

} // namespace

void AppDelegateLoudspeaker::OnCreate() {
    // With two bridges, the first one created keeps the role until OnMessage finds it unable to
    // serve.
    if (!Receiver()) Receiver() = *this;
}

void AppDelegateLoudspeaker::SetReadyForMessages() {
    // Raised before the plugin starts, so listeners can get ready ahead of its first message. It
    // has therefore gone out even when the start below fails.
    SendReadyToRecieveMessagesEvent();
    const eng::sdk::BridgeResult started =
        eng::sdk::AndroidBridge::CallStatic(eng::sdk::BROADCAST_CLASS, "Start");
    if (!started.ok)
        eng::Log(eng::LogLevel::Warning, "device",
                 "app-event broadcast plugin did not start: " + started.error);
}

void AppDelegateLoudspeaker::SendReadyToRecieveMessagesEvent() {
    ApplicationReadyToRecieveMessages.Raise();
}

bool AppDelegateLoudspeaker::Broadcast(std::string_view method, std::string_view argument) {
    // The events with a payload take a string reference, so the view is copied once here; the
    // other events ignore the argument.
    const std::string text(argument);
    if (method == REGISTERED_FOR_REMOTE_NOTIFICATIONS_MESSAGE) {
        RegisteredForRemoteNotifications.Raise(text);
    } else if (method == FAILED_TO_REGISTER_FOR_REMOTE_NOTIFICATIONS_MESSAGE) {
        FailedToRegisterForRemoteNotifications.Raise();
    } else if (method == RECEIVED_REMOTE_NOTIFICATION_MESSAGE) {
        ReceivedRemoteNotification.Raise(text);
    } else if (method == RECEIVED_LOCAL_NOTIFICATION_MESSAGE) {
        ReceivedLocalNotification.Raise();
    } else if (method == OPEN_URL_MESSAGE) {
        OpenURL.Raise(text);
    } else if (method == MEMORY_WARNING_MESSAGE) {
        ReceivedMemoryWarning.Raise();
    } else if (method == SIGNIFICANT_TIME_CHANGE_MESSAGE) {
        SignificantTimeChange.Raise();
    } else if (method == WILL_CHANGE_STATUS_BAR_FRAME_MESSAGE) {
        WillChangeStatusBarFrame.Raise();
    } else if (method == WILL_CHANGE_STATUS_BAR_ORIENTATION_MESSAGE) {
        WillChangeStatusBarOrientation.Raise();
    } else if (method == DID_FINISH_LAUNCHING_MESSAGE) {
        ApplicationDidFinishLaunching.Raise();
    } else if (method == DID_BECOME_ACTIVE_MESSAGE) {
        ApplicationDidBecomeActive.Raise();
    } else if (method == WILL_RESIGN_ACTIVE_MESSAGE) {
        ApplicationWillResignActive.Raise();
    } else if (method == WILL_TERMINATE_MESSAGE) {
        ApplicationWillTerminate.Raise();
    } else {
        // An unknown name raises nothing, so a new message needs its own constant, event and
        // branch.
        return false;
    }
    return true;
}

void AppDelegateLoudspeaker::OnMessage(std::string_view method, std::string_view argument) {
    // Bound by reference, so the assignment below changes the shared handle and not a local copy.
    eng::Handle<AppDelegateLoudspeaker>& receiver = Receiver();
    const AppDelegateLoudspeaker* current = receiver.Get();
    // If the first bridge holds the role and is deactivated, the next message to reach the second
    // makes that one the receiver. The first then stays quiet even when active again, until the
    // second is gone or inactive.
    if (!current || current->IsDestroyed() || !current->Owner().ActiveInHierarchy()) receiver = *this;
    // Checked after the takeover, so a bridge that has just gained the role raises this very
    // message.
    if (receiver.Get() != this) return;
    (void)Broadcast(method, argument);
}

} // namespace ZVCore
