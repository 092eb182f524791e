// Dolly moves: the bound object's virtual camera rides its dolly path from one path position to another
// over each clip (eased), and holds the last position reached until the next clip.
#pragma once

#include "engine/animation/Easing.hpp"
#include "engine/timeline/TimelineTrack.hpp"

#include <optional>
#include <vector>

namespace eng {

class DollyTrack final : public TimelineTrack {
public:
    struct Clip {
        ClipTiming timing;
        float from = 0.0f;
        float to = 1.0f;
        Ease ease = Ease::InOutQuad;
    };
    using TimelineTrack::TimelineTrack;

    DollyTrack& AddMove(double start, double duration, float from, float to, Ease ease = Ease::InOutQuad);
    [[nodiscard]] const std::vector<Clip>& Clips() const noexcept { return m_clips; }
    [[nodiscard]] double End() const override;
    [[nodiscard]] bool Empty() const override { return m_clips.empty(); }
    [[nodiscard]] std::unique_ptr<TrackRuntime> CreateRuntime() const override;
    // Path position at `time`, or none before the first clip.
    [[nodiscard]] std::optional<float> PositionAt(double time) const;

private:
    std::vector<Clip> m_clips;
};

} // namespace eng
