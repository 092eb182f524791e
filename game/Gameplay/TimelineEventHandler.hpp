// Distributes the numbered events that timeline clips raise (1 launches the king, 3 deletes the previous
// stage's soldiers, 4 respawns the friendly army). The scene's handler is the bound object of every
// script-control track. Needs eng_events.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/events/Event.hpp"

class TimelineEventHandler final : public eng::Component {
public:
    using TimelineEventDelegate = eng::Event<int>::Handler;

    // Payload: the clip's execution order.
    static inline eng::Event<int> EventCalledFromTimeline{eng::STATIC_HUB,
                                                          "TimelineEventHandler.EventCalledFromTimeline"};

    // Raises the event when it has subscribers.
    static void CallEventFromTimeline(int executionOrder);
};
