// The haptics simulator: feedback on the player view (the Android feedback constants) and timed
// vibrations, kept as a log of pulses with their type, duration and intensity. Needs eng_core (Time).
#pragma once

#include <string>
#include <vector>

namespace eng::sdk {

struct HapticPulse {
    std::string type; // "LONG_PRESS", "VIRTUAL_KEY", ... or the Vibrate type
    double durationSeconds = 0.0;
    float intensity = 1.0f; // 0..1
    double time = 0.0;      // RealtimeSinceStartup() at the pulse
};

class Haptics {
public:
    // The view's feedback constants, as the platform numbers them.
    static constexpr int LONG_PRESS = 0;
    static constexpr int VIRTUAL_KEY = 1;
    static constexpr int KEYBOARD_TAP = 3;
    static constexpr int CLOCK_TICK = 4;
    static constexpr int CONTEXT_CLICK = 6;
    static constexpr int CONFIRM = 16;
    static constexpr int REJECT = 17;

    // Feedback on the player view. False (and no pulse) for an unknown constant or while the view's
    // haptics are off.
    static bool PerformHapticFeedback(int feedbackConstant, int flags = 0);
    // A vibration of the device motor (intensity clamped to [0, 1]).
    static void Vibrate(double seconds, float intensity = 1.0f, std::string type = "vibrate");

    // Scripting: the view's haptic feedback setting (on by default).
    static void SetViewHapticsEnabled(bool enabled);

    [[nodiscard]] static std::vector<HapticPulse> Pulses();
    static void Reset();
};

} // namespace eng::sdk
