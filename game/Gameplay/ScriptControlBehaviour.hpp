// A timeline clip's event: fires once per play of its clip, however many frames the clip spans, when the
// track is bound to a TimelineEventHandler. Order 0 sends the friendly army to the active castle's centre;
// any other order goes out through the handler's event. Needs eng_timeline.
#pragma once

#include "engine/timeline/ScriptTrack.hpp"

#include <cstdint>

class ScriptControlBehaviour final : public eng::PlayableBehaviour {
public:
    static constexpr std::int32_t RUN_TO_CASTLE_ORDER = 0;

    ScriptControlBehaviour() = default;
    explicit ScriptControlBehaviour(std::int32_t executionOrder) noexcept
        : m_executionOrder(executionOrder) {}

    void OnBehaviourPlay(const eng::PlayableFrame& frame) override;
    void ProcessFrame(const eng::PlayableFrame& frame, eng::Object* bound) override;

    [[nodiscard]] std::int32_t ExecutionOrder() const noexcept { return m_executionOrder; }
    [[nodiscard]] bool EventCalled() const noexcept { return m_eventCalled; }

private:
    bool m_eventCalled = false;
    std::int32_t m_executionOrder = 0;
};
