// A timeline clip that raises a numbered event: each play of the clip gets a fresh copy of its template
// behaviour. Needs eng_timeline.
#pragma once

#include "engine/timeline/ScriptTrack.hpp"
#include "game/Gameplay/ScriptControlBehaviour.hpp"

class ScriptControlledClip final : public eng::PlayableClip {
public:
    ScriptControlledClip() = default;
    explicit ScriptControlledClip(std::int32_t executionOrder) : templateBehaviour(executionOrder) {}

    // The behaviour each play copies (its execution order is set per clip).
    ScriptControlBehaviour templateBehaviour;

    [[nodiscard]] std::unique_ptr<eng::PlayableBehaviour> CreatePlayable() const override;
};
