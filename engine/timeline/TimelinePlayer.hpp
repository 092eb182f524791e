// Plays a timeline on its object: initial time, play, stop, time, speed, wrap mode and a stopped signal,
// advanced once per frame (update phase) on scaled or unscaled frame time. Each track is bound to an
// object by index. A play's first step evaluates the initial time alone, so clips before it are skipped;
// after that every step covers the time passed, so a clip the playhead jumps over still starts (and its
// script clips still fire, once per play or loop). Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class TimelineAsset;
class TrackRuntime;

enum class WrapMode : std::uint8_t {
    None, // stops at the end
    Hold, // stays on the last frame, still playing, until stopped
    Loop, // starts again from 0
};

enum class TimeUpdate : std::uint8_t { Scaled, Unscaled };

class TimelinePlayer final : public Component {
public:
    TimelinePlayer();
    ~TimelinePlayer() override;

    // Raised after a play ends: stopped, or at the end with WrapMode::None.
    Event<> Stopped{"TimelinePlayer.Stopped"};

    // Null plays as an empty timeline. Changing it stops a running play.
    void SetAsset(std::shared_ptr<const TimelineAsset> asset);
    [[nodiscard]] const std::shared_ptr<const TimelineAsset>& Asset() const noexcept { return m_asset; }
    void SetBinding(int trackIndex, Object* bound);
    [[nodiscard]] Object* Binding(int trackIndex) const;

    [[nodiscard]] double Duration() const;
    [[nodiscard]] double InitialTime() const noexcept { return m_initialTime; }
    // Where the next play starts; kept in [0, duration] when the play starts. NaN is refused.
    void SetInitialTime(double seconds) noexcept;
    [[nodiscard]] double Time() const noexcept { return m_time; }
    // Moves the playhead without firing what lies between (the next step starts there).
    void SetTime(double seconds) noexcept;
    [[nodiscard]] float Speed() const noexcept { return m_speed; }
    void SetSpeed(float speed) noexcept;
    [[nodiscard]] WrapMode Wrap() const noexcept { return m_wrap; }
    void SetWrapMode(WrapMode wrap) noexcept { m_wrap = wrap; }
    [[nodiscard]] TimeUpdate Update() const noexcept { return m_timeUpdate; }
    void SetTimeUpdate(TimeUpdate update) noexcept { m_timeUpdate = update; }

    // Starts from the initial time; does nothing while already playing.
    void Play();
    // Ends the play (tracks let go, Stopped is raised); nothing when not playing.
    void Stop();
    [[nodiscard]] bool IsPlaying() const noexcept { return m_playing; }
    // Plays and stops counted so far (a step belongs to one play).
    [[nodiscard]] std::uint64_t Generation() const noexcept { return m_generation; }
    // One step of `dt` seconds now (the update phase calls it with the frame's time).
    void Advance(float dt);

protected:
    void OnUpdate() override;
    void OnDisable() override;

private:
    void Step(double previous, double time, float dt, bool first);
    void EndPlay(bool raise);

    std::shared_ptr<const TimelineAsset> m_asset;
    std::vector<Handle<Object>> m_bindings;
    std::shared_ptr<std::vector<std::unique_ptr<TrackRuntime>>> m_runtimes;
    double m_initialTime = 0.0;
    double m_time = 0.0;
    float m_speed = 1.0f;
    WrapMode m_wrap = WrapMode::None;
    TimeUpdate m_timeUpdate = TimeUpdate::Scaled;
    bool m_playing = false;
    bool m_firstStep = false;
    std::uint64_t m_generation = 0;
};

} // namespace eng
