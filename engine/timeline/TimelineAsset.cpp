/*
 * Finds tracks by name, the first match winning, and gives the timeline's length: the explicit one
 * if set, else the latest end among its non-empty tracks.
 */
#include "engine/timeline/TimelineAsset.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

int TimelineAsset::TrackIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        if (m_tracks[i]->Name() == name) return static_cast<int>(i);
    }
    return -1;
}

double TimelineAsset::Duration() const {
    if (m_duration) return *m_duration;
    double end = 0.0;
    for (const auto& track : m_tracks) {
        if (!track->Empty()) end = std::max(end, track->End());
    }
    return end;
}

void TimelineAsset::SetDuration(double seconds) {
    if (std::isfinite(seconds) && seconds >= 0.0) {
        m_duration = seconds;
    } else {
        // A negative or non-finite value drops the explicit length, so Duration follows the tracks
        // again.
        m_duration.reset();
    }
}

} // namespace eng
