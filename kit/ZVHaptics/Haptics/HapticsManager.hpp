// Component on the persistent object "Haptics": single pulses, timed buzzing and bursts of pulses with a
// rising or falling intensity, honouring the player's haptics switch (save data), and a pulse for each
// press on a UI control. Needs eng_core, eng_routines, eng_ui and the core's save data and facade.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"
#include "kit/ZVHaptics/Haptics/HapticsBase.hpp"

#include <functional>
#include <memory>
#include <string_view>

namespace ZVHaptics::Haptics {

class HapticsManager : public eng::Component {
public:
    using HapticType = ZVCore::HapticType;
    using HapticIntensityDir = ZVCore::HapticIntensityDir;

    static constexpr const char* OBJECT_NAME = "Haptics";
    // Seconds between the pulses of continuous buzzing.
    static constexpr float HAPTICS_INTERVAL = 0.06f;
    // Controls with this tag give no pulse when pressed.
    static constexpr std::string_view IGNORE_TAG = "DontTriggerHaptic";
    static constexpr std::string_view ANALYTICS_CONTEXT = "Haptics";

    // The Android backend, its support and the saved switch.
    void Initialise();
    // Uses `backend` in place of the platform's (tests, other platforms).
    void Initialise(std::unique_ptr<HapticsBase> backend);

    // One pulse when a backend exists, it is supported and the switch is on.
    void Trigger(HapticType type);
    // Ignored while buzzing runs. Pulses every HAPTICS_INTERVAL, pausing `delay` s after each
    // `burstDuration` s of pulses; with `totalDuration` > 0 it stops after that many scaled seconds and
    // then calls `callback`.
    void TriggerForDuration(HapticType type, float totalDuration, float burstDuration, float delay,
                            bool useRealTime, std::function<void()> callback);
    // `count` pulses `interval` s apart, then `onComplete`. A running burst keeps running.
    void TriggerBurst(int count, float interval, HapticType type, bool useRealTime,
                      std::function<void()> onComplete);
    void TriggerBurst(int count, float interval, HapticType type, HapticIntensityDir intensityDir,
                      bool useRealTime, std::function<void()> onComplete);
    // With `length` > 0 each pulse is `length` s of buzzing, and the pulses are `interval` + `length` apart.
    void TriggerBurst(int count, float length, float interval, HapticType type,
                      HapticIntensityDir intensityDir, bool useRealTime, std::function<void()> onComplete);
    void StopContinuousHaptics();
    void StopBurstHaptics();
    void StopAllContinousHaptics();
    // Stores and saves the switch and reports the toggle to analytics.
    void SetHapticsEnable(bool enabled);

    [[nodiscard]] bool Enabled() const noexcept { return m_hapticsEnabled; }
    [[nodiscard]] bool Supported() const noexcept { return m_supported; }
    [[nodiscard]] bool AutoTriggerOnUIClicks() const noexcept { return m_autoTriggerOnUIClicks; }
    void SetAutoTriggerOnUIClicks(bool enabled) noexcept { m_autoTriggerOnUIClicks = enabled; }

    // The type of pulse `index` (0-based) of a burst of `count`: a ramp from the type towards HEAVY
    // (ascending) or LIGHT (descending) for LIGHT, MEDIUM and HEAVY bursts of more than one pulse.
    [[nodiscard]] static HapticType BurstPulseType(int index, int count, HapticType type,
                                                   HapticIntensityDir intensityDir) noexcept;

protected:
    void OnUpdate() override;

private:
    eng::Routine ContinuousHaptics(HapticType type, float burstDuration, float delay, bool useRealTime);
    eng::Routine StopContinuousAfter(float totalDuration, eng::RoutineHandle continuous,
                                     std::function<void()> callback);
    eng::Routine BurstHaptics(int count, float length, float interval, HapticType type,
                              HapticIntensityDir intensityDir, bool useRealTime,
                              std::function<void()> onComplete);

    std::unique_ptr<HapticsBase> m_haptics;
    bool m_hapticsEnabled = true;
    eng::RoutineHandle m_continousHapticsCoroutine;
    eng::RoutineHandle m_burstHapticsCoroutine;
    bool m_supported = false;
    bool m_autoTriggerOnUIClicks = true;
};

} // namespace ZVHaptics::Haptics
