/*
 * Defines the hub's event and raises it, which ZVLoadManager does when nothing holds the gate.
 */
#include "kit/ZVGameCore/ZVLoadEvents.hpp"

namespace ZVGameCore {

eng::Event<> ZVLoadEvents::LoadScreenClosedEvent{eng::STATIC_HUB, "ZVLoadEvents.LoadScreenClosedEvent"};

void ZVLoadEvents::SendLoadScreenClosedEvent() {
    LoadScreenClosedEvent.Raise();
}

} // namespace ZVGameCore
