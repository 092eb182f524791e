// The start, game and level-complete screens as far as the flow needs them: they raise the flow's
// events and make its calls; layouts, animations, texts and reward buttons come with the screens.
#pragma once

#include "game/UI/LevelCompleteStatus.hpp"
#include "game/UI/Screen.hpp"

#include <cstdint>

// Least form: filled in with screens.
class StartScreen final : public UI::Screen {
public:
    // The start button: once, when the connection-to-play check passes.
    void StartGame();
    [[nodiscard]] bool Started() const noexcept { return m_started; }

protected:
    void OnFirstFrame() override;

private:
    bool m_started = false;
};

// Least form: filled in with screens.
class GameScreen final : public UI::Screen {
public:
    void Config(bool hideObjects);
};

// Least form: filled in with screens.
class LevelCompleteScreen final : public UI::Screen {
public:
    void Config(LevelCompleteStatus status);
    // Pays the coins, then (after the interstitial at "after_results") continues the flow; once.
    void OnCollectPressed();
    [[nodiscard]] LevelCompleteStatus Status() const noexcept { return m_levelCompleteStatus; }
    [[nodiscard]] std::int64_t MoneyEarnt() const noexcept { return m_moneyEarnt; }

private:
    LevelCompleteStatus m_levelCompleteStatus = LevelCompleteStatus::PIP_FAIL;
    std::int64_t m_moneyEarnt = 0;
    bool m_collected = false;
};
