/*
 * Drives the log of bank and inventory changes against a fake backend and checks what it keeps and
 * what it uploads. A logged change becomes a numbered entry in the preferences, waits among the
 * pending mutations and leaves in the "queue" of a POST to partial-online-data, after which the
 * balances on both sides must agree. The fixture's world outlives each MarketRun, so a second run
 * in one test stands for a restart over the same stored entries. Tests wait with RunUntilSynced
 * before they compare anything the server has to know.
 */
#include "tests/kit/ZVMarket/MarketRun.hpp"

#include "kit/ZVServer/JSON/JSON.hpp"
#include "tests/kit/ZVCore/Utils/ValuePrint.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZVMarket::test {
namespace {

using Log = Market::MutationHistoryManager;
using ZVCore::Hashtable;
using ZVCore::Value;

class TransactionLogTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so the bodies may dereference the
    // backend without a check.
    void SetUp() override { ASSERT_NE(m_world.backend, nullptr); }
    // Reachability is set through a static call and would carry over into the next test, also when
    // an assertion ends a body early.
    void TearDown() override { MarketRun::SetReachable(true); }

    // Counts all uploads since the world was built, so tests compare it with a count taken
    // earlier.
    [[nodiscard]] size_t Uploads() const {
        return m_world.backend->Calls("POST", "partial-online-data").size();
    }
    // The "queue" of the last upload.
    [[nodiscard]] ZVCore::ArrayList LastQueue() const {
        // Each missing step, from no call at all to a body without "args", gives an empty list, so
        // a test fails on the count and not on a null pointer. The list is returned as a copy
        // because the decoded data ends with this method.
        const auto calls = m_world.backend->Calls("POST", "partial-online-data");
        if (calls.empty() || !calls.back().requestData) return {};
        const Value data = ZVServer::Server::JSON::JsonDecode(*calls.back().requestData);
        const Hashtable* args = data.AsHashtable() ? data.AsHashtable()->GetHashtable("args") : nullptr;
        const ZVCore::ArrayList* queue = args ? args->GetArrayList("queue") : nullptr;
        return queue ? *queue : ZVCore::ArrayList{};
    }

    MarketWorld m_world;
};

TEST_F(TransactionLogTest, EarningsMergeUntilASyncIsDueAndSpendingsStandAlone) {
    MarketRun run(m_world.folder.Path(), *m_world.backend, m_world.player);
    // The first change of a launch is due at once: it goes out with index 1.
    EXPECT_TRUE(run.Log().DoBankTransaction(COIN, 3, {}));
    // The stored index is the one the next entry will take: entry 1 is logged, so it reads 2.
    EXPECT_EQ(eng::Preferences::Store().GetInt(Log::MUTATION_INDEX, 0), 2);
    ASSERT_TRUE(run.RunUntilSynced(*m_world.market));
    ASSERT_EQ(LastQueue().Count(), 1);
    // The empty description given above goes out as "none".
    EXPECT_EQ(LastQueue()[0], Value(Hashtable{{"mutation_index", 1},
                                              {"object_type", "bank"},
                                              {"parameters", Hashtable{{"type", "transaction"},
                                                                       {"amount", 3},
                                                                       {"description", "none"},
                                                                       {"currency_code", COIN}}}}));

    const size_t before = Uploads();
    run.Log().DoBankTransaction(COIN, 10, "a");
    run.Log().DoBankTransaction(COIN, 20, "b");
    run.Log().DoBankTransaction(COIN, 5, "c");
    // A change of zero is refused and leaves no trace: "nothing" is missing from the joined
    // descriptions below.
    EXPECT_FALSE(run.Log().DoBankTransaction(COIN, 0, "nothing"));
    std::vector<Log::Mutation> pending = run.Log().PendingMutations();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].mutationIndex, 2);
    // 10 + 20 + 5 under the single index 2.
    EXPECT_EQ(pending[0].amount, 35);
    EXPECT_EQ(pending[0].description, "a;b;c");
    // The stored copy holds the merged sum too, not just the first 10, so a restart at this point
    // would lose no earnings.
    EXPECT_EQ(Log::FromJson(eng::Preferences::Store().GetString("transhist_transaction_2"))->amount, 35);
    EXPECT_EQ(Uploads(), before);

    // A spending is not netted against the waiting 35; it takes index 3 as an entry of its own.
    run.Log().DoBankTransaction(COIN, -5, "spend");
    pending = run.Log().PendingMutations();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[1].amount, -5);
    ASSERT_TRUE(run.RunUntilSynced(*m_world.market));
    // Both waiting entries share one upload.
    EXPECT_EQ(Uploads(), before + 1);
    // 3 from the first upload, then 35 - 5, makes 33 for the server and the client alike.
    EXPECT_EQ(m_world.market->Balance(COIN), 33);
    EXPECT_EQ(run.market.GetBalanceForCurrency(COIN), 33);
    // Once uploaded, an entry leaves the store, which keeps a later start from sending it twice.
    EXPECT_FALSE(eng::Preferences::Store().Has("transhist_transaction_2"));
    EXPECT_EQ(eng::Preferences::Store().GetInt(Log::LAST_MUTATION_INDEX, 0), 3);
}

