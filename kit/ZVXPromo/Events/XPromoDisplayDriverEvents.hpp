// The creative player's button and count-down hub: the on-screen buttons and the duration count-down raise
// these, and the running stage listens. Static multicast events shared by every stage, so a stage removes
// its handlers when it ends. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

namespace ZVXPromo::Events {

class XPromoDisplayDriverEvents {
public:
    XPromoDisplayDriverEvents() = delete;

    static eng::Event<> OnSkipButtonPressedEvent;
    static eng::Event<> OnDurationTimerEndedEvent;
    static eng::Event<> OnExitButtonPressedEvent;
    // True when the audio is now on.
    static eng::Event<bool> OnAudioButtonClickedEvent;
    // A stage's store view was destroyed (the player is back in the creative).
    static eng::Event<> OnDestroyedWebViewURLEvent;

    static void SendSkipButtonPressedEvent();
    static void SendDurationTimerEndedEvent();
    static void SendExitButtonPressedEvent();
    static void SendOnAudioButtonClickedEvent(bool audioOn);
    static void SendOnDestroyedWebViewURLEvent();
};

} // namespace ZVXPromo::Events
