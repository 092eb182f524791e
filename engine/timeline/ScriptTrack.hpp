// Script clips: each clip makes a behaviour of its own for every play. When the playhead reaches the clip
// the behaviour hears its start (OnBehaviourPlay), then one ProcessFrame per step while the clip covers
// the playhead with the track's bound object; when the playhead leaves the clip, or the play ends, it
// hears OnBehaviourPause. A clip jumped over in one step still gets its start and one frame. Games derive
// their own track, clip and behaviour types.
#pragma once

#include "engine/timeline/TimelineTrack.hpp"

#include <memory>
#include <vector>

namespace eng {

struct PlayableFrame {
    double time = 0.0;     // the timeline's time
    double clipTime = 0.0; // time since the clip's start (clamped to the clip)
    float deltaTime = 0.0f;
};

class PlayableBehaviour {
public:
    virtual ~PlayableBehaviour() = default;
    virtual void OnBehaviourPlay(const PlayableFrame& /*frame*/) {}
    virtual void ProcessFrame(const PlayableFrame& /*frame*/, Object* /*bound*/) {}
    virtual void OnBehaviourPause(const PlayableFrame& /*frame*/) {}
};

// A clip's asset: makes the behaviour one play of the clip uses.
class PlayableClip {
public:
    virtual ~PlayableClip() = default;
    [[nodiscard]] virtual std::unique_ptr<PlayableBehaviour> CreatePlayable() const = 0;
};

struct ScriptClip {
    ClipTiming timing;
    std::shared_ptr<const PlayableClip> asset;
};

class ScriptTrack : public ClipTrack<ScriptClip> {
public:
    using Clip = ScriptClip;
    using ClipTrack::ClipTrack;

    ScriptTrack& AddClip(double start, double duration, std::shared_ptr<const PlayableClip> asset);
    [[nodiscard]] std::unique_ptr<TrackRuntime> CreateRuntime() const override;
};

} // namespace eng