TEST_F(TransactionLogTest, TheTenthNewEntryMakesASyncDue) {
    MarketRun run(m_world.folder.Path(), *m_world.backend, m_world.player);
    // The first change of a launch is due at once, so it is sent beforehand to keep it out of the
    // count of ten.
    run.Log().DoInventoryTransaction("sword", 1);
    ASSERT_TRUE(run.RunUntilSynced(*m_world.market));
    const size_t before = Uploads();
    for (int i = 0; i < 9; ++i)
        run.Log().DoInventoryTransaction("sword", 1);
    // Equal inventory changes do not merge as earnings do: nine calls leave nine entries, one
    // short of the limit.
    EXPECT_EQ(run.Log().PendingMutations().size(), 9u);
    EXPECT_FALSE(run.Log().IsSyncDue());
    run.Log().DoInventoryTransaction("sword", 1);
    ASSERT_TRUE(run.RunUntilSynced(*m_world.market));
    EXPECT_EQ(Uploads(), before + 1);
    // 1 sent at first, 9 waiting and the tenth: 11.
    EXPECT_EQ(run.market.InventoryItems()->QuantityOf("sword"), 11);
}

TEST_F(TransactionLogTest, EntriesLoggedOfflineSurviveARestartAndGoOutInIndexOrder) {
    {
        MarketRun run(m_world.folder.Path(), *m_world.backend, m_world.player);
        // Must come before the first change, which would otherwise be due and go out at once.
        MarketRun::SetReachable(false);
        run.Log().DoBankTransaction(COIN, 8, "won");
        run.Log().DoInventoryTransaction("sword", 1);
        run.Log().DoBankTransaction(COIN, -2, "spent");
        run.Log().DoInventoryTransaction("shield", 2);
        // The condition never holds, so the loop runs for the full 100 ms and gives a wrong upload
        // time to happen.
        run.run.RunUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(Uploads(), 0u);
    }
    MarketRun::SetReachable(true);
    // Built only after the first run has ended, so its entries can come from nowhere but the
    // store.
    MarketRun run(m_world.folder.Path(), *m_world.backend, m_world.player);
    EXPECT_EQ(run.Log().PendingMutations().size(), 4u);
    ASSERT_TRUE(run.RunUntilSynced(*m_world.market));
    const ZVCore::ArrayList queue = LastQueue();
    ASSERT_EQ(queue.Count(), 4);
    std::vector<std::string> kinds;
    for (int i = 0; i < queue.Count(); ++i) {
        // Indexes start at 1, so place 0 in the queue holds entry 1 and place 3 holds entry 4.
        EXPECT_EQ(queue[i].AsHashtable()->GetInt("mutation_index"), i + 1);
        kinds.push_back(queue[i].AsHashtable()->GetString("object_type"));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"bank", "base_inventory", "bank", "base_inventory"}));
    EXPECT_EQ(m_world.market->ItemCount("shield"), 2);
    // 8 won less 2 spent.
    EXPECT_EQ(run.market.GetBalanceForCurrency(COIN), 6);
}

TEST_F(TransactionLogTest, AnUnreadableStoredEntryIsSkippedAndTheRestLoad) {
    {
        MarketRun run(m_world.folder.Path(), *m_world.backend, m_world.player);
        MarketRun::SetReachable(false);
        run.Log().DoBankTransaction(COIN, 8, "won");
        run.Log().DoBankTransaction(COIN, -3, "spent");
        run.Log().DoBankTransaction(GEM, -2, "spent");
        EXPECT_EQ(run.market.GetBalanceForCurrency(GEM), 0); // a negative sum reads 0
        // Damages the first of three entries, so loading has to step over it to reach 2 and 3.
        eng::Preferences::Store().SetString("transhist_transaction_1", "{not json");
    }
    MarketRun run(m_world.folder.Path(), *m_world.backend, m_world.player);
    ASSERT_EQ(run.Log().PendingMutations().size(), 2u);
    EXPECT_EQ(run.Log().PendingMutations()[0].mutationIndex, 2);
    // The next index is still 4 with only two entries loaded. Counting the loaded ones instead
    // would hand out an index already in use.
    EXPECT_EQ(run.Log().CurrentMutationIndex(), 4);
}

} // namespace
} // namespace ZVMarket::test
