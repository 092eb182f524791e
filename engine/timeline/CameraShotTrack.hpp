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

struct CameraShotClip {
    ClipTiming timing;
    Handle<VirtualCamera> camera;
    BlendDefinition blendIn{BlendCurve::Cut, 0.0f};
};

class CameraShotTrack final : public ClipTrack<CameraShotClip> {
public:
    using Clip = CameraShotClip;
    using ClipTrack::ClipTrack;

    CameraShotTrack& AddShot(double start, double duration, VirtualCamera* camera,
                             BlendDefinition blendIn = {BlendCurve::Cut, 0.0f});
    [[nodiscard]] std::unique_ptr<TrackRuntime> CreateRuntime() const override;
};

} // namespace eng
