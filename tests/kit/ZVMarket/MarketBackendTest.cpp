/*
 * Runs the market and its wallet against a test backend and compares the balances on both sides. A
 * change made through the bank or the market enters a transaction log, is uploaded while frames
 * run, and stays pending until the backend confirms it; the balance shown is the confirmed one
 * plus what is pending. The fixture's world holds the backend, the player and the data folder, so
 * a second MarketRun in one test starts from what the first stored. Where the backend has to
 * misbehave, a test scripts its answer, drops it or makes the network unreachable.
 */
#include "tests/kit/ZVMarket/MarketRun.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVMarket/Events/MarketEvents.hpp"
#include "kit/ZVMarket/Market/InventoryTransaction.hpp"
#include "kit/ZVMarket/Market/SpecialOfferManager.hpp"
#include "kit/ZVMarket/UI/SpecialOfferPopup.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ZVMarket::test {
namespace {

using PurchaseResult = MarketManager::PurchaseResult;
using eng::test::TestBackendReply;

class MarketBackendTest : public ::testing::Test {
protected:
    // MarketWorld leaves its market null when no backend could be started. A fatal failure here
    // skips the test body, which uses that pointer without checking it.
    void SetUp() override { ASSERT_NE(m_world.backend, nullptr); }
    // Reachability belongs to the device profile and not to a run, so a test that ends offline
    // would otherwise pass that state on to the next one.
    void TearDown() override { MarketRun::SetReachable(true); }

    // The backend's record answers for a scripted transaction-log upload.
    static TestBackendReply SyncAnswer(const std::string& history, const std::string& bank) {
        // The history record is the hit named in the order list, and the bank record travels
        // beside it as a helper object. Both arguments are pasted in as they are and must be
        // complete JSON objects.
        return TestBackendReply::Resources(R"({"hits": {"h": )" + history +
                                           R"(}, "order": ["h"], "helper_objects": {"b": )" + bank + "}}");
    }

