/*
 * Averages the frame rate between OnStageStarted and OnStageEnded. The SampleFrames routine adds
 * to a sum and a count that outlive it, so the average can be taken after the routine is stopped.
 */
#include "kit/ZVCore/UseStats/FramerateTest.hpp"

#include "engine/core/Engine.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"

#include <algorithm>

namespace ZVCore {

FramerateTest::FramerateTest() : m_screenRefreshRate(eng::Device::Profile().refreshRate) {}

FramerateTest::~FramerateTest() {
    StopSampling();
}

void FramerateTest::OnStageStarted() {
    if (!m_isLowEndDeviceSupportTestEnabled) return;
    m_fpsSum = 0.0f;
    m_frameCount = 0;
    // A stage started before the last one ended must not leave two samplers adding to the same
    // sum.
    StopSampling();
    if (eng::Engine::Current() == nullptr) return;
    if (CoroutineHelper* helper = CoroutineHelper::Instance())
        m_samplingRoutine = helper->Run(SampleFrames());
}

void FramerateTest::OnStageEnded() {
    if (!m_isLowEndDeviceSupportTestEnabled) return;
    StopSampling();
    // With no frame sampled, the previous stage's average stays.
    if (m_frameCount <= 0) return;
    float average = m_fpsSum / static_cast<float>(m_frameCount);
    average = std::max(average, 0.0f);
    // An unknown refresh rate sets no ceiling.
    if (m_screenRefreshRate > 0) average = std::min(average, static_cast<float>(m_screenRefreshRate));
    m_averageFPS = average;
}

void FramerateTest::StopSampling() {
    if (!m_samplingRoutine.IsRunning()) return;
    if (CoroutineHelper* helper = CoroutineHelper::ExistingInstance()) helper->Stop(m_samplingRoutine);
    m_samplingRoutine = {};
}

eng::Routine FramerateTest::SampleFrames() {
    while (true) {
        co_await eng::EndOfFrame();
        const float dt = eng::Time::UnscaledDeltaTime();
        // A frame of no time has no rate.
        if (dt <= 0.0f) continue;
        // Averages each frame's own rate, not frames over total time: frames of 0.01 s and 0.04 s
        // give (100 + 25) / 2 = 62.5.
        m_fpsSum += 1.0f / dt;
        ++m_frameCount;
    }
}

} // namespace ZVCore
