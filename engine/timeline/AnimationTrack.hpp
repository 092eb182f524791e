// Animation: when the playhead reaches a clip (once per play), the bound object's animator plays the
// clip's state, cross-fading over the clip's fade when it has one.
#pragma once

#include "engine/timeline/TimelineTrack.hpp"

#include <string>
#include <vector>

namespace eng {

struct AnimationClip {
    ClipTiming timing;
    std::string state;
    float crossFade = 0.0f;
    int layer = 0;
};

class AnimationTrack final : public ClipTrack<AnimationClip> {
public:
    using Clip = AnimationClip;
    using ClipTrack::ClipTrack;
    AnimationTrack& AddState(double start, double duration, std::string state, float crossFade = 0.0f,
                             int layer = 0);
    [[nodiscard]] std::unique_ptr<TrackRuntime> CreateRuntime() const override;
};

} // namespace eng