    // Being a fixture member, the world outlives the runs created inside a test body.
    MarketWorld m_world;
};

TEST_F(MarketBackendTest, ACoinEarnedAPurchaseAndALootboxOpeningSurviveAKillRightAfterTheyWereConfirmed) {
    // Held outside the block so that the amounts confirmed in the first run can be compared after
    // that run has been destroyed.
    std::int32_t coins = 0;
    std::int32_t gems = 0;
    std::int32_t swords = 0;
    std::int32_t shields = 0;
    {
        MarketRun first(m_world.folder.Path(), *m_world.backend, m_world.player);
        // Products come from the backend, so frames must run until the list has arrived before one
        // can be looked up and bought.
        ASSERT_TRUE(first.run.RunUntil([&] { return first.market.GetProductWithCode("chest") != nullptr; }));
        first.bank.AddMoney(250, "none", "collect", {});
        ASSERT_TRUE(first.RunUntilSynced(*m_world.market));
        EXPECT_EQ(m_world.market->Balance(COIN), 250);

        int answers = 0;
        first.market.BuyProduct(first.market.GetProductWithCode("shield_pack"),
                                [&](const std::shared_ptr<MarketManager::Product>&, PurchaseResult result) {
                                    ++answers;
                                    EXPECT_EQ(result, PurchaseResult::SUCCESS);
                                });
        // No frame has run since the call, so BuyProduct answers before it returns. The lootbox
        // calls below need frames before they answer.
        EXPECT_EQ(answers, 1);
        // A lootbox is paid from the balance the backend holds, so the earlier changes have to
        // reach it first. It then has 250 - 100 = 150 coins, enough for the chest at 30.
        ASSERT_TRUE(first.RunUntilSynced(*m_world.market));

        bool bought = false;
        first.market.PurchaseLootbox("chest", [&](const std::string& code, bool success) {
            EXPECT_EQ(code, "chest");
            bought = success;
        });
        ASSERT_TRUE(first.run.RunUntil([&] { return bought; }));
        std::vector<Market::InventoryTransaction> opened;
        bool consumed = false;
        first.market.ConsumeLootboxes({"chest"}, false,
                                      [&](const std::vector<std::string>&, bool success,
                                          const std::vector<Market::InventoryTransaction>* changes) {
                                          consumed = success;
                                          if (changes) opened = *changes;
                                      });
        ASSERT_TRUE(first.run.RunUntil([&] { return consumed; }));
        // One opening reports the chest that was used up together with the contents set in
        // MarketWorld, 5 gems and 2 swords. Comparing the vectors fixes the order of the changes
        // too.
        EXPECT_EQ(opened,
                  (std::vector<Market::InventoryTransaction>{{"chest", 1, 0}, {GEM, 0, 5}, {"sword", 0, 2}}));

        coins = first.market.GetBalanceForCurrency(COIN);
        gems = first.market.GetBalanceForCurrency(GEM);
        swords = first.market.GetPlayerInventoryQuantityOfInventoryItem(
            first.market.GetInventoryItemWithCode("sword"));
        shields = first.market.InventoryItems()->QuantityOf("shield");
        // 250 earned, less 100 for the shield pack and 30 for the chest, leaves 120.
        EXPECT_EQ(coins, 250 - 100 - 30);
        EXPECT_EQ(coins, m_world.market->Balance(COIN));
        EXPECT_EQ(gems, 5);
        EXPECT_EQ(swords, 2);
        EXPECT_EQ(shields, 1);
        // The frame that took the last answer ended with the store committed: a kill now loses nothing.
        first.run.engine.RunFrame(ZVServer::test::KitServerRun::DT);
        EXPECT_FALSE(eng::Preferences::Store().HasPendingChanges());
    }
    // The backend is gone at the next start: the balances come from this device alone.
    m_world.backend->Stop();
    // Uses the same folder and player as the first run, so the stored state is what it starts
    // from.
    MarketRun second(m_world.folder.Path(), *m_world.backend, m_world.player);
    EXPECT_EQ(second.market.GetBalanceForCurrency(COIN), coins);
    EXPECT_EQ(second.bank.FetchCurrentMoney({}), coins);
    EXPECT_EQ(second.market.GetBalanceForCurrency(GEM), gems);
    EXPECT_EQ(second.market.InventoryItems()->QuantityOf("sword"), swords);
    EXPECT_EQ(second.market.InventoryItems()->QuantityOf("shield"), shields);
    // Changes confirmed in the first run must not come back as pending, or they would be sent
    // again.
    EXPECT_TRUE(second.Log().PendingMutations().empty());
}

TEST_F(MarketBackendTest, OfflineChangesAreSentWhenTheBackendAnswersAgainAndAppliedOnce) {
    MarketRun run(m_world.folder.Path(), *m_world.backend, m_world.player);
    // The backend's balance is raised without the device knowing. The next sync brings it over: 40
    // set there plus 1 earned here gives 41.
    m_world.market->SetBalance(COIN, 40);
    run.bank.AddMoney(1, "none", "collect", {});
    ASSERT_TRUE(run.RunUntilSynced(*m_world.market));
    EXPECT_EQ(run.bank.FetchCurrentMoney({}), 41);

    MarketRun::SetReachable(false);
    run.bank.AddMoney(10, "none", "collect", {});
    run.bank.AddMoney(20, "none", "collect", {});
    // Spending works offline because the wallet decides from its own balance: 41 + 10 + 20 - 5 =
    // 66.
    EXPECT_TRUE(run.bank.Purchase(5, "upgrade", {}));
    const size_t uploads = m_world.backend->Calls("POST", "partial-online-data").size();
    // The condition is never true, so this simply lets frames pass for 300 ms. An upload attempted
    // in that time would raise the count taken just before.
    run.run.RunUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(m_world.backend->Calls("POST", "partial-online-data").size(), uploads);
    EXPECT_EQ(run.bank.FetchCurrentMoney({}), 66);

    // Back online, the first upload is applied but its answer is lost: the same entries go again and the
    // backend applies each once.
    m_world.market->LoseAnswers(1);
    MarketRun::SetReachable(true);
    ASSERT_TRUE(run.RunUntilSynced(*m_world.market));
    const std::vector<std::int32_t> applied = m_world.market->AppliedEntries();
    // A set drops duplicates, so the sizes match only if no entry was applied twice.
    EXPECT_EQ(std::set<std::int32_t>(applied.begin(), applied.end()).size(), applied.size());
    EXPECT_EQ(m_world.market->Balance(COIN), 66);
    EXPECT_EQ(run.bank.FetchCurrentMoney({}), 66);

    // Pending changes add to the backend's confirmed balance.
    MarketRun::SetReachable(false);
    run.bank.AddMoney(4, "none", "collect", {});
    EXPECT_EQ(run.bank.FetchCurrentMoney({}),
              m_world.market->Balance(COIN) + run.Log().GetBankMutation(COIN));
    // The backend still holds 66 and the 4 earned offline are pending, which makes 70.
    EXPECT_EQ(run.bank.FetchCurrentMoney({}), 70);
}

TEST_F(MarketBackendTest, EachFailedPurchaseAnswersOnceAndLeavesTheBalance) {
    // A grant of quantity 0 and a product without costs are both refused by the market. They are
    // added before the run starts so that the product list it fetches contains them.
    m_world.market->AddProduct({"broken", "Broken", {{COIN, 10}}, {{"sword", 0}}, false, true, true, 3});
    m_world.market->AddProduct({"free_lunch", "No costs", {}, {{"sword", 1}}, false, true, true, 4});
    MarketRun run(m_world.folder.Path(), *m_world.backend, m_world.player);
    ASSERT_TRUE(run.run.RunUntil([&] { return run.market.GetProductWithCode("broken") != nullptr; }));
    run.bank.AddMoney(50, "none", "collect", {});
    ASSERT_TRUE(run.RunUntilSynced(*m_world.market));
    // A failed purchase must write nothing to the log, so this index has to be the same after each
    // case.
    const auto pendingBefore = run.Log().CurrentMutationIndex();

    const struct {
        const char* product;
        PurchaseResult expected;
        const char* logged;
    } cases[] = {
        {"shield_pack", PurchaseResult::CANNOT_AFFORD, nullptr},
        {"no_such_product", PurchaseResult::ERROR, "does not hold"},
        {"broken", PurchaseResult::ERROR, "grants nothing"},
        {"free_lunch", PurchaseResult::ERROR, "has no costs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        eng::LogCapture log;
        // Collecting the answers in a list makes a second callback fail the test, which keeping
        // just the last result would hide.
        std::vector<PurchaseResult> heard;
        run.market.BuyProduct(run.market.GetProductWithCode(c.product),
                              [&](const std::shared_ptr<MarketManager::Product>&, PurchaseResult result) {
                                  heard.push_back(result);
                              });
        EXPECT_EQ(heard, std::vector<PurchaseResult>{c.expected});
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged, eng::LogLevel::Error));
        }
        EXPECT_EQ(run.market.GetBalanceForCurrency(COIN), 50);
        EXPECT_EQ(run.Log().CurrentMutationIndex(), pendingBefore);
    }

    // The backend refuses: the lootbox caller hears one failure and the balance stays.
    m_world.market->SetBalance(COIN, 0);
    std::vector<bool> lootbox;
    run.market.PurchaseLootbox("chest",
                               [&](const std::string&, bool success) { lootbox.push_back(success); });
    // A second call while one is pending is dropped.
    run.market.PurchaseLootbox("chest",
                               [&](const std::string&, bool success) { lootbox.push_back(success); });
    ASSERT_TRUE(run.run.RunUntil([&] { return !lootbox.empty(); }));
    // Gives a late second answer time to arrive before the list is checked for exactly one.
    run.run.RunUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(lootbox, std::vector<bool>{false});
    EXPECT_EQ(run.market.GetBalanceForCurrency(COIN), 50);
}

