// The game with screen and popup templates that build nothing usable: bare screens stand in, so the
// stage still plays and ends, its coins are collected once and the flow goes on; a formation still
// unlocks; each with a log line saying why.
#include "tests/game/Flow/GameRun.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/UI/ArmyPopUps.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameSettings/Game/FormationSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameSettings/Gameplay/PrizeBoxSettings.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using game::test::Coins;
using game::test::GameRun;
using ScreenID = GameScreenManager::ScreenID;

// The game booted and ready to play, and a way to break one of its templates.
class BrokenTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        run.WaitForNetwork(false);
        ASSERT_TRUE(run.RunUntil(GameRun::ReadyToPlay));
    }

    // The template at `path` then builds an object without the component its users look for.
    static void Break(const std::string& path) {
        eng::Templates::Register(path, []() -> eng::Object& { return eng::Object::Create("Broken"); });
    }
    static void Break(ScreenID id) { Break(GameScreenManager::GetScreenName(id)); }

    eng::test::ScratchDir dir{"dravolk-broken-templates"};
    GameRun run{dir.Path(), nullptr};
};

TEST_F(BrokenTemplates, AFightOverScreenWithoutItsTemplateCollectsTheStageOnceAndGoesOn) {
    Break(ScreenID::LEVEL_COMPLETE);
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

// A start screen template that builds no screen: after the stage a bare start screen stands in, and a
// press anywhere on it starts the next battle.
TEST_F(BrokenTemplates, AStartScreenWithoutItsTemplateStartsTheNextBattleAtAPress) {
    Break(ScreenID::START_SCREEN);
    eng::LogCapture log;
    const eng::Handle<StartScreen> first(*GameRun::Current<StartScreen>());
    first.Get()->StartGame();
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<LevelCompleteScreen>() != nullptr; }, 240.0));
    LevelCompleteScreen* over = GameRun::Current<LevelCompleteScreen>();
    over->OnButtonSelection(LevelCompleteScreen::ButtonType::COLLECT);
    ASSERT_TRUE(run.RunUntil([&] { return GameRun::Current<StartScreen>() && !first.Get(); }, 60.0))
        << "no start screen after the stage";
    EXPECT_TRUE(log.Contains("no start screen to show", eng::LogLevel::Error));
    StartScreen* bare = GameRun::Current<StartScreen>();
    ASSERT_TRUE(game::test::PressObject(run, &bare->Owner()));
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<GameScreen>() != nullptr; }, 10.0));
}

// A game screen template that builds no screen: the battle plays under a bare game screen, not under the
// start screen, and ends on the fight-over screen as usual.
TEST_F(BrokenTemplates, AGameScreenWithoutItsTemplateLeavesTheBattleUnderABareOne) {
    Break(ScreenID::GAMEPLAY_SCREEN);
    eng::LogCapture log;
    GameRun::Current<StartScreen>()->StartGame();
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<GameScreen>() != nullptr; }, 10.0));
    EXPECT_TRUE(log.Contains("no game screen to show", eng::LogLevel::Error));
    EXPECT_EQ(UI::ScreenManager::Instance()->GetScreenStack().size(), 1u);
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<LevelCompleteScreen>() != nullptr; }, 240.0));
}

// The unlock check with a formation-unlocked template that builds no popup: the formation is granted
// as the popup's claim would, the unlocked and closed events are raised once each (so the formation
// button and its first-time tip hear of it), and a log line says why.
TEST_F(BrokenTemplates, AFormationWithoutItsPopupIsGrantedAndClosesLikeThePopup) {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    ASSERT_TRUE(settings && settings->formationSettings && settings->formationSettings->formations &&
                settings->gameplaySettings && settings->gameplaySettings->prizeBoxSettings);
    // Formations unlock by level when there are no prize boxes; the second one is due at once.
    settings->gameplaySettings->prizeBoxSettings->enabled = false;
    auto& formations = *settings->formationSettings->formations;
    ASSERT_GE(formations.size(), 2u);
    formations[1]->levelToUnlock = 0;
    const std::string due = formations[1]->formationClientID.value_or("");
    FormationManager* manager = FormationManager::Instance();
    ASSERT_FALSE(manager->HasUnlockedFormation(due));
    Break(FormationManager::FORMATION_UNLOCKED_POPUP);
    int unlocked = 0;
    int closed = 0;
    const auto unlockedToken = FormationManager::FormationUnlocked.Subscribe([&unlocked] { ++unlocked; });
    const auto closedToken = GameplayEvents::FormationPopUpClosed.Subscribe([&closed] { ++closed; });
    eng::LogCapture log;

    EXPECT_EQ(manager->CheckNextUnlock(), due);
    EXPECT_TRUE(manager->HasUnlockedFormation(due));
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(log.Contains("granted without it", eng::LogLevel::Error));
    EXPECT_TRUE(eng::Object::FindAllOfType<PopUpFormationUnlocked>(true).empty());
    FormationManager::FormationUnlocked.Unsubscribe(unlockedToken);
    GameplayEvents::FormationPopUpClosed.Unsubscribe(closedToken);
}

} // namespace
