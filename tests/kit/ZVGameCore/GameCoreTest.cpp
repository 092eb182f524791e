/*
 * Plays level progress and money through ProgressManager and LocalBank and checks the returned
 * values, the saved keys and the events raised. Tests about a restart open several runs on one
 * store: a run writes its buckets when its scope closes, and the next run builds new managers that
 * read them. The run has to come first in a scope, because its constructor resets the statics and
 * fills the core facade; listeners and managers follow.
 */
#include "kit/ZVGameCore/LocalBank.hpp"
#include "kit/ZVGameCore/ProgressManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameCore/GameCoreInterface.hpp"
#include "tests/kit/ZVGameCore/GameCoreRun.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace ZVGameCore::test {
namespace {

using Gameplay = ZVGameplay::BucketGameplaySubmodule;
using Keys = ZVCore::BucketGameCore;

// The game-flow and money events in the order they were raised.
struct Heard {
    // The handlers write into this object's lists, so an event is heard only if it is raised after
    // this constructor; tests create it just before the calls they want to record.
    Heard() {
        GameCoreEvents::GameStageStarted.Subscribe(this, "started", [this] { flow.push_back("started"); });
        GameCoreEvents::GameStageCompleted.Subscribe(this, "completed",
                                                     [this] { flow.push_back("completed"); });
        GameCoreEvents::GameStageFailed.Subscribe(this, "failed", [this] { flow.push_back("failed"); });
        GameCoreEvents::LevelCompleted.Subscribe(this, "level", [this] { flow.push_back("level"); });
        GameCoreEvents::MoneyValueChanged.Subscribe(
            this, "money", [this](std::int64_t value, const std::string& currency, std::int64_t diff) {
                money.emplace_back(value, currency, diff);
            });
    }
    std::vector<std::string> flow;
    std::vector<std::tuple<std::int64_t, std::string, std::int64_t>> money;
};

class GameCoreTest : public ::testing::Test {
protected:
    eng::KeyValueStore m_store; // closed: in memory, shared by every run of a test
};

TEST_F(GameCoreTest, CompletingTheLastStageStartsTheNextLevelAndTheIndicesSurviveARestart) {
    {
        GameCoreRun run(m_store);
        Heard heard;
        ProgressManager progress;
        progress.OverrideLevel(4);
        progress.OverrideStage(2);
        // With -1 for level and stage the start uses the current indices, here the overridden 4
        // and 2, and they become the last active pair.
        progress.StartStage(-1, -1, {});
        EXPECT_EQ(progress.LastActiveLevel(), 4);
        EXPECT_EQ(progress.LastActiveStage(), 2);
        // The first argument is the number of stages in the level: with 3 stages the indices are 0
        // to 2, so stage 2 is the last. The call returns true, the level goes from 4 to 5 and the
        // stage back to 0.
        EXPECT_TRUE(progress.CompleteStage(3, 0, -1, {}));
        EXPECT_EQ(progress.CurrentLevel(), 5);
        EXPECT_EQ(progress.CurrentStage(), 0);
        EXPECT_EQ(heard.flow, (std::vector<std::string>{"started", "completed", "level"}));

        // Without a level size the stage only moves on.
        EXPECT_FALSE(progress.CompleteStage(0, 0, -1, {}));
        EXPECT_EQ(progress.CurrentStage(), 1);
        progress.FailStage(0, -1, {});
        EXPECT_EQ(progress.CurrentStage(), 1);
        EXPECT_EQ(heard.flow.back(), "failed");
    }
    GameCoreRun run(m_store);
    const ProgressManager progress;
    EXPECT_EQ(progress.CurrentLevel(), 5);
    EXPECT_EQ(progress.CurrentStage(), 1);
    // The last active pair still comes from the only StartStage; completing and failing stages
    // afterwards did not move it.
    EXPECT_EQ(progress.LastActiveLevel(), 4);
    EXPECT_EQ(progress.LastActiveStage(), 2);
}

TEST_F(GameCoreTest, LegacyProgressMovesOverOnlyWhenItIsAhead) {
    {
        GameCoreRun run(m_store);
        // No ProgressManager exists in this run, so only the old keys are filled. The manager of
        // the next run starts behind level 7 and takes over both values.
        run.Core().SetInt(Gameplay::PROGRESS_MANAGER_LEVEL, 7);
        run.Core().SetInt(Gameplay::PROGRESS_MANAGER_STAGE, 2);
    }
    {
        GameCoreRun run(m_store);
        ProgressManager progress;
        EXPECT_EQ(progress.CurrentLevel(), 7);
        EXPECT_EQ(progress.CurrentStage(), 2);
        progress.OverrideLevel(9);
        progress.OverrideStage(0);
    }
    // The manager's own level 9 is now ahead of the old 7. Moving the old values over again would
    // undo both overrides.
    GameCoreRun run(m_store);
    const ProgressManager progress;
    EXPECT_EQ(progress.CurrentLevel(), 9);
    EXPECT_EQ(progress.CurrentStage(), 0);
}

TEST_F(GameCoreTest, PausedTimeIsLeftOutOfTheStageTimeAndAFinishedAttemptStartsTheNextFromZero) {
    GameCoreRun run(m_store);
    ProgressManager progress;
    progress.StartStage(-1, -1, {});
    for (int pause = 0; pause < 2; ++pause) {
        run.engine.RunFor(5.0, 0.1);
        progress.DoOnApplicationPause(true);
        // The clock jumps 10 s inside each pause. Three played stretches of 5 s make 15 s, and the
        // 20 s of pauses must not show in the total.
        eng::Time::SetEpochMs(eng::Time::EpochMs() + 10'000);
        progress.DoOnApplicationPause(false);
    }
    run.engine.RunFor(5.0, 0.1);
    progress.FailStage(0, -1, {});
    EXPECT_NEAR(static_cast<double>(progress.TotalLevelProgressDuration()), 15'000.0, 150.0);
    // Only a pause banks time: two pauses saved 5 s each, while the last 5 s before the failure
    // are in the total but not in this key.
    EXPECT_NEAR(static_cast<double>(run.Core().GetLong(Keys::CURRENT_LEVEL_DURATION, 0)), 10'000.0, 150.0);

    // The failure marked the attempt over: the next start drops the banked time.
    progress.StartStage(-1, -1, {});
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(run.Core().GetLong(Keys::CURRENT_LEVEL_DURATION, -1), 0);
    run.engine.RunFor(2.0, 0.1);
    EXPECT_FALSE(progress.CompleteStage(5, 0, -1, {}));
    EXPECT_NEAR(static_cast<double>(progress.TotalLevelProgressDuration()), 2'000.0, 150.0);
}

TEST_F(GameCoreTest, LocalPurchasesChargeOnlyWhatIsCoveredWithOneEventEach) {
    GameCoreRun run(m_store);
    GameCoreInterface& gameCore = eng::Object::Create("GameCore").AddComponent<GameCoreInterface>();
    LocalBank bank;
    bank.InitialiseBank(&gameCore);
    Heard heard;

    bank.AddMoney(100, "none", "collect", {});
    // A price equal to the balance is covered: 100 - 100 leaves 0.
    EXPECT_TRUE(bank.Purchase(100, {}, {}));
    EXPECT_EQ(bank.FetchCurrentMoney({}), 0);
    bank.AddMoney(99, "none", "collect", {});
    EXPECT_FALSE(bank.Purchase(100, {}, {}));
    // A negative price is refused, as charging it would raise the balance from 99 to 104.
    EXPECT_FALSE(bank.Purchase(-5, {}, {}));
    EXPECT_EQ(bank.FetchCurrentMoney({}), 99);
    using Change = std::tuple<std::int64_t, std::string, std::int64_t>;
    // Five calls give three events: the two refused purchases raise none. The last number is the
    // signed change.
    EXPECT_EQ(heard.money, (std::vector<Change>{{100, "", 100}, {0, "", -100}, {99, "", 99}}));

    heard.money.clear();
    bank.OverrideMoney(80, {});
    bank.OverrideMoney(50, {});
    // An override reports the difference from the balance it replaces: 80 - 99 = -19, then 50 - 80
    // = -30.
    EXPECT_EQ(heard.money, (std::vector<Change>{{80, "", -19}, {50, "", -30}}));
    // Currencies keep their own balances.
    bank.AddMoney(7, "none", "collect", "gem");
    EXPECT_EQ(bank.FetchCurrentMoney("gem"), 7);
    EXPECT_EQ(bank.FetchCurrentMoney({}), 50);
}

TEST_F(GameCoreTest, TheMoneyEarnedOnAStageCountsFromTheGameStart) {
    GameCoreRun run(m_store);
    LocalBank bank;
    bank.InitialiseBank(nullptr);
    bank.AddMoney(40, "none", "collect", {});
    EXPECT_EQ(bank.GetMoneyEarnedOnCurrentStage(""), 0);
    // The 40 added before this event stays out of the count; the 15 and 5 added after it make 20.
    GameCoreEvents::SendGameStartedEvent();
    EXPECT_EQ(bank.GetMoneyEarnedOnCurrentStage(""), 0);
    bank.AddMoney(15, "none", "collect", {});
    bank.AddMoney(5, "none", "collect", {});
    EXPECT_EQ(bank.GetMoneyEarnedOnCurrentStage(""), 20);
    bank.Dispose();
    // After Dispose the stage count stands still at 20, even when money is added.
    bank.AddMoney(5, "none", "collect", {});
    EXPECT_EQ(bank.GetMoneyEarnedOnCurrentStage(""), 20);
}

TEST_F(GameCoreTest, ALegacyBalanceIsAddedToTheBalanceTheWalletReadsOnce) {
    {
        GameCoreRun run(m_store);
        run.Core().SetLong(Gameplay::SIMPLE_BANK_MONEY, 300);
        run.Core().SetLong(LocalBank::BANK_KEY, 20);
    }
    // The first boot adds 300 to 20 and sets the old key to 0. The second must read 320 again, not
    // 620, and still gets one money event from the initialisation.
    for (int boot = 0; boot < 2; ++boot) {
        GameCoreRun run(m_store);
        GameCoreInterface& gameCore = eng::Object::Create("GameCore").AddComponent<GameCoreInterface>();
        gameCore.m_gameRewardCurrencyID = "coin";
        Heard heard;
        LocalBank bank;
        bank.InitialiseBank(&gameCore);
        EXPECT_EQ(bank.FetchCurrentMoney({}), 320);
        EXPECT_EQ(run.Core().GetLong(Gameplay::SIMPLE_BANK_MONEY, -1), 0);
        ASSERT_EQ(heard.money.size(), 1u);
        EXPECT_EQ(std::get<0>(heard.money[0]), 320);
    }
}

TEST_F(GameCoreTest, TheFacadeReachesProgressAndWallet) {
    GameCoreRun run(m_store);
    ProgressManager progress;
    LocalBank bank;
    ZVCore::Umbrella::InitialiseGameCoreUmbrella(nullptr, &progress, &bank);
    ZVCore::Umbrella::GameCoreAccess* access = ZVCore::Umbrella::GameCore();
    ASSERT_NE(access, nullptr);
    access->ProgressManager()->StartStage(-1, -1, {});
    // A level of one stage ends with stage 0, so a single completion takes the level from 0 to 1.
    EXPECT_TRUE(access->ProgressManager()->CompleteStage(1, 0, -1, {}));
    EXPECT_EQ(access->ProgressManager()->GetCurrentLevel(), 1);
    EXPECT_EQ(access->Bank()->BaseBank(), &bank);
}

} // namespace
} // namespace ZVGameCore::test
