// Activation: the bound object is active while a clip covers the playhead and inactive outside the clips.
// When the play ends it is left as it was.
#pragma once

#include "engine/timeline/TimelineTrack.hpp"

#include <vector>

namespace eng {

class ActivationTrack final : public TimelineTrack {
public:
    using TimelineTrack::TimelineTrack;
    ActivationTrack& AddActive(double start, double duration);
    [[nodiscard]] const std::vector<ClipTiming>& Clips() const noexcept { return m_clips; }
    [[nodiscard]] double End() const override;
    [[nodiscard]] bool Empty() const override { return m_clips.empty(); }
    [[nodiscard]] std::unique_ptr<TrackRuntime> CreateRuntime() const override;

private:
    std::vector<ClipTiming> m_clips;
};

} // namespace eng
