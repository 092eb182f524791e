// The settings wait on the loading screen: holds the loading gate until the first settings document
// arrives or the wait runs out (2500 ms on the first boot, the settings' "timeoutOnSubsequentBoots"
// later), and posts the loaded analytics event once. Needs eng_core, eng_events and the facade's
// game-core, core, settings and analytics areas.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/events/Event.hpp"

#include <cstdint>

namespace ZVGameCore {

class ZVLoadGameSettings : public eng::Component {
public:
    static constexpr std::int64_t TIME_WAIT_MS_FIRST_BOOT = 2500;
    static constexpr std::int64_t TIME_WAIT_MS_OTHER_BOOT = 1000;
    // Steps longer than this (a stall) count as this much of the wait.
    static constexpr float MAX_STEP_SECONDS = 1.0f / 30.0f;

    // Raised once, when the wait runs out.
    static eng::Event<> OnTimerRunOut;
    // Device epoch ms at which the wait started (its first frame); -1 until then.
    static std::int64_t LoadingStartTime;

    // The wait this boot takes, ms: 2500 on the first boot, else the settings document's later-boot
    // time-out (1000 without one; a negative value is refused with a log line and reads as 1000).
    [[nodiscard]] static std::int64_t WaitMs(std::int32_t bootCount);

protected:
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void HandleGameSettingsUpdated();
    void TimerRunOut();
    void UnregisterFromGate();
    void SendGameLoaded(bool settingsReceived);

    float m_timeRemaining = 0.0f;
    bool m_counting = false;
    bool m_gameLoadedAnalyticSent = false;
    bool m_subscribed = false;
};

} // namespace ZVGameCore
