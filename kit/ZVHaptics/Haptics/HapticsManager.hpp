// Component on the persistent object "Haptics": single pulses, timed buzzing and bursts, honouring the
// user's haptics switch. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"

#include <functional>

namespace ZVHaptics::Haptics {

// Least form: filled in with haptics.
// No platform backend yet, so haptics read as unsupported.
class HapticsManager : public eng::Component {
public:
    using HapticType = ZVCore::HapticType;
    using HapticIntensityDir = ZVCore::HapticIntensityDir;

    static constexpr const char* OBJECT_NAME = "Haptics";
    static constexpr float HAPTICS_INTERVAL = 0.06f;

    void Initialise() { m_supported = false; }

    void Trigger(HapticType /*type*/) {}
    void TriggerForDuration(HapticType /*type*/, float /*totalDuration*/, float /*burstDuration*/,
                            float /*delay*/, bool /*useRealTime*/, std::function<void()> /*callback*/) {}
    void TriggerBurst(int /*count*/, float /*interval*/, HapticType /*type*/, bool /*useRealTime*/,
                      std::function<void()> /*onComplete*/) {}
    void TriggerBurst(int /*count*/, float /*interval*/, HapticType /*type*/,
                      HapticIntensityDir /*intensityDir*/, bool /*useRealTime*/,
                      std::function<void()> /*onComplete*/) {}
    void TriggerBurst(int /*count*/, float /*length*/, float /*interval*/, HapticType /*type*/,
                      HapticIntensityDir /*intensityDir*/, bool /*useRealTime*/,
                      std::function<void()> /*onComplete*/) {}
    void StopContinuousHaptics() {}
    void StopBurstHaptics() {}
    void StopAllContinousHaptics() {}
    void SetHapticsEnable(bool enabled) noexcept { m_hapticsEnabled = enabled; }

    [[nodiscard]] bool Enabled() const noexcept { return m_hapticsEnabled; }
    [[nodiscard]] bool Supported() const noexcept { return m_supported; }
    [[nodiscard]] bool AutoTriggerOnUIClicks() const noexcept { return m_autoTriggerOnUIClicks; }
    void SetAutoTriggerOnUIClicks(bool enabled) noexcept { m_autoTriggerOnUIClicks = enabled; }

private:
    bool m_hapticsEnabled = true;
    bool m_supported = false;
    bool m_autoTriggerOnUIClicks = true;
};

} // namespace ZVHaptics::Haptics
