// Activation: the bound object is active while a clip covers the playhead and inactive outside the clips.
// When the play ends it is left as it was.
#pragma once

#include "engine/timeline/TimelineTrack.hpp"

#include <vector>

namespace eng {

struct ActivationClip {
    ClipTiming timing;
};

class ActivationTrack final : public ClipTrack<ActivationClip> {
public:
    using ClipTrack::ClipTrack;
    ActivationTrack& AddActive(double start, double duration);
    [[nodiscard]] std::unique_ptr<TrackRuntime> CreateRuntime() const override;
};

} // namespace eng
