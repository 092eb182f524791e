// The game with a screen template that builds no screen: the stage still ends, its coins are collected
// once, and the flow goes on to the next start screen, with a log line saying why.
#include "tests/game/Flow/GameRun.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using game::test::Coins;
using game::test::GameRun;

TEST(BrokenTemplates, AFightOverScreenWithoutItsTemplateCollectsTheStageOnceAndGoesOn) {
    const eng::test::ScratchDir dir("dravolk-broken-templates");
    GameRun run(dir.Path(), nullptr);
    run.WaitForNetwork(false);
    ASSERT_TRUE(run.RunUntil([] {
        return GameRun::Current<StartScreen>() && GameRun::Level() && GameRun::Level()->LevelsBuilt() > 0;
    }));
    eng::Templates::Register(GameScreenManager::GetScreenName(GameScreenManager::ScreenID::LEVEL_COMPLETE),
                             []() -> eng::Object& { return eng::Object::Create("NotAScreen"); });
    eng::LogCapture log;
    const std::int64_t before = Coins();
    const eng::Handle<StartScreen> first(*GameRun::Current<StartScreen>());
    first.Get()->StartGame();

    int payments = 0;
    const auto token = ZVGameCore::GameCoreEvents::MoneyValueChanged.Subscribe(
        [&payments](std::int64_t, const std::string&, std::int64_t) { ++payments; });
    ASSERT_TRUE(run.RunUntil([&] { return GameRun::Current<StartScreen>() && !first.Get(); }, 240.0))
        << "the flow did not reach the next start screen";
    EXPECT_TRUE(log.Contains("no fight-over screen", eng::LogLevel::Error));
    EXPECT_EQ(payments, 1);
    EXPECT_GT(Coins(), before);
    const std::int64_t paid = Coins();
    run.RunUntil([] { return false; }, 1.0);
    EXPECT_EQ(Coins(), paid);
    ZVGameCore::GameCoreEvents::MoneyValueChanged.Unsubscribe(token);
    // The next battle starts from the new start screen as usual.
    GameRun::Current<StartScreen>()->StartGame();
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<GameScreen>() != nullptr; }, 10.0));
}

} // namespace
