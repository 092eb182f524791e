// The video player simulator: plays a local video file on later main-thread frames through the SDK pump.
// A playable file is a video stand-in: the text "DVKVIDEO" followed by its length in seconds; any other
// or missing file reports an error. Reports the first frame (the player is then prepared), each loop point
// and the end, and counts frames at a nominal rate; a test can delay or withhold the first frame and run a
// video to its end at once. Main thread only. Needs the SDK pump.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng::sdk {

class VideoPlayer : public std::enable_shared_from_this<VideoPlayer> {
public:
    static constexpr std::string_view STAND_IN_MAGIC = "DVKVIDEO";
    // Frames per second of a stand-in: a 5 s stand-in has 250 frames.
    static constexpr double FRAME_RATE = 50.0;

    [[nodiscard]] static std::shared_ptr<VideoPlayer> Create();
    // The length of a stand-in, none for anything else.
    [[nodiscard]] static std::optional<double> ReadStandIn(std::string_view bytes);

    // Opens the file and starts playing it; the first frame or the error follows on a later frame.
    void Play(std::string path);
    void Stop();
    void SetLooping(bool looping) noexcept { m_looping = looping; }
    void SetMuted(bool muted) noexcept { m_muted = muted; }

    std::function<void()> onFirstFrame;
    std::function<void()> onLoopPoint;
    std::function<void()> onEnd;
    std::function<void(const std::string& message)> onError;

    // ---- what a test does ----
    // The video reaches its end now: a loop point when looping, else the end.
    void ReachEnd();
    // Players opened from now on show their first frame this many clock seconds later (NEVER: never).
    static void SetPrepareDelay(double seconds) noexcept;

    // The first frame of the current file is shown.
    [[nodiscard]] bool IsPrepared() const noexcept { return m_prepared; }
    [[nodiscard]] std::int64_t FrameCount() const noexcept;
    // The frame shown now, counted from the first frame or the last loop point.
    [[nodiscard]] std::int64_t Frame() const noexcept;

    [[nodiscard]] bool IsPlaying() const noexcept { return m_playing; }
    [[nodiscard]] bool IsMuted() const noexcept { return m_muted; }
    [[nodiscard]] bool IsLooping() const noexcept { return m_looping; }
    [[nodiscard]] const std::string& Path() const noexcept { return m_path; }

private:
    VideoPlayer() = default;
    void Later(std::string what, double delay, std::function<void(VideoPlayer&)> task);
    void ScheduleEnd();

    std::string m_path;
    double m_length = 0;
    bool m_playing = false;
    bool m_looping = false;
    bool m_muted = false;
    bool m_prepared = false;
    double m_shownSince = 0;
    std::uint64_t m_generation = 0;
};

} // namespace eng::sdk
