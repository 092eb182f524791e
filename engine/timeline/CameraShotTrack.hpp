// Camera shots: while a clip covers the playhead its virtual camera is the player's shot on the brain
// (the track's bound object's brain, else the main one), blending in over the clip's first seconds. Where
// clips overlap the later one wins. Outside every clip, and when the play ends, the shot is let go.
#pragma once

#include "engine/camera/CameraBlend.hpp"
#include "engine/core/Handle.hpp"
#include "engine/timeline/TimelineTrack.hpp"

#include <vector>

namespace eng {

class VirtualCamera;

class CameraShotTrack final : public TimelineTrack {
public:
    struct Clip {
        ClipTiming timing;
        Handle<VirtualCamera> camera;
        BlendDefinition blendIn{BlendCurve::Cut, 0.0f};
    };
    using TimelineTrack::TimelineTrack;

    CameraShotTrack& AddShot(double start, double duration, VirtualCamera* camera,
                             BlendDefinition blendIn = {BlendCurve::Cut, 0.0f});
    [[nodiscard]] const std::vector<Clip>& Clips() const noexcept { return m_clips; }
    [[nodiscard]] double End() const override;
    [[nodiscard]] bool Empty() const override { return m_clips.empty(); }
    [[nodiscard]] std::unique_ptr<TrackRuntime> CreateRuntime() const override;

private:
    std::vector<Clip> m_clips;
};

} // namespace eng
