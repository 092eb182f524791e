/*
 * Plays haptics by calling the Android player view through the bridge. The constructor looks up
 * the feedback constant and the view once, and Trigger reuses them for every pulse.
 */
#include "kit/ZVHaptics/Haptics/HapticsAndroid.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/sdk/AndroidBridge.hpp"

#include <string>

namespace ZVHaptics::Haptics {

HapticsAndroid::HapticsAndroid() {
    const eng::sdk::BridgeResult constant =
        eng::sdk::AndroidBridge::GetStatic(CONSTANTS_CLASS, LONG_PRESS_FIELD);
    // If the lookup fails the key keeps its initial 0 and only a warning is logged.
    if (std::optional<int> value = constant.As<int>())
        HapticFeedbackConstantsKey = *value;
    else
        eng::Log(eng::LogLevel::Warning, "haptics", "no long-press feedback constant: " + constant.error);
    m_playerView = eng::sdk::AndroidBridge::PlayerView();
}

bool HapticsAndroid::IsSupported() {
    // 1023 MB is refused and 1024 MB accepted.
    return eng::Device::Profile().systemMemoryMB > MAX_UNSUPPORTED_MEMORY_MB;
}

void HapticsAndroid::Trigger(ZVCore::HapticType /*type*/) {
    // Without a view there is nothing to call, so the request is dropped silently.
    if (!m_playerView) return;
    const eng::sdk::BridgeResult result =
        eng::sdk::AndroidBridge::Call(m_playerView, FEEDBACK_METHOD, {HapticFeedbackConstantsKey, 0});
    if (!result.ok) eng::Log(eng::LogLevel::Warning, "haptics", "feedback failed: " + result.error);
}

} // namespace ZVHaptics::Haptics
