// Debug hub for performance capture and the frame-rate readout. Nothing in the kit raises or listens
// to it; tools and overlays may. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

#include <any>

namespace ZVCore {

class PerformanceEvents {
public:
    PerformanceEvents() = delete;

    // The argument is whatever the capture tool wants to pass along.
    static eng::Event<const std::any&> StartPerformanceDataCollectionEvent;
    static eng::Event<> StopPerformanceDataCollectionEvent;
    static eng::Event<bool> ActivateFPSEvent;
    static eng::Event<float> FPSValuesEvent;

    static void SendStartPerformanceDataCollectionEvent(const std::any& data);
    static void SendStopPerformanceDataCollectionEvent();
    static void SendActivateFPSEvent(bool active);
    static void SendFPSValuesEvent(float fps);
};

} // namespace ZVCore
