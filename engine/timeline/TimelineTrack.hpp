// A timeline's track: a kind of clip laid out in time, evaluated by the player through a runtime made
// afresh at each play (the track itself is shared and never changes while it plays).
#pragma once

#include "engine/core/Handle.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Object;
class TimelinePlayer;

struct ClipTiming {
    double start = 0.0;
    double duration = 0.0;
    [[nodiscard]] double End() const noexcept { return start + duration; }
};

// One evaluation of a track: the playhead moved from `previous` to `time` (a first step, at the start of
// a play or a loop, covers `time` alone).
struct TrackStep {
    TimelinePlayer* player = nullptr;
    Handle<TimelinePlayer> handle; // reads empty once the player is destroyed
    Object* bound = nullptr;       // the track's bound object, or null
    double previous = 0.0;
    double time = 0.0;
    float deltaTime = 0.0f;
    bool first = false;
    std::uint64_t generation = 0;

    // The clip is inside this step: it covers the playhead, or the playhead passed over it.
    [[nodiscard]] bool Reached(const ClipTiming& clip) const noexcept;
    // The clip covers the playhead.
    [[nodiscard]] bool Covers(const ClipTiming& clip) const noexcept;
    // The play this step belongs to is still going (callbacks may stop or destroy the player).
    [[nodiscard]] bool StillPlaying() const noexcept;
};

class TrackRuntime {
public:
    virtual ~TrackRuntime() = default;
    virtual void Evaluate(const TrackStep& step) = 0;
    // The playhead wrapped round: clips may fire again.
    virtual void Restart() {}
    // The play ended or was stopped.
    virtual void Stop(const TrackStep& /*step*/) {}
};

class TimelineTrack {
public:
    explicit TimelineTrack(std::string name = {}) : m_name(std::move(name)) {}
    virtual ~TimelineTrack() = default;
    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    // End of the last clip.
    [[nodiscard]] virtual double End() const = 0;
    [[nodiscard]] virtual bool Empty() const = 0;
    [[nodiscard]] virtual std::unique_ptr<TrackRuntime> CreateRuntime() const = 0;

private:
    std::string m_name;
};

// Clip times with NaN, infinite or negative parts become 0.
[[nodiscard]] ClipTiming SaneTiming(ClipTiming timing) noexcept;

// A track of clips of one kind, each with a `timing`.
template <class Clip> class ClipTrack : public TimelineTrack {
public:
    using TimelineTrack::TimelineTrack;
    [[nodiscard]] const std::vector<Clip>& Clips() const noexcept { return m_clips; }
    [[nodiscard]] double End() const override {
        double end = 0.0;
        for (const Clip& clip : m_clips)
            end = std::max(end, clip.timing.End());
        return end;
    }
    [[nodiscard]] bool Empty() const override { return m_clips.empty(); }

protected:
    std::vector<Clip> m_clips;
};

} // namespace eng
