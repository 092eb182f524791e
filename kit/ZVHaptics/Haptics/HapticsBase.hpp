// The platform backend of the haptics manager. Needs the facade's haptic types.
#pragma once

#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"

namespace ZVHaptics::Haptics {

class HapticsBase {
public:
    virtual ~HapticsBase() = default;

    [[nodiscard]] virtual bool IsSupported() = 0;
    virtual void Trigger(ZVCore::HapticType type) = 0;
};

} // namespace ZVHaptics::Haptics
