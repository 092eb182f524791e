/*
 * Turns haptic requests into entries of one mutex-guarded pulse list. View feedback is looked up
 * in a fixed table that gives its name, length and strength, while Vibrate takes these from the
 * caller and bounds them first. Pulses returns a copy of the list, and Reset empties it.
 */
#include "engine/sdk/Haptics.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string_view>
#include <utility>

namespace eng::sdk {
namespace {

struct Feedback {
    int constant;
    std::string_view name;
    double seconds;
    float intensity;
};

// How each feedback feels: short ticks for keys, a firmer pulse for long presses.
constexpr std::array<Feedback, 7> FEEDBACK{{
    {Haptics::LONG_PRESS, "LONG_PRESS", 0.04, 1.0f},
    {Haptics::VIRTUAL_KEY, "VIRTUAL_KEY", 0.02, 0.6f},
    {Haptics::KEYBOARD_TAP, "KEYBOARD_TAP", 0.01, 0.4f},
    {Haptics::CLOCK_TICK, "CLOCK_TICK", 0.005, 0.3f},
    {Haptics::CONTEXT_CLICK, "CONTEXT_CLICK", 0.01, 0.5f},
    {Haptics::CONFIRM, "CONFIRM", 0.03, 0.8f},
    {Haptics::REJECT, "REJECT", 0.05, 0.9f},
}};

struct HapticsState {
    std::mutex mutex;
    std::vector<HapticPulse> pulses;
    bool viewEnabled = true;
};

HapticsState& State() {
    static HapticsState state;
    static const ResetHookId hook = StaticRegistry::Register("eng.sdk.Haptics", [] { Haptics::Reset(); });
    (void)hook;
    return state;
}

} // namespace

bool Haptics::PerformHapticFeedback(int feedbackConstant, int /*flags*/) {
    const auto found = std::find_if(FEEDBACK.begin(), FEEDBACK.end(), [&](const Feedback& feedback) {
        return feedback.constant == feedbackConstant;
    });
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The setting is checked under the lock, because another thread may change it. A known
    // constant with the setting off gives the same false as an unknown one.
    if (found == FEEDBACK.end() || !state.viewEnabled) return false;
    state.pulses.push_back(HapticPulse{std::string(found->name), found->seconds, found->intensity,
                                       Time::RealtimeSinceStartup()});
    return true;
}

void Haptics::Vibrate(double seconds, float intensity, std::string type) {
    // The finite check comes first because std::max and std::clamp would let NaN through.
    // Vibrate(-1.0, 1.5f) is recorded with duration 0 and intensity 1, and an infinite duration
    // becomes 0 too.
    const double duration = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const float level = std::isfinite(intensity) ? std::clamp(intensity, 0.0f, 1.0f) : 0.0f;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The view setting is not consulted here, so vibrations are recorded even while view feedback
    // is off.
    state.pulses.push_back(HapticPulse{std::move(type), duration, level, Time::RealtimeSinceStartup()});
}

void Haptics::SetViewHapticsEnabled(bool enabled) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.viewEnabled = enabled;
}

std::vector<HapticPulse> Haptics::Pulses() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.pulses;
}

void Haptics::Reset() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.pulses.clear();
    state.viewEnabled = true;
}

} // namespace eng::sdk
