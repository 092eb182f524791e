/*
 * Adds event clips to a timeline track, returning the track so calls can be chained.
 */
#include "game/Gameplay/ScriptControlTrack.hpp"

#include "game/Gameplay/ScriptControlledClip.hpp"

ScriptControlTrack& ScriptControlTrack::AddEvent(double start, double duration, std::int32_t executionOrder) {
    AddClip(start, duration, std::make_shared<ScriptControlledClip>(executionOrder));
    return *this;
}
