// A timeline: tracks of clips and a length. Built by content code, shared by the players that play it.
#pragma once

#include "engine/timeline/TimelineTrack.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class TimelineAsset {
public:
    explicit TimelineAsset(std::string name = {}) : m_name(std::move(name)) {}

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    // Adds a track and returns it for its clips; tracks are bound by their index.
    template <class T, class... Args> T& AddTrack(Args&&... args) {
        auto track = std::make_shared<T>(std::forward<Args>(args)...);
        T& out = *track;
        m_tracks.push_back(std::move(track));
        return out;
    }
    [[nodiscard]] const std::vector<std::shared_ptr<TimelineTrack>>& Tracks() const noexcept {
        return m_tracks;
    }
    [[nodiscard]] int TrackCount() const noexcept { return static_cast<int>(m_tracks.size()); }
    // Index of the first track with that name, or -1.
    [[nodiscard]] int TrackIndex(std::string_view name) const;

    // The set length, else the end of the last clip (0 for a timeline with no clips).
    [[nodiscard]] double Duration() const;
    // Non-finite or negative lengths clear it (the clips decide again).
    void SetDuration(double seconds);

private:
    std::string m_name;
    std::vector<std::shared_ptr<TimelineTrack>> m_tracks;
    std::optional<double> m_duration;
};

} // namespace eng
