#include "kit/ZVCore/Events/CoreEvents.hpp"

namespace ZVCore {

eng::Event<> CoreEvents::SystemBackPressed{eng::STATIC_HUB, "CoreEvents.SystemBackPressed"};
eng::Event<PopUpBase&> CoreEvents::PopupShown{eng::STATIC_HUB, "CoreEvents.PopupShown"};
eng::Event<PopUpBase&> CoreEvents::PopupClosed{eng::STATIC_HUB, "CoreEvents.PopupClosed"};
eng::Event<bool> CoreEvents::highPriorityOnApplicationPause{eng::STATIC_HUB,
                                                            "CoreEvents.highPriorityOnApplicationPause"};
eng::Event<bool> CoreEvents::lowPriorityOnApplicationPause{eng::STATIC_HUB,
                                                           "CoreEvents.lowPriorityOnApplicationPause"};
eng::Event<> CoreEvents::highPriorityOnApplicationQuit{eng::STATIC_HUB,
                                                       "CoreEvents.highPriorityOnApplicationQuit"};
eng::Event<> CoreEvents::lowPriorityOnApplicationQuit{eng::STATIC_HUB,
                                                      "CoreEvents.lowPriorityOnApplicationQuit"};
eng::Event<> CoreEvents::newPlayRecorded{eng::STATIC_HUB, "CoreEvents.newPlayRecorded"};
eng::Event<> CoreEvents::OnIDFACompleted{eng::STATIC_HUB, "CoreEvents.OnIDFACompleted"};
eng::Event<bool> CoreEvents::OnSplashScreenCompleted{eng::STATIC_HUB, "CoreEvents.OnSplashScreenCompleted"};
eng::Event<> CoreEvents::OnCanvasChanged{eng::STATIC_HUB, "CoreEvents.OnCanvasChanged"};

void CoreEvents::SendSystemBackPressedEvent() {
    SystemBackPressed.RaiseUnguarded();
}

void CoreEvents::SendPopupShownEvent(PopUpBase& popup) {
    PopupShown.RaiseUnguarded(popup);
}

void CoreEvents::SendPopupClosedEvent(PopUpBase& popup) {
    PopupClosed.RaiseUnguarded(popup);
}

void CoreEvents::SendHighPriorityOnApplicationPauseEvent(bool paused) {
    highPriorityOnApplicationPause.RaiseUnguarded(paused);
}

void CoreEvents::SendLowPriorityOnApplicationPauseEvent(bool paused) {
    lowPriorityOnApplicationPause.RaiseUnguarded(paused);
}

void CoreEvents::SendHighPriorityOnApplicationQuitEvent() {
    highPriorityOnApplicationQuit.RaiseUnguarded();
}

void CoreEvents::SendLowPriorityOnApplicationQuitEvent() {
    lowPriorityOnApplicationQuit.RaiseUnguarded();
}

void CoreEvents::SendNewPlayRecordedEvent() {
    newPlayRecorded.RaiseUnguarded();
}

void CoreEvents::SendOnIDFACompleted() {
    OnIDFACompleted.RaiseUnguarded();
}

void CoreEvents::SendOnSplashScreenCompleted(bool splashShown) {
    OnSplashScreenCompleted.RaiseUnguarded(splashShown);
}

void CoreEvents::SendOnCanvasChangedEvent() {
    OnCanvasChanged.RaiseUnguarded();
}

} // namespace ZVCore
