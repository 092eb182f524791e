// The consent area's events: whether the player may be tracked, raised on every evaluation, and its twin
// raised 2 s later. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

namespace ZVGDPR {

class GDPREvents {
public:
    GDPREvents() = delete;

    static inline eng::Event<bool> GDPRCanTrackEvent{eng::STATIC_HUB, "GDPREvents.GDPRCanTrackEvent"};
    static inline eng::Event<bool> DelayedGDPRCanTrackEvent{eng::STATIC_HUB,
                                                            "GDPREvents.DelayedGDPRCanTrackEvent"};

    static void SendGDPRCanTrackEvent(bool canTrack) {
        if (!GDPRCanTrackEvent.Empty()) GDPRCanTrackEvent.Raise(canTrack);
    }
    static void SendDelayedGDPRCanTrackEvent(bool canTrack) {
        if (!DelayedGDPRCanTrackEvent.Empty()) DelayedGDPRCanTrackEvent.Raise(canTrack);
    }
};

} // namespace ZVGDPR
