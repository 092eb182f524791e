/*
 * Turns frame time into steps over a timeline's tracks. Play makes one runtime per track, Advance
 * works out how far the playhead moves, and Step hands that span to the runtimes in track order,
 * each with the object bound at its index. Track code may call back into the player, so a
 * generation number, raised at the start and at the end of a play, tells a running step that its
 * play is gone. Stop, disabling and reaching the end all finish through EndPlay.
 */
#include "engine/timeline/TimelinePlayer.hpp"

#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "engine/timeline/TimelineAsset.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

TimelinePlayer::TimelinePlayer() = default;
TimelinePlayer::~TimelinePlayer() = default;

void TimelinePlayer::SetAsset(std::shared_ptr<const TimelineAsset> asset) {
    Stop();
    m_asset = std::move(asset);
}

void TimelinePlayer::SetBinding(int trackIndex, Object* bound) {
    if (trackIndex < 0) return;
    // The list grows on demand, whatever the asset holds: binding index 3 on an empty list makes
    // four entries, the first three empty.
    if (static_cast<std::size_t>(trackIndex) >= m_bindings.size())
        m_bindings.resize(static_cast<std::size_t>(trackIndex) + 1);
    m_bindings[static_cast<std::size_t>(trackIndex)] = bound;
}

Object* TimelinePlayer::Binding(int trackIndex) const {
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= m_bindings.size()) return nullptr;
    return m_bindings[static_cast<std::size_t>(trackIndex)].Get();
}

double TimelinePlayer::Duration() const {
    return m_asset ? m_asset->Duration() : 0.0;
}

void TimelinePlayer::SetInitialTime(double seconds) noexcept {
    // Infinity is let through, since Play clamps it into the timeline.
    if (!std::isnan(seconds)) m_initialTime = seconds;
}

void TimelinePlayer::SetTime(double seconds) noexcept {
    if (std::isnan(seconds)) return;
    // With no asset the duration is 0, so the time lands on 0. While stopped the value lasts only
    // until Play, which starts from the initial time.
    m_time = std::clamp(seconds, 0.0, Duration());
    m_firstStep = true;
}

void TimelinePlayer::SetSpeed(float speed) noexcept {
    // A negative speed becomes 0, which freezes the playhead rather than running it backwards.
    if (std::isfinite(speed)) m_speed = std::max(speed, 0.0f);
}

void TimelinePlayer::Play() {
    if (m_playing) return;
    m_playing = true;
    ++m_generation;
    m_time = std::clamp(m_initialTime, 0.0, Duration());
    m_firstStep = true;
    // A new vector, not a cleared one: a Step further up the stack may still be holding the
    // runtimes of the play before.
    m_runtimes = std::make_shared<std::vector<std::unique_ptr<TrackRuntime>>>();
    if (m_asset) {
        for (const auto& track : m_asset->Tracks())
            m_runtimes->push_back(track->CreateRuntime());
    }
}

void TimelinePlayer::Stop() {
    if (m_playing) EndPlay(true);
}

void TimelinePlayer::OnDisable() {
    if (m_playing) EndPlay(false);
}

void TimelinePlayer::EndPlay(bool raise) {
    // Cleared first, so a Stop called from inside a track's Stop returns at once instead of ending
    // the play twice.
    m_playing = false;
    const std::uint64_t generation = m_generation;
    auto runtimes = std::exchange(m_runtimes, nullptr);
    if (runtimes) {
        for (std::size_t i = 0; i < runtimes->size(); ++i) {
            TrackStep step;
            step.player = this;
            step.handle = this;
            step.bound = Binding(static_cast<int>(i));
            step.previous = step.time = m_time;
            step.generation = generation;
            (*runtimes)[i]->Stop(step);
        }
    }
    // Raised only after the tracks' Stop calls, whose steps carry the ending play's number, so
    // StillPlaying can hold inside them.
    ++m_generation;
    // Comes last, because a listener may start a new play and the cleanup above must not touch
    // that one.
    if (raise) Stopped.Raise();
}

void TimelinePlayer::OnUpdate() {
    Advance(m_timeUpdate == TimeUpdate::Scaled ? Time::DeltaTime() : Time::UnscaledDeltaTime());
}

void TimelinePlayer::Advance(float dt) {
    if (!m_playing) return;
    const Handle<TimelinePlayer> self(this);
    const std::uint64_t generation = m_generation;
    const double duration = Duration();
    if (m_firstStep) {
        m_firstStep = false;
        // The first step has no length and ignores dt: a play from 2 s shows exactly 2 s on its
        // first frame.
        Step(m_time, m_time, 0.0f, true);
    } else {
        const double advance = std::isfinite(dt) ? std::max(0.0, static_cast<double>(dt) * m_speed) : 0.0;
        const double previous = m_time;
        double next = previous + advance;
        // The wrap takes two steps. With duration 4, previous 3.5 and advance 1, the first covers
        // 3.5 to 4, then the runtimes restart and a first step shows 0.5. An advance of 9 also
        // lands on 0.5 (8.5 mod 4), and the whole laps between fire nothing.
        if (next >= duration && m_wrap == WrapMode::Loop && duration > 0.0) {
            Step(previous, duration, dt, false);
            if (!self || m_generation != generation) return;
            for (const auto& runtime : *m_runtimes)
                runtime->Restart();
            m_time = std::fmod(next - duration, duration);
            Step(m_time, m_time, dt, true);
            return;
        }
        next = std::min(next, duration);
        m_time = next;
        // Hold keeps showing the last frame; a step that does not move fires nothing new.
        Step(previous, next, dt, false);
    }
    if (!self || m_generation != generation) return;
    // Tests m_time rather than the computed target, so a callback that moved the playhead back
    // keeps the play going. With duration 0 the first step already ends it, except under Hold.
    if (m_time >= duration && m_wrap != WrapMode::Hold) {
        // An empty loop, or the end without wrapping: the play is over.
        EndPlay(true);
    }
}

void TimelinePlayer::Step(double previous, double time, float dt, bool first) {
    // Set before the tracks run, so callbacks that read Time() see where this step ends.
    m_time = time;
    // The callbacks inside may stop, restart or destroy this player: the runtimes of this play stay
    // alive until the step returns, and each track checks that its play is still going.
    const auto runtimes = m_runtimes;
    if (!runtimes) return;
    const Handle<TimelinePlayer> self(this);
    const std::uint64_t generation = m_generation;
    for (std::size_t i = 0; i < runtimes->size(); ++i) {
        if (!self || m_generation != generation) return;
        TrackStep step;
        step.player = this;
        step.handle = this;
        step.bound = Binding(static_cast<int>(i));
        step.previous = previous;
        step.time = time;
        step.deltaTime = dt;
        step.first = first;
        step.generation = generation;
        (*runtimes)[i]->Evaluate(step);
    }
}

} // namespace eng
