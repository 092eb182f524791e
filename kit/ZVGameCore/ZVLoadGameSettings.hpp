// The settings wait on the loading screen: holds the loading gate until the first settings document
// arrives or the wait runs out (2500 ms on the first boot, 1000 ms later). Needs eng_core, eng_events
// and the facade's game-core and core areas.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/events/Event.hpp"

#include <cstdint>

namespace ZVGameCore {

// Least form: filled in with game core.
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

protected:
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void HandleGameSettingsUpdated();
    void TimerRunOut();
    void UnregisterFromGate();

    float m_timeRemaining = 0.0f;
    bool m_subscribed = false;
};

} // namespace ZVGameCore
