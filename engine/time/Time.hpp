// Frame time readable by everyone: scaled and unscaled dt, time since start-up, time scale, fixed step,
// frame count, and the device epoch clock with the local UTC offset. Written by the Engine each frame.
#pragma once

#include <cstdint>

namespace eng {

class Time {
public:
    // Scaled frame dt; inside fixed steps the fixed step. 0 while the time scale is 0.
    [[nodiscard]] static float DeltaTime() noexcept;
    [[nodiscard]] static float UnscaledDeltaTime() noexcept;
    // Scaled seconds since start-up (inside fixed steps: the fixed-step clock).
    [[nodiscard]] static double ScaledTime() noexcept;
    // Sum of unscaled frame dts.
    [[nodiscard]] static double UnscaledTime() noexcept;
    // Clock seconds since the engine started (moves during stalls too).
    [[nodiscard]] static double RealtimeSinceStartup() noexcept;
    // Scaled seconds since the last MarkLevelLoad() (the scene manager calls it on each single load).
    [[nodiscard]] static double TimeSinceLevelLoad() noexcept;
    static void MarkLevelLoad() noexcept;
    // Frames started so far (1 during the first frame).
    [[nodiscard]] static std::uint64_t FrameCount() noexcept;
    [[nodiscard]] static bool InFixedStep() noexcept;
    // Fixed steps started so far (the current one included while inside a step).
    [[nodiscard]] static std::uint64_t FixedStepCount() noexcept;

    // 0 pauses scaled time; negative or NaN reads as 0.
    [[nodiscard]] static float TimeScale() noexcept;
    static void SetTimeScale(float scale) noexcept;
    // Fixed step length (default 0.01 s); values <= 0 or NaN are ignored.
    [[nodiscard]] static float FixedDeltaTime() noexcept;
    static void SetFixedDeltaTime(float seconds) noexcept;
    [[nodiscard]] static float MaxFixedCatchUp() noexcept;
    static void SetMaxFixedCatchUp(float seconds) noexcept;
    // Frame-rate target for real-clock hosts (-1: as fast as the display allows).
    [[nodiscard]] static int TargetFrameRate() noexcept;
    static void SetTargetFrameRate(int fps) noexcept;

    // Device wall clock, UTC milliseconds since 1970.
    [[nodiscard]] static std::int64_t EpochMs() noexcept;
    // Fixes the wall clock to `ms` now; from here it advances with RealtimeSinceStartup().
    static void SetEpochMs(std::int64_t ms) noexcept;
    // Back to the system clock.
    static void UseSystemEpoch() noexcept;
    // Local time minus UTC, in seconds.
    [[nodiscard]] static int UtcOffsetSeconds() noexcept;
    static void SetUtcOffsetSeconds(int seconds) noexcept;
    static void UseSystemUtcOffset() noexcept;

private:
    friend class Engine;
    struct State;
    static State& Get() noexcept;
};

} // namespace eng
