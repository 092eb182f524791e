// Low-end device test: the average frame rate of a stage, sampled at the end of every frame from the
// stage's start to its end while the remote settings switch it on. Needs eng_routines, eng_device (the
// screen's refresh rate) and CoroutineHelper.
#pragma once

#include "engine/routines/Routine.hpp"

#include <cstdint>

namespace ZVCore {

class FramerateTest {
public:
    // Takes the screen's refresh rate from the device profile.
    FramerateTest();
    // Stops a running sampler.
    ~FramerateTest();
    FramerateTest(const FramerateTest&) = delete;
    FramerateTest& operator=(const FramerateTest&) = delete;

    void SetLowEndDeviceSupportTestEnabled(bool enabled) noexcept {
        m_isLowEndDeviceSupportTestEnabled = enabled;
    }
    [[nodiscard]] bool IsLowEndDeviceSupportTestEnabled() const noexcept {
        return m_isLowEndDeviceSupportTestEnabled;
    }

    // Restarts the sampler (needs a live engine).
    void OnStageStarted();
    // Stage completed or failed: stops the sampler and takes the average when a frame was sampled.
    void OnStageEnded();

    // 0 until measured; never above the refresh rate (when that is known).
    [[nodiscard]] float GetAverageFPS() const noexcept { return m_averageFPS; }
    [[nodiscard]] std::int32_t GetFrameCount() const noexcept { return m_frameCount; }
    [[nodiscard]] bool IsSampling() const noexcept { return m_samplingRoutine.IsRunning(); }

private:
    eng::Routine SampleFrames();
    void StopSampling();

    bool m_isLowEndDeviceSupportTestEnabled = false;
    std::int32_t m_screenRefreshRate = 0;
    float m_fpsSum = 0.0f;
    std::int32_t m_frameCount = 0;
    float m_averageFPS = 0.0f;
    eng::RoutineHandle m_samplingRoutine;
};

} // namespace ZVCore
