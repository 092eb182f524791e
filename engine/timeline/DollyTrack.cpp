/*
 * Computes a path position from the clips and the timeline's time, then sets it on the bound
 * object's virtual camera. PositionAt keeps no state between calls, so jumping back in time gives
 * the same result as playing there.
 */
#include "engine/timeline/DollyTrack.hpp"

#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Object.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

class DollyRuntime final : public TrackRuntime {
public:
    explicit DollyRuntime(const DollyTrack& track) : m_track(track) {}

    void Evaluate(const TrackStep& step) override {
        VirtualCamera* camera = step.bound ? step.bound->GetComponent<VirtualCamera>() : nullptr;
        if (!camera) return;
        if (const std::optional<float> position = m_track.PositionAt(step.time))
            camera->SetPathPosition(*position);
    }

private:
    DollyTrack m_track;
};

} // namespace

DollyTrack& DollyTrack::AddMove(double start, double duration, float from, float to, Ease ease) {
    if (!std::isfinite(from)) from = 0.0f;
    if (!std::isfinite(to)) to = from;
    m_clips.push_back({SaneTiming({start, duration}), from, to, ease});
    // PositionAt stops at the first clip that starts later than the time, so the list must stay
    // sorted. The stable sort keeps clips with equal starts in the order they were added.
    std::stable_sort(m_clips.begin(), m_clips.end(),
                     [](const Clip& a, const Clip& b) { return a.timing.start < b.timing.start; });
    return *this;
}

std::optional<float> DollyTrack::PositionAt(double time) const {
    std::optional<float> position;
    for (const Clip& clip : m_clips) {
        if (clip.timing.start > time) break;
        // Also catches a zero duration, which would otherwise divide by zero below.
        if (time >= clip.timing.End() || !(clip.timing.duration > 0.0)) {
            position = clip.to;
        } else {
            const float t = static_cast<float>((time - clip.timing.start) / clip.timing.duration);
            // A move from 2 to 6 starting at 1 for 4 seconds has t = 0.5 at time 3; if the ease
            // yields 0.5 there, the position is 4.
            position = clip.from + (clip.to - clip.from) * EaseValue(clip.ease, t);
        }
    }
    return position;
}

std::unique_ptr<TrackRuntime> DollyTrack::CreateRuntime() const {
    return std::make_unique<DollyRuntime>(*this);
}

} // namespace eng
