// The facade's haptics area (abstract; kit/ZVHaptics implements it), with the haptic types it passes.
// Standard library only.
#pragma once

#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <cstdint>
#include <functional>

namespace ZVCore {

// The haptics manager's HapticType.
enum class HapticType : std::int32_t {
    SELECTION = 0,
    LIGHT = 1,
    MEDIUM = 2,
    HEAVY = 3,
    NOTIFICATION = 4,
    SUCCESS = 5,
    WARNING = 6,
    FAIL = 7
};

// The haptics manager's HapticIntensityDir: how a burst's intensity moves from pulse to pulse.
enum class HapticIntensityDir : std::int32_t { Flat = 0, Ascending = 1, Descending = -1 };

class Umbrella::HapticsAccess {
public:
    virtual ~HapticsAccess() = default;

    virtual void Trigger(HapticType type) = 0;
    virtual void TriggerForDuration(HapticType type, float totalDuration, float burstDuration, float delay,
                                    bool useRealTime, std::function<void()> callback) = 0;
    // Flat intensity.
    virtual void TriggerBurst(int count, float interval, HapticType type, bool useRealTime,
                              std::function<void()> onComplete) = 0;
    virtual void TriggerBurst(int count, float interval, HapticType type, HapticIntensityDir intensityDir,
                              bool useRealTime, std::function<void()> onComplete) = 0;
    virtual void TriggerBurst(int count, float length, float interval, HapticType type,
                              HapticIntensityDir intensityDir, bool useRealTime,
                              std::function<void()> onComplete) = 0;
    virtual void StopContinousHaptics() = 0;
    virtual void StopBurstHaptics() = 0;
    virtual void StopAllHaptics() = 0;
    [[nodiscard]] virtual bool GetSupported() = 0;
    [[nodiscard]] virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetAutoTriggerOnUIClick(bool enabled) = 0;
};

} // namespace ZVCore
