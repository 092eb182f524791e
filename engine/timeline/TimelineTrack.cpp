/*
 * Decides which clips a step touches, and tidies clip times before they are used.
 */
#include "engine/timeline/TimelineTrack.hpp"

#include "engine/timeline/TimelinePlayer.hpp"

#include <cmath>

namespace eng {

bool TrackStep::Reached(const ClipTiming& clip) const noexcept {
    if (first) return Covers(clip);
    // The span leaves out `previous` and includes `time`: a zero-length clip at 3 is reached by
    // the step 2 to 3, not by 3 to 4.
    return clip.start <= time && clip.End() > previous;
}

bool TrackStep::Covers(const ClipTiming& clip) const noexcept {
    return clip.start <= time && time <= clip.End();
}

bool TrackStep::StillPlaying() const noexcept {
    const TimelinePlayer* live = handle.Get();
    return live != nullptr && live->Generation() == generation;
}

ClipTiming SaneTiming(ClipTiming timing) noexcept {
    if (!std::isfinite(timing.start) || timing.start < 0.0) timing.start = 0.0;
    if (!std::isfinite(timing.duration) || timing.duration < 0.0) timing.duration = 0.0;
    return timing;
}

} // namespace eng
