// The game's screens on the screen stack: the start screen (level title, start button, the unlock flows
// between battles), the game screen (level title, touch feedback) and the level-complete screen, the
// fight-over screen of every stage (pays the stage's coins, offers double or triple through a rewarded
// video, the prize-box key award, then the next step of the flow). Animations are played by name on the
// screen's animator and play over time; a screen whose template has no such animation goes on at once.
// The level-complete screen takes collect, double and triple once its intro has ended (a key-giving
// screen takes the first press at once, for the key award, which plays at most once).
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "game/UI/LevelCompleteStatus.hpp"
#include "game/UI/Screen.hpp"
#include "kit/ZVGameplay/Upgrades/VideoEarningsButtons.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Canvas;
class Object;
class UIGroup;
class UIText;
} // namespace eng
namespace ZVCore {
class UIAnimator;
}
namespace ZVGameplay {
class PrizeBoxKeyCell;
}

namespace UI {

// Plays `name` on the animator; `then` runs when it ends, or at once when there is nothing to play.
void PlayThen(ZVCore::UIAnimator* animator, std::string_view name, std::function<void()> then);

} // namespace UI

class StartScreen final : public UI::Screen {
public:
    static constexpr const char* ANIM_OUT = "StartOut";

    // Template-set.
    eng::Handle<eng::UIText> m_levelText;
    eng::Handle<eng::Object> m_ambientContainer;
    eng::Handle<ZVCore::UIAnimator> m_animator;

    // The start button: once, when the connection-to-play check passes.
    void StartGame();
    [[nodiscard]] bool Started() const noexcept { return m_started; }
    // Whether the screen takes input now (off while the upgrade camera zooms in).
    [[nodiscard]] bool TakesInput() const noexcept;

    // Once per process: the first start screen runs the prize-box unlock flow once more.
    static void ResetStatics() noexcept { s_initialised = false; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void SetInput(bool on);

    eng::Handle<eng::UIGroup> m_canvasGroup;
    eng::EventToken m_zoomInStart;
    eng::EventToken m_zoomInFinished;
    bool m_started = false;
    static bool s_initialised;
};

class GameScreen final : public UI::Screen {
public:
    static constexpr double TOUCH_EFFECT_SECONDS = 0.35;

    // Template-set.
    eng::Handle<eng::UIText> m_levelNumberText;
    eng::Handle<eng::Object> m_touchInputPS;
    std::vector<eng::Handle<eng::Object>> m_objectsToHide;

    void Config(bool hideObjects);
    [[nodiscard]] int TouchesShown() const noexcept { return m_touchesShown; }

protected:
    void OnUpdate() override;

private:
    eng::Handle<eng::Canvas> m_gameplayCanvas;
    double m_touchEffectLeft = 0.0;
    int m_touchesShown = 0;
};

class LevelCompleteScreen final : public UI::Screen {
public:
    using ButtonType = ZVGameplay::VideoEarningsButtons::ButtonTypePressed;

    static constexpr const char* ANIM_STAGE_INTRO = "StageComplete-Intro";
    static constexpr const char* ANIM_LEVEL_WIN_INTRO = "LevelWin-Intro";
    static constexpr const char* ANIM_LEVEL_LOST_INTRO = "LevelLost-Intro";
    static constexpr const char* ANIM_LEVEL_WIN_OUTRO = "LevelWin-Outro";
    static constexpr const char* ANIM_AWARD_KEY = "KeyReward-AwardKey";

    // Template-set.
    eng::Handle<eng::UIText> m_titleText;
    eng::Handle<eng::UIText> m_earningsText;
    eng::Handle<ZVGameplay::VideoEarningsButtons> m_earningsButtons;
    eng::Handle<eng::UIText> m_niceTryText;
    std::vector<std::string> m_niceTryKeys;
    std::vector<eng::Handle<ZVGameplay::PrizeBoxKeyCell>> m_keyCells;
    eng::Handle<ZVCore::UIAnimator> m_animator;
    eng::Handle<ZVCore::UIAnimator> m_keyRewardAnim;
    eng::Handle<eng::Object> m_keyRewardHolder;
    eng::Handle<eng::Object> m_keyRewardObject;

    void Config(LevelCompleteStatus status);
    void OnCollectPressed();
    void OnDoublePressed() { OnVideoPressed(ButtonType::DOUBLE); }
    void OnTriplePressed() { OnVideoPressed(ButtonType::TRIPLE); }
    void AnimEventTryShowKeyReward();
    void LoadLevelBehindFade();
    // The reward buttons' handlers.
    void OnButtonSelection(ButtonType button);
    void OnVideoSuccess(ButtonType button, int multiplier);

    [[nodiscard]] LevelCompleteStatus Status() const noexcept { return m_levelCompleteStatus; }
    [[nodiscard]] std::int64_t MoneyEarnt() const noexcept { return m_moneyEarnt; }
    [[nodiscard]] bool IntroFinished() const noexcept { return m_introAnimFinished; }
    // The key award has started (it plays at most once per screen) / has ended.
    [[nodiscard]] bool KeyAwardStarted() const noexcept { return m_keyAnimPlayedVideoReward; }
    [[nodiscard]] bool KeyAwardFinished() const noexcept { return m_keyAwardFinished; }

protected:
    void OnFirstFrame() override;

private:
    void OnVideoPressed(ButtonType button);
    void PressOnButtons(ButtonType button);
    [[nodiscard]] bool GivesKey() const;
    void PlayKeyAnim(std::function<void()> then);
    // Once per screen: the flow goes on from one press only.
    void ContinueFlow();

    LevelCompleteStatus m_levelCompleteStatus = LevelCompleteStatus::PIP_FAIL;
    std::int64_t m_moneyEarnt = 0;
    bool m_keyAnimPlayedVideoReward = false;
    bool m_collectKeyPressed = false;
    bool m_introAnimFinished = false;
    bool m_keyAwardFinished = false;
    bool m_levelLoaded = false;
    bool m_paid = false;
    bool m_continued = false;
};

// Screens without a role in the flow.
class GameOverScreen final : public UI::Screen {
public:
    // Its button: the start screen replaces the top of the stack.
    void ResetGame();
};

class LevelSelectScreen final : public UI::Screen {};
