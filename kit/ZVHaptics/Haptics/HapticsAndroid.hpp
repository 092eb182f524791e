// Haptics through the Android player view's feedback: every type gives the long-press feedback. Needs
// eng_sdk (the Android bridge) and eng_device (memory).
#pragma once

#include "engine/sdk/BridgeValue.hpp"
#include "kit/ZVHaptics/Haptics/HapticsBase.hpp"

#include <cstdint>

namespace ZVHaptics::Haptics {

class HapticsAndroid final : public HapticsBase {
public:
    static constexpr const char* CONSTANTS_CLASS = "android.view.HapticFeedbackConstants";
    static constexpr const char* LONG_PRESS_FIELD = "LONG_PRESS";
    static constexpr const char* FEEDBACK_METHOD = "performHapticFeedback";
    // Devices with this much system memory or less get no haptics.
    static constexpr int MAX_UNSUPPORTED_MEMORY_MB = 1023;

    // Reads the feedback constant and looks up the player view.
    HapticsAndroid();

    [[nodiscard]] bool IsSupported() override;
    void Trigger(ZVCore::HapticType type) override;

    [[nodiscard]] std::int32_t GetHapticFeedbackConstantsKey() const noexcept {
        return HapticFeedbackConstantsKey;
    }

private:
    std::int32_t HapticFeedbackConstantsKey = 0;
    eng::sdk::BridgeObject m_playerView;
};

} // namespace ZVHaptics::Haptics
