#include "engine/sdk/VideoPlayer.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/SdkPump.hpp"
#include "engine/storage/Files.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace eng::sdk {

namespace {
double s_prepareDelay = 0.0;
const ResetHookId s_resetHook =
    StaticRegistry::Register("eng::sdk::VideoPlayer", [] { s_prepareDelay = 0.0; });
} // namespace

void VideoPlayer::SetPrepareDelay(double seconds) noexcept {
    s_prepareDelay = seconds;
}

std::int64_t VideoPlayer::FrameCount() const noexcept {
    return static_cast<std::int64_t>(std::llround(m_length * FRAME_RATE));
}

std::int64_t VideoPlayer::Frame() const noexcept {
    if (!m_prepared) return 0;
    const double shown = (Time::RealtimeSinceStartup() - m_shownSince) * FRAME_RATE;
    // The cast cuts toward zero, so 0.05 s after the first frame is 2.5, shown as frame 2; past
    // the end the count stays at FrameCount.
    return std::clamp(static_cast<std::int64_t>(shown), std::int64_t{0}, FrameCount());
}

std::shared_ptr<VideoPlayer> VideoPlayer::Create() {
    // The private constructor rules out make_shared; Later needs a shared owner for
    // weak_from_this.
    return std::shared_ptr<VideoPlayer>(new VideoPlayer());
}

std::optional<double> VideoPlayer::ReadStandIn(std::string_view bytes) {
    if (!bytes.starts_with(STAND_IN_MAGIC)) return std::nullopt;
    std::string_view rest = bytes.substr(STAND_IN_MAGIC.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\n'))
        rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r' || rest.back() == ' '))
        rest.remove_suffix(1);
    double length = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), length);
    // The number must use up the whole trimmed text: "DVKVIDEO 5\n" gives 5, while "DVKVIDEO 5s",
    // a zero or a NaN gives none.
    if (error != std::errc() || end != rest.data() + rest.size() || !(length > 0)) return std::nullopt;
    return length;
}

void VideoPlayer::Later(std::string what, double delay, std::function<void(VideoPlayer&)> task) {
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    const std::uint64_t generation = m_generation;
    SdkPump::Schedule(std::move(what), delay, [weak, generation, task = std::move(task)] {
        if (auto player = weak.lock(); player && player->m_playing && player->m_generation == generation)
            task(*player);
    });
}

void VideoPlayer::Play(std::string path) {
    m_path = std::move(path);
    ++m_generation;
    m_playing = true;
    m_prepared = false;
    const std::optional<std::string> bytes = Files::ReadText(m_path);
    const std::optional<double> length = bytes ? ReadStandIn(*bytes) : std::nullopt;
    if (!length) {
        // m_playing stays true until this task runs, since Later drops the tasks of a player that
        // isn't playing.
        Later("video error", 0.0, [](VideoPlayer& player) {
            player.m_playing = false;
            if (player.onError) player.onError("the file is not a playable video");
        });
        return;
    }
    m_length = *length;
    Later("video first frame", s_prepareDelay, [](VideoPlayer& player) {
        player.m_prepared = true;
        player.m_shownSince = Time::RealtimeSinceStartup();
        if (player.onFirstFrame) player.onFirstFrame();
        player.ScheduleEnd();
    });
}

void VideoPlayer::ScheduleEnd() {
    Later("video end", m_length, [](VideoPlayer& player) { player.ReachEnd(); });
}

void VideoPlayer::ReachEnd() {
    if (!m_playing) return;
    if (m_looping) {
        // Drops an end still pending when ReachEnd was called by hand, which would otherwise add
        // another loop point. It must come before ScheduleEnd, whose task takes the new value.
        ++m_generation;
        m_shownSince = Time::RealtimeSinceStartup();
        if (onLoopPoint) onLoopPoint();
        ScheduleEnd();
        return;
    }
    // Cleared before onEnd, so that a handler can call Play again without its new state being
    // overwritten.
    m_playing = false;
    if (onEnd) onEnd();
}

void VideoPlayer::Stop() {
    m_playing = false;
    ++m_generation;
}

} // namespace eng::sdk
