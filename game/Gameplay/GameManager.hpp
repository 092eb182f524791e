// The game manager: start-up configuration of the battle (performance mode: force multiplier and
// physics step). Needs eng_core, eng_time, the kit's engine-object singleton and the settings document.
// Least form: filled in with game flow.
#pragma once

#include "engine/render/Colour.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"

namespace eng {
class Object;
class Sprite;
} // namespace eng

class GameManager final : public ZVCore::MonoSingleton<GameManager> {
public:
    static constexpr float NORMAL_FORCE_MULTIPLIER = 2.0f;
    static constexpr float LOW_END_FORCE_MULTIPLIER = 1.0f;
    static constexpr float NORMAL_FIXED_STEP = 0.01f;
    static constexpr float LOW_END_FIXED_STEP = 0.02f;

    // Multiplier of the physics forces the soldiers apply: 2, or 1 in low-end mode.
    [[nodiscard]] static float FORCE_MULTIPLIER() noexcept;
    // The physics step of the current mode: 0.01 s, or 0.02 s in low-end mode.
    [[nodiscard]] static float FixedStep() noexcept;
    // The mode chosen at start-up (or set by a test or a headless run).
    [[nodiscard]] static bool IsLowEnd() noexcept;

    // Device memory in MB below the remote "controlPerformanceMemoryThreshold" (3700 MB without
    // settings).
    [[nodiscard]] static bool IsLowEndDevice();

    // Sets the mode: the force multiplier, and the live engine's fixed step (when an engine exists;
    // an engine built later takes FixedStep() in its options). A mode set here is kept by Init, so a
    // test or a headless run decides it. ResetAllStatics returns to normal, undecided mode.
    static void SetLowEndMode(bool lowEnd);

    // A death icon over a dead soldier's root. Nothing is drawn yet: the call is counted.
    static void DisplayDeathIcon(eng::Object* target, bool enabled, const eng::Colour& colour,
                                 const eng::Sprite* sprite);
    [[nodiscard]] static int DeathIconCount() noexcept;

    // A dust effect from the pool; none until the effects exist (callers then show no dust).
    [[nodiscard]] static eng::Object* GetDustEffect();

    // Pushes (true) or puts in place of the top screen (false) the start screen. No screens exist yet: the
    // request is counted.
    void ShowStartScreen(bool push);
    [[nodiscard]] int StartScreenShowCount() const noexcept { return m_startScreenShows; }
    [[nodiscard]] bool LastStartScreenPushed() const noexcept { return m_lastStartScreenPushed; }

    // Waits `delay` seconds of game time, then one haptic of the type.
    eng::Routine DelayedHaptics(float delay, ZVCore::HapticType type);

protected:
    // Low-end mode = IsLowEndDevice(), unless a mode was already set.
    void Init() override;

private:
    int m_startScreenShows = 0;
    bool m_lastStartScreenPushed = false;
};
