// Distributes the numbered events that timeline clips raise (1 launches the king, 3 deletes the previous
// stage's soldiers, 4 respawns the friendly army). Needs eng_events.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/events/Event.hpp"

// Least form: filled in with camera and cut-scenes.
class TimelineEventHandler final : public eng::Component {
public:
    // Payload: the clip's execution order.
    static inline eng::Event<int> EventCalledFromTimeline{eng::STATIC_HUB,
                                                          "TimelineEventHandler.EventCalledFromTimeline"};

    static void CallEventFromTimeline(int executionOrder) { EventCalledFromTimeline.Raise(executionOrder); }
};