// Each scripted answer carries a wrong count or a wrong mutation index. The error must be logged,
// and the change just made must stay in the balance as pending.
TEST_F(MarketBackendTest, BadConfirmationsChangeNoBalance) {
    MarketRun run(m_world.folder.Path(), *m_world.backend, m_world.player);
    const std::string history =
        R"({"object_id": "h", "object_type": "mutation_history_data", "updated_on": %U, )";
    int stamp = 1;
    // Replaces the first %U with a rising number, so no record repeats the updated_on value of an
    // earlier one. The count starts at 1 and is raised before use, so the first case gets 2 and 3.
    const auto record = [&](const std::string& body) {
        std::string text = body;
        const auto at = text.find("%U");
        if (at != std::string::npos) text.replace(at, 2, std::to_string(++stamp));
        return text;
    };
    const struct {
        const char* name;
        std::string history;
        std::string bank;
        const char* logged;
    } cases[] = {
        {"negative", R"("current_mutation_index": 1})",
         R"({"object_id": "b", "object_type": "bank", "balances": {"coin": -50}})", "not a count"},
        {"not a number", R"("current_mutation_index": 1})",
         R"({"object_id": "b", "object_type": "bank", "balances": {"coin": "lots"}})", "not a count"},
        {"index not sent", R"("current_mutation_index": 99})",
         R"({"object_id": "b", "object_type": "bank", "balances": {"coin": 5000}})", "only"},
        {"index not a number", R"("current_mutation_index": "x"})",
         R"({"object_id": "b", "object_type": "bank", "balances": {"coin": 10}})", "valid mutation index"},
    };
    std::int32_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::LogCapture log;
        const std::string bank = c.bank;
        // The bank record loses its closing brace so that updated_on can be appended before it is
        // closed again.
        m_world.backend->Script(
            "POST", "partial-online-data",
            SyncAnswer(record(history + c.history),
                       record(bank.substr(0, bank.size() - 1) + R"(, "updated_on": %U})")));
        // Counted before the change is made, because the purchase may start an upload at once and
        // the wait below looks for one more than this.
        const std::int32_t sentBefore =
            static_cast<std::int32_t>(m_world.backend->Calls("POST", "partial-online-data").size());
        run.bank.AddMoney(7, "none", "collect", {});
        // A spending makes a sync due at once.
        EXPECT_TRUE(run.bank.Purchase(1, "spend", {}));
        // Each case adds 7 and spends 1. Nothing is taken from the bad answers, so the balance
        // runs 6, 12, 18, 24.
        expected += 6;
        ASSERT_TRUE(run.run.RunUntil([&] {
            return static_cast<std::int32_t>(m_world.backend->Calls("POST", "partial-online-data").size()) >
                   sentBefore;
        }));
        // The upload is counted when the backend gets it, which can be before its answer has been
        // handled here.
        run.run.RunUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_TRUE(log.Contains(c.logged, eng::LogLevel::Error));
        EXPECT_EQ(run.market.GetBalanceForCurrency(COIN), expected);
    }
}

