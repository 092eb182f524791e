// The OS app-event bridge: a component on the persistent object "AppDelegateLoudspeaker" that turns the
// platform's application messages into static events. Needs eng_core and eng_events.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/events/Event.hpp"

#include <string_view>

namespace ZVCore {

// Least form: filled in with the app-event bridge.
class AppDelegateLoudspeaker : public eng::Component {
public:
    static constexpr const char* OBJECT_NAME = "AppDelegateLoudspeaker";
    static constexpr std::string_view MEMORY_WARNING_MESSAGE =
        "_BroadcastUIApplicationDidReceiveMemoryWarningNotification";

    static eng::Event<> ReceivedMemoryWarning;
    static eng::Event<> ApplicationReadyToRecieveMessages;

    // Announces that the kit listens; from then on the platform delivers its messages.
    void SetReadyForMessages();
    static void SendReadyToRecieveMessagesEvent();

protected:
    void OnMessage(std::string_view method, std::string_view argument) override;
};

} // namespace ZVCore
