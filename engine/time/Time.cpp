/*
 * Keeps the frame time in one static State that the accessors read and the setters guard against
 * unusable values. The fixed-step flag switches DeltaTime and ScaledTime to the fixed-step values,
 * so the same caller code works in both phases. Wall clock and UTC offset come from the system
 * until an override is set. Nothing here locks, so use from several threads needs outside
 * ordering.
 */
#include "engine/time/Time.hpp"

#include "engine/time/TimeState.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

namespace eng {

Time::State& Time::Get() noexcept {
    static State state;
    return state;
}

float Time::DeltaTime() noexcept {
    return Get().inFixedStep ? Get().fixedDeltaTime : Get().deltaTime;
}
float Time::UnscaledDeltaTime() noexcept {
    return Get().unscaledDeltaTime;
}
double Time::ScaledTime() noexcept {
    return Get().inFixedStep ? Get().fixedTime : Get().scaledTime;
}
double Time::UnscaledTime() noexcept {
    return Get().unscaledTime;
}
double Time::RealtimeSinceStartup() noexcept {
    return Get().realtime;
}
double Time::TimeSinceLevelLoad() noexcept {
    return ScaledTime() - Get().levelLoadTime;
}
void Time::MarkLevelLoad() noexcept {
    Get().levelLoadTime = Get().scaledTime;
}
std::uint64_t Time::FrameCount() noexcept {
    return Get().frameCount;
}
bool Time::InFixedStep() noexcept {
    return Get().inFixedStep;
}
std::uint64_t Time::FixedStepCount() noexcept {
    return Get().fixedStepCount;
}

float Time::TimeScale() noexcept {
    return Get().timeScale;
}
void Time::SetTimeScale(float scale) noexcept {
    // Infinity becomes 0 too, as the finite test comes first; 0.5 passes unchanged.
    Get().timeScale = std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
}

float Time::FixedDeltaTime() noexcept {
    return Get().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) noexcept {
    // A rejected value leaves the former step length in place rather than falling back to the
    // default.
    if (std::isfinite(seconds) && seconds > 0.0f) Get().fixedDeltaTime = seconds;
}
float Time::MaxFixedCatchUp() noexcept {
    return Get().maxFixedCatchUp;
}
void Time::SetMaxFixedCatchUp(float seconds) noexcept {
    if (std::isfinite(seconds) && seconds > 0.0f) Get().maxFixedCatchUp = seconds;
}
int Time::TargetFrameRate() noexcept {
    return Get().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) noexcept {
    Get().targetFrameRate = fps > 0 ? fps : -1;
}

std::int64_t Time::EpochMs() noexcept {
    const State& state = Get();
    if (state.epochBaseMs) {
        // With a base of 1000000 ms set at realtime 5.0, a realtime of 7.25 gives 1000000 + 2250 =
        // 1002250.
        return *state.epochBaseMs +
               static_cast<std::int64_t>(std::llround((state.realtime - state.epochBaseRealtime) * 1000.0));
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Time::SetEpochMs(std::int64_t ms) noexcept {
    Get().epochBaseMs = ms;
    // Both halves of the base change together; with an old realtime, EpochMs would add seconds
    // that passed before this call.
    Get().epochBaseRealtime = Get().realtime;
}

void Time::UseSystemEpoch() noexcept {
    Get().epochBaseMs.reset();
}

int Time::UtcOffsetSeconds() noexcept {
    if (Get().utcOffsetSeconds) return *Get().utcOffsetSeconds;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    // tm_gmtoff counts seconds east of UTC with daylight saving included, so two hours ahead gives
    // 7200.
    return static_cast<int>(local.tm_gmtoff);
}

void Time::SetUtcOffsetSeconds(int seconds) noexcept {
    Get().utcOffsetSeconds = seconds;
}
void Time::UseSystemUtcOffset() noexcept {
    Get().utcOffsetSeconds.reset();
}

} // namespace eng
