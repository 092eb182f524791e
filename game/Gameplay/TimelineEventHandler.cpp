/*
 * Relays a timeline clip's number to subscribers, silently when none.
 */
#include "game/Gameplay/TimelineEventHandler.hpp"

void TimelineEventHandler::CallEventFromTimeline(int executionOrder) {
    if (!EventCalledFromTimeline.Empty()) EventCalledFromTimeline.Raise(executionOrder);
}
