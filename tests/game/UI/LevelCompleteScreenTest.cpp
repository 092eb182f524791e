// The level-complete screen's sums and timings in the booted game: a lost stage pays its share of the
// stage's coins rounded half to even, the claim delay counts whole seconds (under one second the reward
// buttons' own collect delay applies), and a completed level can force the triple button.
#include "tests/game/Flow/GameRun.hpp"

#include "game/Gameplay/GameManager.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/Game/EconomySettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameplay/Upgrades/VideoEarningsButtons.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using game::test::GameRun;

struct Case {
    const char* name;
    LevelCompleteStatus status;
    std::int32_t stageCoins;
    std::int64_t claimDelayMs;
    bool forceTriple;
    std::int64_t paid;
    double collectAfter; // seconds until the collect button shows
    bool triple;         // the triple button is offered instead of the double
};

TEST(LevelCompleteScreenTest, PaysItsShareAndOffersItsButtonsOnTime) {
    const eng::test::ScratchDir dir("dravolk-level-complete");
    GameRun run(dir.Path(), nullptr);
    run.WaitForNetwork(false);
    ASSERT_TRUE(run.RunUntil(GameRun::ReadyToPlay));
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    ASSERT_TRUE(settings && settings->economySettings && settings->gameplaySettings &&
                settings->gameOverVideoRewardButton);
    // The buttons' own collect delay is 2 s, the double or triple shows after 1 s.
    ASSERT_EQ(settings->gameOverVideoRewardButton->collectButtonDelayTime, 2);
    settings->economySettings->roundCostMultiplier = 0.0f;
    settings->economySettings->percentageOfPipWhenLost = 50;
    settings->gameOverVideoRewardButton->ignoreDoubleTargetShowTriple = 100;

    const Case cases[] = {
        {"lost 25 at 50%", LevelCompleteStatus::PIP_FAIL, 25, 999, false, 12, 2.0, false},
        {"lost 27 at 50%", LevelCompleteStatus::PIP_FAIL, 27, 0, false, 14, 2.0, false},
        {"won stage", LevelCompleteStatus::PIP_WIN, 25, 3500, false, 25, 3.0, false},
        {"level forcing triple", LevelCompleteStatus::LEVEL_COMPLETE, 30, 1000, true, 30, 1.0, true},
        {"level without", LevelCompleteStatus::LEVEL_COMPLETE, 30, 2500, false, 30, 2.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->economySettings->baseRewardPerRound = c.stageCoins;
        settings->gameplaySettings->timeBeforeClaimAppearsLose = c.claimDelayMs;
        settings->gameplaySettings->timeBeforeClaimAppearsWinBattle = c.claimDelayMs;
        settings->gameplaySettings->timeBeforeClaimAppearsWinLevel = c.claimDelayMs;
        settings->gameplaySettings->forceTripleOnLevelWin = c.forceTriple;
        auto* screen = dynamic_cast<LevelCompleteScreen*>(
            GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::LEVEL_COMPLETE, false));
        ASSERT_NE(screen, nullptr);
        screen->Config(c.status);
        EXPECT_EQ(screen->MoneyEarnt(), c.paid);
        ZVGameplay::VideoEarningsButtons* buttons = screen->m_earningsButtons.Get();
        ASSERT_NE(buttons, nullptr);
        run.RunUntil([] { return false; }, c.collectAfter - 0.2);
        EXPECT_FALSE(buttons->m_collectButton.IsActive());
        run.RunUntil([] { return false; }, 0.4);
        EXPECT_TRUE(buttons->m_collectButton.IsActive());
        run.RunUntil([] { return false; }, 1.2);
        EXPECT_EQ(buttons->m_tripleButton.IsActive(), c.triple);
        EXPECT_EQ(buttons->m_doubleButton.IsActive(), !c.triple);
    }
}

} // namespace