TEST_F(MarketBackendTest, TheWalletRaisesOneMoneyEventPerChangeWithTheMarketBalance) {
    MarketRun run(m_world.folder.Path(), *m_world.backend, m_world.player, {});
    // An empty currency list tracks the reward currency alone.
    EXPECT_EQ(run.bank.TrackedCurrencies(), std::vector<std::string>{COIN});
    std::vector<std::tuple<std::int64_t, std::string, std::int64_t>> heard;
    ZVGameCore::GameCoreEvents::MoneyValueChanged.Subscribe(
        [&](std::int64_t value, const std::string& currency, std::int64_t diff) {
            heard.emplace_back(value, currency, diff);
        });
    run.bank.AddMoney(80, "none", "collect", {});
    EXPECT_TRUE(run.bank.Purchase(30, "upgrade", {}));
    EXPECT_FALSE(run.bank.Purchase(51, "upgrade", {}));
    run.bank.OverrideMoney(50, {});
    run.market.DoCurrencyTransaction(COIN, 5, "gift");
    using Change = std::tuple<std::int64_t, std::string, std::int64_t>;
    // The purchase of 51 fails against a balance of 50 and raises no event. OverrideMoney reports
    // the amount it set as its difference, and the 5 given through the market directly is heard as
    // well, so the wallet also follows changes it did not make.
    EXPECT_EQ(heard, (std::vector<Change>{{80, COIN, 80}, {50, COIN, -30}, {50, COIN, 50}, {55, COIN, 5}}));
    EXPECT_EQ(run.bank.FetchCurrentMoney({}), 55);
}

TEST_F(MarketBackendTest, ASpecialOfferShowsAtItsLocationAndItsButtonBuysTheProduct) {
    m_world.market->AddSpecialOffer("offer-1", "shield_pack", {"home"});
    // The last argument gives the core a canvas, which the popup needs in order to show.
    MarketRun run(m_world.folder.Path(), *m_world.backend, m_world.player, {COIN, GEM}, true);
    // Builds in code what a prefab would hold: the popup component with the title and button texts
    // the test reads later.
    run.marketInterface->m_prefabSpecialOffer = eng::Template("SpecialOffer", []() -> eng::Object& {
        eng::Object& root = eng::Object::Create("SpecialOffer");
        auto& popup = root.AddComponent<UI::SpecialOfferPopup>();
        popup.m_titleText = eng::Object::Create("Title", &root).AddComponent<eng::UIText>();
        popup.m_cbaButtonText = eng::Object::Create("Button", &root).AddComponent<eng::UIText>();
        return root;
    });
    ASSERT_TRUE(run.run.RunUntil([&] { return !run.market.SpecialOffers()->Offers().empty(); }));
    // The offer lists "home" alone, so another location must not show it.
    EXPECT_FALSE(run.market.TryToShowSpecialOfferAtLocation("game_over", true));
    ASSERT_TRUE(run.market.TryToShowSpecialOfferAtLocation("home", true));
    UI::SpecialOfferPopup* popup = eng::Object::FindFirstOfType<UI::SpecialOfferPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_titleText->Text(), "Offer offer-1");
    EXPECT_EQ(popup->m_cbaButtonText->Text(), "Now 100 coin");
    // The handle turns false once the popup is destroyed, so the test can watch it close without
    // touching a dead pointer.
    const eng::Handle<UI::SpecialOfferPopup> shown(popup);

    // Too poor: the popup stays.
    popup->OnCTAPressed();
    // A few frames let a wrongly requested close take effect before the popup is checked.
    run.run.engine.RunFrames(3, ZVServer::test::KitServerRun::DT);
    ASSERT_TRUE(shown);
    run.bank.AddMoney(120, "none", "collect", {});
    shown->OnCTAPressed();
    ASSERT_TRUE(run.run.RunUntil([&] { return !shown; }));
    // 120 earned less the 100 for the shield pack.
    EXPECT_EQ(run.market.GetBalanceForCurrency(COIN), 20);
    EXPECT_EQ(run.market.InventoryItems()->QuantityOf("shield"), 1);
    // Shown once, and the shield it sells is owned now.
    EXPECT_FALSE(run.market.TryToShowSpecialOfferAtLocation("home", true));
}

} // namespace
} // namespace ZVMarket::test
