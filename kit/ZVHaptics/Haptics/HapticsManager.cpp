/*
 * Gates, times and repeats haptic pulses on top of one backend. Initialise must come first: it
 * takes the backend, caches whether the device is supported and loads the saved setting. Every
 * pulse made here ends in Trigger, which checks all three, while routines supply the timing for
 * continuous buzzing and for bursts. A burst with a pulse length borrows the continuous routine
 * for each pulse, so the two share that handle.
 */
#include "kit/ZVHaptics/Haptics/HapticsManager.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UISelectable.hpp"
#include "engine/ui/UISelection.hpp"
#include "kit/ZVAudio/detail/ToggleInteraction.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVHaptics/Haptics/HapticsAndroid.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace ZVHaptics::Haptics {
namespace {

using ZVCore::BucketHaptic;
using ZVCore::Umbrella;

// Nearest integer, halves to the even one.
int RoundHalfToEven(float value) noexcept {
    const float floor = std::floor(value);
    const float fraction = value - floor;
    int result = static_cast<int>(floor);
    if (fraction > 0.5f || (fraction == 0.5f && result % 2 != 0)) ++result;
    return result;
}

} // namespace

void HapticsManager::Initialise() {
    Initialise(std::make_unique<HapticsAndroid>());
}

void HapticsManager::Initialise(std::unique_ptr<HapticsBase> backend) {
    m_haptics = std::move(backend);
    // Asked once and kept; a null backend counts as unsupported, so Trigger stays silent.
    m_supported = m_haptics && m_haptics->IsSupported();
    // Without the core area the flag keeps the value it had; with it, a player who never chose
    // gets haptics on.
    if (const Umbrella::CoreAccess* core = Umbrella::Core())
        m_hapticsEnabled = core->GetBool(BucketHaptic::HAPTIC_ENABLED, true);
}

void HapticsManager::Trigger(HapticType type) {
    if (m_haptics && m_supported && m_hapticsEnabled) m_haptics->Trigger(type);
}

void HapticsManager::TriggerForDuration(HapticType type, float totalDuration, float burstDuration,
                                        float delay, bool useRealTime, std::function<void()> callback) {
    // A buzz in progress wins: the new request is dropped together with its callback.
    if (m_continousHapticsCoroutine.IsRunning()) return;
    m_continousHapticsCoroutine = StartRoutine(ContinuousHaptics(type, burstDuration, delay, useRealTime));
    // Started second because it needs the handle of the buzz it will end. With a total of 0 or
    // less the buzz runs until it is stopped by hand, and the callback is not used.
    if (totalDuration > 0.0f)
        StartRoutine(StopContinuousAfter(totalDuration, m_continousHapticsCoroutine, std::move(callback)));
}

void HapticsManager::TriggerBurst(int count, float interval, HapticType type, bool useRealTime,
                                  std::function<void()> onComplete) {
    // A length of 0 makes each pulse a single Trigger.
    TriggerBurst(count, 0.0f, interval, type, HapticIntensityDir::Flat, useRealTime, std::move(onComplete));
}

void HapticsManager::TriggerBurst(int count, float interval, HapticType type, HapticIntensityDir intensityDir,
                                  bool useRealTime, std::function<void()> onComplete) {
    TriggerBurst(count, 0.0f, interval, type, intensityDir, useRealTime, std::move(onComplete));
}

void HapticsManager::TriggerBurst(int count, float length, float interval, HapticType type,
                                  HapticIntensityDir intensityDir, bool useRealTime,
                                  std::function<void()> onComplete) {
    m_burstHapticsCoroutine = StartRoutine(
        BurstHaptics(count, length, interval, type, intensityDir, useRealTime, std::move(onComplete)));
}

void HapticsManager::StopContinuousHaptics() {
    StopRoutine(m_continousHapticsCoroutine);
    m_continousHapticsCoroutine = {};
}

void HapticsManager::StopBurstHaptics() {
    // Ends the sequence only. A long pulse already begun belongs to the continuous handle and runs
    // out by itself; StopAllContinousHaptics ends both.
    StopRoutine(m_burstHapticsCoroutine);
    m_burstHapticsCoroutine = {};
}

void HapticsManager::StopAllContinousHaptics() {
    StopContinuousHaptics();
    StopBurstHaptics();
}

void HapticsManager::SetHapticsEnable(bool enabled) {
    // Routines already running are left alone, but Trigger reads this flag at every pulse, so they
    // fall silent at once and are felt again if it is switched back on while they run.
    m_hapticsEnabled = enabled;
    // Saved under the key that Initialise reads.
    if (Umbrella::CoreAccess* core = Umbrella::Core()) core->SetBool(BucketHaptic::HAPTIC_ENABLED, enabled);
    ZVAudio::detail::SendToggledInteraction(ANALYTICS_CONTEXT, enabled);
}

