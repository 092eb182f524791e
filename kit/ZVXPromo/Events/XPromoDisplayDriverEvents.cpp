/*
 * Defines the shared events and the functions that raise them. A sender calls a Send function,
 * which raises the matching event for its listeners; no state is kept here between calls.
 */
#include "kit/ZVXPromo/Events/XPromoDisplayDriverEvents.hpp"

namespace ZVXPromo::Events {

// These are namespace-level objects with static storage, so code in another file's static
// initialiser could run before they are constructed and should not use them.
eng::Event<> XPromoDisplayDriverEvents::OnSkipButtonPressedEvent{
    eng::STATIC_HUB, "XPromoDisplayDriverEvents.OnSkipButtonPressedEvent"};
eng::Event<> XPromoDisplayDriverEvents::OnDurationTimerEndedEvent{
    eng::STATIC_HUB, "XPromoDisplayDriverEvents.OnDurationTimerEndedEvent"};
eng::Event<> XPromoDisplayDriverEvents::OnExitButtonPressedEvent{
    eng::STATIC_HUB, "XPromoDisplayDriverEvents.OnExitButtonPressedEvent"};
eng::Event<bool> XPromoDisplayDriverEvents::OnAudioButtonClickedEvent{
    eng::STATIC_HUB, "XPromoDisplayDriverEvents.OnAudioButtonClickedEvent"};
eng::Event<> XPromoDisplayDriverEvents::OnDestroyedWebViewURLEvent{
    eng::STATIC_HUB, "XPromoDisplayDriverEvents.OnDestroyedWebViewURLEvent"};

void XPromoDisplayDriverEvents::SendSkipButtonPressedEvent() {
    OnSkipButtonPressedEvent.Raise();
}

void XPromoDisplayDriverEvents::SendDurationTimerEndedEvent() {
    OnDurationTimerEndedEvent.Raise();
}

void XPromoDisplayDriverEvents::SendExitButtonPressedEvent() {
    OnExitButtonPressedEvent.Raise();
}

// The flag is passed on unchanged, so the caller must send the state after the click, not before
// it.
void XPromoDisplayDriverEvents::SendOnAudioButtonClickedEvent(bool audioOn) {
    OnAudioButtonClickedEvent.Raise(audioOn);
}

void XPromoDisplayDriverEvents::SendOnDestroyedWebViewURLEvent() {
    OnDestroyedWebViewURLEvent.Raise();
}

} // namespace ZVXPromo::Events
