// The facade's haptics area: forwards to the haptics manager while its object exists.
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"

#include "engine/core/Handle.hpp"
#include "kit/ZVHaptics/Haptics/HapticsManager.hpp"

#include <utility>

namespace ZVCore {
namespace {

using ZVHaptics::Haptics::HapticsManager;

// Each call resolves the manager again through the handle, so a caller may hold on to this area
// after the manager is destroyed: commands then do nothing and queries answer false.
class HapticsAccessImpl final : public Umbrella::HapticsAccess {
public:
    explicit HapticsAccessImpl(HapticsManager* hapticsManager) : m_hapticsManager(hapticsManager) {}

    void Trigger(HapticType type) override {
        if (HapticsManager* haptics = m_hapticsManager.Get()) haptics->Trigger(type);
    }
    // With the manager gone the callback is dropped together with the call, so a caller must not
    // make its progress depend on it. The same holds for onComplete in the bursts below.
    void TriggerForDuration(HapticType type, float totalDuration, float burstDuration, float delay,
                            bool useRealTime, std::function<void()> callback) override {
        if (HapticsManager* haptics = m_hapticsManager.Get())
            haptics->TriggerForDuration(type, totalDuration, burstDuration, delay, useRealTime,
                                        std::move(callback));
    }
    // Passing Flat picks the manager's overload that takes a direction, so this form and the next
    // one enter the manager at the same method.
    void TriggerBurst(int count, float interval, HapticType type, bool useRealTime,
                      std::function<void()> onComplete) override {
        if (HapticsManager* haptics = m_hapticsManager.Get())
            haptics->TriggerBurst(count, interval, type, HapticIntensityDir::Flat, useRealTime,
                                  std::move(onComplete));
    }
    void TriggerBurst(int count, float interval, HapticType type, HapticIntensityDir intensityDir,
                      bool useRealTime, std::function<void()> onComplete) override {
        if (HapticsManager* haptics = m_hapticsManager.Get())
            haptics->TriggerBurst(count, interval, type, intensityDir, useRealTime, std::move(onComplete));
    }
    // Length comes before interval and both are floats, so swapping them still compiles. With
    // length 0.2 and interval 0.1 the pulses are 0.3 s apart.
    void TriggerBurst(int count, float length, float interval, HapticType type,
                      HapticIntensityDir intensityDir, bool useRealTime,
                      std::function<void()> onComplete) override {
        if (HapticsManager* haptics = m_hapticsManager.Get())
            haptics->TriggerBurst(count, length, interval, type, intensityDir, useRealTime,
                                  std::move(onComplete));
    }
    void StopContinousHaptics() override {
        if (HapticsManager* haptics = m_hapticsManager.Get()) haptics->StopContinuousHaptics();
    }
    void StopBurstHaptics() override {
        if (HapticsManager* haptics = m_hapticsManager.Get()) haptics->StopBurstHaptics();
    }
    void StopAllHaptics() override {
        if (HapticsManager* haptics = m_hapticsManager.Get()) haptics->StopAllContinousHaptics();
    }
    // False means either an unsupported device or no manager; the caller cannot tell which.
    // GetEnabled has the same double meaning.
    bool GetSupported() override {
        const HapticsManager* haptics = m_hapticsManager.Get();
        return haptics && haptics->Supported();
    }
    bool GetEnabled() override {
        const HapticsManager* haptics = m_hapticsManager.Get();
        return haptics && haptics->Enabled();
    }
    // Without a manager the request is lost, not kept for a later one.
    void SetEnabled(bool enabled) override {
        if (HapticsManager* haptics = m_hapticsManager.Get()) haptics->SetHapticsEnable(enabled);
    }
    void SetAutoTriggerOnUIClick(bool enabled) override {
        if (HapticsManager* haptics = m_hapticsManager.Get()) haptics->SetAutoTriggerOnUIClicks(enabled);
    }

private:
    eng::Handle<HapticsManager> m_hapticsManager;
};

} // namespace

// The first call wins: once an area is installed, further calls leave it bound to the manager it
// was made with.
void Umbrella::InitialiseHapticsUmbrella(ZVHaptics::Haptics::HapticsManager* hapticsManager) {
    Umbrella& umbrella = Instance();
    if (umbrella.m_hapticsAccess) return;
    umbrella.m_hapticsAccess = std::make_unique<HapticsAccessImpl>(hapticsManager);
}

} // namespace ZVCore