// Moves from the given type towards HEAVY or LIGHT across the burst, by the numeric values of the
// enum, so renumbering those types would change the ramps. Other types and flat bursts keep their
// type throughout.
HapticsManager::HapticType HapticsManager::BurstPulseType(int index, int count, HapticType type,
                                                          HapticIntensityDir intensityDir) noexcept {
    const bool ramps =
        intensityDir == HapticIntensityDir::Ascending || intensityDir == HapticIntensityDir::Descending;
    const bool graded = type == HapticType::LIGHT || type == HapticType::MEDIUM || type == HapticType::HEAVY;
    // A count of 1 must leave here, as the progress below divides by count - 1.
    if (!ramps || !graded || count <= 1) return type;
    const float start = static_cast<float>(static_cast<std::int32_t>(type));
    const float end = static_cast<float>(static_cast<std::int32_t>(
        intensityDir == HapticIntensityDir::Ascending ? HapticType::HEAVY : HapticType::LIGHT));
    // In a burst of 5, index 1 has progress 0.25 and index 4 has 1, so the last pulse is exactly
    // the end type. A burst that starts at its end type does not change.
    const float progress = std::clamp(static_cast<float>(index) / static_cast<float>(count - 1), 0.0f, 1.0f);
    return static_cast<HapticType>(RoundHalfToEven(start + progress * (end - start)));
}

void HapticsManager::OnUpdate() {
    if (!m_hapticsEnabled || !m_autoTriggerOnUIClicks) return;
    const eng::UISelection* selection = eng::UISelection::Find();
    const eng::Input* input = eng::Input::Find();
    if (!selection || !input || !input->WentDown(0)) return;
    const eng::Object* selected = selection->Selected();
    // Looks at the selected object, not at what lies under the pointer; the tag lets a control opt
    // out.
    if (!selected || !selected->GetComponent<eng::UISelectable>() || selected->CompareTag(IGNORE_TAG)) return;
    if (Umbrella::HapticsAccess* haptics = Umbrella::Haptics()) haptics->Trigger(HapticType::SELECTION);
}

eng::Routine HapticsManager::ContinuousHaptics(HapticType type, float burstDuration, float delay,
                                               bool useRealTime) {
    float counter = 0.0f;
    // Has no end of its own: StopContinuousHaptics or the timed stop must end it.
    while (true) {
        Trigger(type);
        if (useRealTime)
            co_await eng::WaitRealSeconds(HAPTICS_INTERVAL);
        else
            co_await eng::WaitSeconds(HAPTICS_INTERVAL);
        counter += HAPTICS_INTERVAL;
        // Counts waited time, not pulses. If the interval were 0.1 s, a burst of 0.25 s would give
        // three pulses before the delay, as 0.3 is the first sum to reach it. A burst of 0 takes
        // the delay after every pulse.
        if (burstDuration <= counter) {
            counter = 0.0f;
            if (useRealTime)
                co_await eng::WaitRealSeconds(delay);
            else
                co_await eng::WaitSeconds(delay);
        }
    }
}

eng::Routine HapticsManager::StopContinuousAfter(float totalDuration, eng::RoutineHandle continuous,
                                                 std::function<void()> callback) {
    co_await eng::WaitSeconds(totalDuration);
    // Only the buzzing this call started: a later one started after an early stop keeps going.
    if (m_continousHapticsCoroutine == continuous) StopContinuousHaptics();
    // Called even if the buzz was stopped early or replaced, since this routine waits on its own.
    if (callback) callback();
}

eng::Routine HapticsManager::BurstHaptics(int count, float length, float interval, HapticType type,
                                          HapticIntensityDir intensityDir, bool useRealTime,
                                          std::function<void()> onComplete) {
    // The interval is the gap after a pulse, so its length is added: length 0.2 and interval 0.1
    // start pulses at 0, 0.3 and 0.6 s. Without that, the next pulse could find the last one still
    // running and be dropped by TriggerForDuration.
    const float step = length > 0.0f ? interval + length : interval;
    for (int i = 0; i < count; ++i) {
        const HapticType pulse = BurstPulseType(i, count, type, intensityDir);
        if (length <= 0.0f)
            Trigger(pulse);
        else
            TriggerForDuration(pulse, length, 0.0f, 0.0f, false, nullptr);
        if (useRealTime)
            co_await eng::WaitRealSeconds(step);
        else
            co_await eng::WaitSeconds(step);
    }
    // Comes after the wait that follows the last pulse, so 3 pulses with a step of 0.3 s complete
    // at about 0.9 s. A count of 0 or less completes without a pulse.
    if (onComplete) onComplete();
}

} // namespace ZVHaptics::Haptics
