#include "kit/ZVCore/Events/PerformanceEvents.hpp"

namespace ZVCore {

eng::Event<const std::any&> PerformanceEvents::StartPerformanceDataCollectionEvent{
    eng::STATIC_HUB, "PerformanceEvents.StartPerformanceDataCollectionEvent"};
eng::Event<> PerformanceEvents::StopPerformanceDataCollectionEvent{
    eng::STATIC_HUB, "PerformanceEvents.StopPerformanceDataCollectionEvent"};
eng::Event<bool> PerformanceEvents::ActivateFPSEvent{eng::STATIC_HUB, "PerformanceEvents.ActivateFPSEvent"};
eng::Event<float> PerformanceEvents::FPSValuesEvent{eng::STATIC_HUB, "PerformanceEvents.FPSValuesEvent"};

void PerformanceEvents::SendStartPerformanceDataCollectionEvent(const std::any& data) {
    StartPerformanceDataCollectionEvent.RaiseUnguarded(data);
}

void PerformanceEvents::SendStopPerformanceDataCollectionEvent() {
    StopPerformanceDataCollectionEvent.RaiseUnguarded();
}

void PerformanceEvents::SendActivateFPSEvent(bool active) {
    ActivateFPSEvent.RaiseUnguarded(active);
}

void PerformanceEvents::SendFPSValuesEvent(float fps) {
    FPSValuesEvent.RaiseUnguarded(fps);
}

} // namespace ZVCore
