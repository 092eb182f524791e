#include "kit/ZVCore/Device/AppDelegateLoudspeaker.hpp"

namespace ZVCore {

eng::Event<> AppDelegateLoudspeaker::ReceivedMemoryWarning{eng::STATIC_HUB,
                                                           "AppDelegateLoudspeaker.ReceivedMemoryWarning"};
eng::Event<> AppDelegateLoudspeaker::ApplicationReadyToRecieveMessages{
    eng::STATIC_HUB, "AppDelegateLoudspeaker.ApplicationReadyToRecieveMessages"};

void AppDelegateLoudspeaker::SetReadyForMessages() {
    SendReadyToRecieveMessagesEvent();
}

void AppDelegateLoudspeaker::SendReadyToRecieveMessagesEvent() {
    ApplicationReadyToRecieveMessages.Raise();
}

void AppDelegateLoudspeaker::OnMessage(std::string_view method, std::string_view /*argument*/) {
    if (method == MEMORY_WARNING_MESSAGE) ReceivedMemoryWarning.Raise();
}

} // namespace ZVCore
