// Dolly moves: the bound object's virtual camera rides its dolly path from one path position to another
// over each clip (eased), and holds the last position reached until the next clip.
#pragma once

#include "engine/animation/Easing.hpp"
#include "engine/timeline/TimelineTrack.hpp"

#include <optional>
#include <vector>

namespace eng {

struct DollyClip {
    ClipTiming timing;
    float from = 0.0f;
    float to = 1.0f;
    Ease ease = Ease::InOutQuad;
};

class DollyTrack final : public ClipTrack<DollyClip> {
public:
    using Clip = DollyClip;
    using ClipTrack::ClipTrack;

    DollyTrack& AddMove(double start, double duration, float from, float to, Ease ease = Ease::InOutQuad);
    [[nodiscard]] std::unique_ptr<TrackRuntime> CreateRuntime() const override;
    // Path position at `time`, or none before the first clip.
    [[nodiscard]] std::optional<float> PositionAt(double time) const;
};

} // namespace eng
