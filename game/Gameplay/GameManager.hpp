// The game manager: start-up configuration (low-end mode: force multiplier, physics step, shadows), the
// three upgrades, the sound switch, screen switching, the fight-over screen behind an interstitial, the
// dust pool and the offline-earnings notification. Needs the settings document, the screen stack, the
// gameplay kit's upgrades and pool, and the static wrapper.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/render/Colour.hpp"
#include "engine/render/Material.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/scenes/Template.hpp"
#include "game/UI/LevelCompleteStatus.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Canvas;
class Object;
class Sprite;
} // namespace eng
namespace ZVGameplay {
class Pool;
}
namespace ZVGameSettings::GameSettings {
class PushNotificationInfo;
}

class GameManager final : public ZVCore::MonoSingleton<GameManager> {
public:
    static constexpr float NORMAL_FORCE_MULTIPLIER = 2.0f;
    static constexpr float LOW_END_FORCE_MULTIPLIER = 1.0f;
    static constexpr float NORMAL_FIXED_STEP = 0.01f;
    static constexpr float LOW_END_FIXED_STEP = 0.02f;
    static constexpr int DUST_POOL_SIZE = 10;
    static constexpr const char* AUDIO_TOGGLE_SET_KEY = "audio_toggle_set";
    static constexpr const char* SFX_ENABLED_KEY = "SFX_ENABLED";

    // Editor-set.
    eng::Handle<eng::Canvas> m_canvas;
    eng::Template m_deathIconDisplayer;
    eng::DirectionalLight m_light;
    eng::Template m_dustPrefab;

    GameManager();
    ~GameManager() override;

    // Multiplier of the physics forces the soldiers apply: 2, or 1 in low-end mode.
    [[nodiscard]] static float FORCE_MULTIPLIER() noexcept;
    // The physics step of the current mode: 0.01 s, or 0.02 s in low-end mode.
    [[nodiscard]] static float FixedStep() noexcept;
    [[nodiscard]] static bool IsLowEnd() noexcept;
    // Device memory in MB below the remote "controlPerformanceMemoryThreshold" (3700 MB without settings).
    [[nodiscard]] static bool IsLowEndDevice();
    // Sets the mode now (a test or a headless run decides it; Init keeps a mode set here).
    static void SetLowEndMode(bool lowEnd);

    // The game canvas's object (the screens' root), null before Init.
    [[nodiscard]] static eng::Object* GetGameplayCanvasObject();
    [[nodiscard]] eng::Canvas* GetGameplayCanvas() const noexcept;

    // The death icon over a dead soldier's root (counted; drawn when the template is set).
    static void DisplayDeathIcon(eng::Object* target, bool enabled, const eng::Colour& colour,
                                 const eng::Sprite* sprite);
    [[nodiscard]] static int DeathIconCount() noexcept;
    // A dust effect from the pool (null without one).
    [[nodiscard]] static eng::Object* GetDustEffect();
    [[nodiscard]] ZVGameplay::Pool* DustPool() const noexcept { return m_dustPool.get(); }

    void GameSettingsReceived();
    void CheckIsAudioEnabled();
    void ShowStartScreen(bool push);
    // Replaces the top with the game screen; starts the stage when a battle was started since the last
    // stage start (the screen also shows between stages and levels).
    void ShowGameScreen(bool hideObjects);
    // The interstitial at "before_results" first, then the fight-over screen with the status.
    void ShowFightOverScreen(LevelCompleteStatus status);
    eng::Routine DelayedHaptics(float delay, ZVCore::HapticType type);
    void PlayDelayedHaptics(float delay, ZVCore::HapticType type);
    void TrySendOfflineEarningsPushNotification();
    void SetPush(const ZVGameSettings::GameSettings::PushNotificationInfo& info, std::int64_t timeOverride,
                 std::optional<std::string> messageOverride, std::optional<std::string> titleOverride);

protected:
    void Init() override;
    void OnFirstFrame() override;
    void OnPause(bool paused) override;
    void OnDestroy() override;

private:
    std::unique_ptr<ZVGameplay::Pool> m_dustPool;
    // Set by the game-started event: the next game screen starts the stage, once per battle.
    bool m_stageStartPending = false;
    std::vector<std::function<void()>> m_unsubscribe;
};
