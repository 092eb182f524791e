// The kit's core event hub: back button, popup shown/closed, pause and quit fan-out, splash completion,
// canvas change. Static multicast events (eng::Event); a Send... call reaches every subscriber in order
// and lets a subscriber's exception through to the sender. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

namespace ZVCore {

class PopUpBase;

class CoreEvents {
public:
    CoreEvents() = delete;

    // Every active popup listens; nothing in the kit raises it (a host may, for a hardware back key).
    static eng::Event<> SystemBackPressed;
    static eng::Event<PopUpBase&> PopupShown;
    static eng::Event<PopUpBase&> PopupClosed;
    static eng::Event<bool> highPriorityOnApplicationPause;
    static eng::Event<bool> lowPriorityOnApplicationPause;
    static eng::Event<> highPriorityOnApplicationQuit;
    static eng::Event<> lowPriorityOnApplicationQuit;
    static eng::Event<> newPlayRecorded;
    static eng::Event<> OnIDFACompleted;
    // True when a splash ran, false when there was none.
    static eng::Event<bool> OnSplashScreenCompleted;
    static eng::Event<> OnCanvasChanged;

    static void SendSystemBackPressedEvent();
    static void SendPopupShownEvent(PopUpBase& popup);
    static void SendPopupClosedEvent(PopUpBase& popup);
    static void SendHighPriorityOnApplicationPauseEvent(bool paused);
    static void SendLowPriorityOnApplicationPauseEvent(bool paused);
    static void SendHighPriorityOnApplicationQuitEvent();
    static void SendLowPriorityOnApplicationQuitEvent();
    static void SendNewPlayRecordedEvent();
    static void SendOnIDFACompleted();
    static void SendOnSplashScreenCompleted(bool splashShown);
    static void SendOnCanvasChangedEvent();
};

} // namespace ZVCore
