// Static hub of the loading gate. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

namespace ZVGameCore {

class ZVLoadEvents {
public:
    ZVLoadEvents() = delete;

    // The last object holding the loading screen let go.
    static eng::Event<> LoadScreenClosedEvent;
    static void SendLoadScreenClosedEvent();
};

} // namespace ZVGameCore
