// Animation: when the playhead reaches a clip (once per play), the bound object's animator plays the
// clip's state, cross-fading over the clip's fade when it has one.
#pragma once

#include "engine/timeline/TimelineTrack.hpp"

#include <string>
#include <vector>

namespace eng {

class AnimationTrack final : public TimelineTrack {
public:
    struct Clip {
        ClipTiming timing;
        std::string state;
        float crossFade = 0.0f;
        int layer = 0;
    };
    using TimelineTrack::TimelineTrack;
    AnimationTrack& AddState(double start, double duration, std::string state, float crossFade = 0.0f,
                             int layer = 0);
    [[nodiscard]] const std::vector<Clip>& Clips() const noexcept { return m_clips; }
    [[nodiscard]] double End() const override;
    [[nodiscard]] bool Empty() const override { return m_clips.empty(); }
    [[nodiscard]] std::unique_ptr<TrackRuntime> CreateRuntime() const override;

private:
    std::vector<Clip> m_clips;
};

} // namespace eng
