// The timeline track of numbered events: its clips are ScriptControlledClips and its bound object is the
// scene's TimelineEventHandler. Needs eng_timeline.
#pragma once

#include "engine/timeline/ScriptTrack.hpp"

#include <cstdint>

class ScriptControlTrack final : public eng::ScriptTrack {
public:
    using eng::ScriptTrack::ScriptTrack;

    // A clip at `start` raising `executionOrder`.
    ScriptControlTrack& AddEvent(double start, double duration, std::int32_t executionOrder);
};
