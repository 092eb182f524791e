/*
 * Calls the economy requests and adapters and inspects the queue items they leave behind, without
 * running a frame, so no answer is needed. The request calls take no server argument; the fixture
 * therefore registers the server area and sets the player id before each test. Last() then fetches
 * the newest item, from which endpoint, arguments, cache settings and callback group are read. The
 * tests at the end need no server: they parse tables into products and inventories and check what
 * the read helpers return, including for absent data.
 */
#include "kit/ZVServer/Requests/EconomyRequests.hpp"
#include "kit/ZVServer/Requests/EconomyObjects.hpp"
#include "kit/ZVServer/Requests/EconomyServers.hpp"
#include "kit/ZVServer/Requests/ProductObjects.hpp"

#include "tests/kit/ZVCore/Utils/ValuePrint.hpp"
#include "tests/kit/ZVServer/Requests/KitServerRun.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZVServer::test {
namespace {

using namespace Requests;
using ZVCore::ArrayList;
using ZVCore::Hashtable;
using ZVCore::Value;

constexpr const char* PLAYER_ID = "p-1";

// Returns the keys in the table's own iteration order, so a test can pin the order of the
// arguments as well as their values.
std::vector<std::string> Keys(const Hashtable& table) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : table)
        keys.push_back(key);
    return keys;
}

class EconomyRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Neither a player handler nor A/B groups are needed to queue these requests, so both are
        // null.
        m_run.RegisterServerArea(nullptr, nullptr);
        m_run.server.GetAuthPlayer().authPlayerId = PLAYER_ID;
    }
    // Stores the newest item in m_last, which keeps it alive while a test holds the returned
    // reference. The next call replaces it, so finish with one item before asking for another, and
    // call this before reading m_last directly.
    const Server::QueueItem& Last() {
        const auto queued = m_run.Queued();
        EXPECT_FALSE(queued.empty());
        m_last = queued.back();
        return *m_last;
    }

    // The folder must be declared before the run: the run takes its path when constructed and,
    // being destroyed first, can still save into it on the way out.
    ScratchFolder m_folder;
    KitServerRun m_run{m_folder.Path()};
    std::shared_ptr<Server::QueueItem> m_last;
};

TEST_F(EconomyRequestsTest, LootboxRequestsCarryThePlayerAndTheirOperations) {
    // Each code becomes an operation of its own that consumes 1, in the order given, and the false
    // flag is sent as is_reward_type rather than left out.
    LootboxRequest::Consume(LootboxConsumeOptions({"box_a", "box_b"}, false), nullptr, nullptr, nullptr);
    const Server::Request& consume = *Last().request;
    EXPECT_EQ(consume.method, "POST");
    EXPECT_EQ(consume.endpoint, "inventory/consume");
    EXPECT_EQ(Keys(consume.requestData.args),
              (std::vector<std::string>{"limit", "sort_by", "player_id", "is_reward_type", "operations"}));
    EXPECT_EQ(Value(consume.requestData.args),
              Value(Hashtable{{"limit", 1000},
                              {"sort_by", "new"},
                              {"player_id", PLAYER_ID},
                              {"is_reward_type", false},
                              {"operations", ArrayList{Hashtable{{"item_code", "box_a"}, {"consume", 1}},
                                                       Hashtable{{"item_code", "box_b"}, {"consume", 1}}}}}));

    // The code is one path segment, however it is spelt.
    LootboxRequest::Purchase(LootboxPurchaseOptions("chest/../users"), "chest/../users", nullptr, nullptr,
                             nullptr);
    const Server::Request& purchase = *Last().request;
    // Both slashes become %2F, so "chest/../users" stays a single segment between "products/" and
    // "/purchase" and cannot lead to another endpoint. The dots need no escaping once the slashes
    // are gone.
    EXPECT_EQ(purchase.endpoint, "products/chest%2F..%2Fusers/purchase");
    // The product code is in the path only; the arguments hold just the paging defaults and the
    // player.
    EXPECT_EQ(Value(purchase.requestData.args),
              Value(Hashtable{{"limit", 1000}, {"sort_by", "new"}, {"player_id", PLAYER_ID}}));
    EXPECT_FALSE(purchase.cacheToDisk);
}

TEST_F(EconomyRequestsTest, TheTransactionLogUploadListsEachEntry) {
    // The boolean picks the kind of entry. False turns the first into a "bank" mutation whose last
    // field is sent as currency_code "coin"; true turns the second into "base_inventory" with
    // item_code "sword". The leading numbers are the mutation index and the amount, so 4 and 10
    // belong to the first. The empty description is still sent.
    PartialOnlineData::PartialOnlineDataOptions options(
        {{4, 10, "transaction", "won", false, "coin"}, {5, 1, "transaction", "", true, "sword"}},
        {"bank", "base_inventory"});
    PartialOnlineData::SendPartialOnlineData(options, nullptr, nullptr);
    const Server::QueueItem& item = Last();
    EXPECT_EQ(item.request->endpoint, "partial-online-data");
    EXPECT_FALSE(item.request->cacheToDisk);
    // With no cache callback set, the caller of an upload has no way to be handed an older answer.
    EXPECT_FALSE(static_cast<bool>(item.callbacks[0].cache));
    const Hashtable& args = item.request->requestData.args;
    EXPECT_EQ(Value(*args.Find("queue")),
              Value(ArrayList{Hashtable{{"mutation_index", 4},
                                        {"object_type", "bank"},
                                        {"parameters", Hashtable{{"type", "transaction"},
                                                                 {"amount", 10},
                                                                 {"description", "won"},
                                                                 {"currency_code", "coin"}}}},
                              Hashtable{{"mutation_index", 5},
                                        {"object_type", "base_inventory"},
                                        {"parameters", Hashtable{{"type", "transaction"},
                                                                 {"amount", 1},
                                                                 {"description", ""},
                                                                 {"item_code", "sword"}}}}}));
    // The second constructor argument passes through unchanged and in order; it is separate from
    // the object type that each entry gets.
    EXPECT_EQ(Value(*args.Find("returned_object_types")), Value(ArrayList{"bank", "base_inventory"}));
}

TEST_F(EconomyRequestsTest, TheAdaptersAskWithTheirGroupAndCacheSearches) {
    // One object serves as delegate for both adapters. Its methods can be empty because no frame
    // runs and the tests look only at what was queued. It is declared before the adapters, so it
    // outlives them.
    struct Quiet final : InventoryServer::IDelegate, ProductServer::IDelegate {
        void InventorySuccess(const AnswerPtr&) override {}
        void InventoryCacheSuccess(const AnswerPtr&) override {}
        void FailedInventory() override {}
        void SetInventoryItems(const std::vector<std::shared_ptr<InventoryItem>>&,
                               const std::vector<std::shared_ptr<InventoryGroup>>&,
                               const std::vector<std::shared_ptr<InventoryCategory>>&,
                               const std::vector<std::shared_ptr<ItemRarity>>&) override {}
        void FailedInventoryItems() override {}
        void GetProductsCacheSuccess(const AnswerPtr&) override {}
        void GetProductsSuccess(const AnswerPtr&) override {}
        void GetProductsFail() override {}
    } quiet;
    InventoryServer inventory(&quiet);
    ProductServer products(&quiet);
    inventory.GetInventory(0);
    EXPECT_EQ(Last().request->endpoint, "inventory");
    EXPECT_TRUE(m_last->request->cacheToDisk);
    EXPECT_TRUE(m_last->request->ignoreFrozenRequestsFlag);
    // The callback carries the adapter's own group, which ties the queued request to the adapter
    // that made it.
    EXPECT_EQ(m_last->callbacks[0].group, inventory.GetRequestGroup());
    ASSERT_TRUE(m_last->request->hitCacheSearch);
    inventory.GetInventoryItems(0);
    EXPECT_EQ(Last().request->endpoint, "inventory-items");
    // Unlike the inventory request above, the item catalogue does respect a freeze.
    EXPECT_FALSE(m_last->request->ignoreFrozenRequestsFlag);
    ASSERT_TRUE(m_last->request->helperCacheSearch);
    // An item answer has three kinds of helper objects to look up in the cache, a product answer
    // only two.
    EXPECT_EQ(m_last->request->helperCacheSearch->size(), 3u);
    products.GetProducts(0);
    EXPECT_EQ(Last().request->endpoint, "products");
    EXPECT_EQ(m_last->callbacks[0].group, products.GetRequestGroup());
    EXPECT_EQ(m_last->request->helperCacheSearch->size(), 2u);
}

// Starts from a new Product each time, so nothing from one table can leak into the next case.
Product ParsedProduct(const Hashtable& table) {
    Product product;
    product.ParseResponse(table, true);
    return product;
}

TEST(ProductExtensionsTest, ReadHelpersNeverFail) {
    // One cost, and two side effects for the same code. The quantities are summed, 10 + 5 = 15,
    // while the code list keeps one entry per side effect and so names "coin" twice.
    const Product one = ParsedProduct(
        Hashtable{{"costs", ArrayList{Hashtable{{"value", 50}, {"related_code", "coin"}}}},
                  {"side_effects", ArrayList{Hashtable{{"related_code", "coin"}, {"quantity", 10}},
                                             Hashtable{{"related_code", "coin"}, {"quantity", 5}}}}});
    EXPECT_EQ(ProductExtensions::GetCost(one), 50);
    EXPECT_EQ(ProductExtensions::GetCostCurrency(one), "coin");
    // Index 1 is just past the single cost and -1 lies before it. Out of range gives -1 for a
    // value and empty text for a currency, so a missing cost can be told apart from a price of 0.
    EXPECT_EQ(ProductExtensions::GetCostAtIndex(one, 1), -1);
    EXPECT_EQ(ProductExtensions::GetCostCurrencyAtIndex(one, -1), "");
    EXPECT_EQ(ProductExtensions::GetCurrencyQuantity(one, "coin"), 15);
    EXPECT_EQ(ProductExtensions::GetInventoryItemCodes(one), (std::vector<std::string>{"coin", "coin"}));
    // An empty table leaves no costs and no side effects, and the helpers fall back to the same
    // values as for a bad index.
    const Product none = ParsedProduct(Hashtable{});
    EXPECT_EQ(ProductExtensions::GetCost(none), -1);
    EXPECT_EQ(ProductExtensions::GetCostCurrency(none), "");
    EXPECT_TRUE(ProductExtensions::GetInventoryItemCodes(none).empty());
}

TEST(EconomyObjectsTest, BalancesTakeDecimalTextAndSkipWhatIsNoNumber) {
    Inventory inventory;
    // The text "12" is read as the number 12 and 3 is taken as it is, but true is dropped rather
    // than counted as 1, so "shield" gets no entry at all.
    inventory.ParseResponse(Hashtable{{"balances", Hashtable{{"sword", "12"}, {"shield", true}, {"axe", 3}}}},
                            true);
    EXPECT_EQ(inventory.balances, (std::map<std::string, std::int32_t>{{"axe", 3}, {"sword", 12}}));
    EXPECT_EQ(InventoryExtensions::GetInventoryItemBalance(&inventory, "sword"), 12);
    // An item without an entry and a null inventory both read as 0, so a caller cannot tell from
    // the balance alone whether an inventory was there.
    EXPECT_EQ(InventoryExtensions::GetInventoryItemBalance(&inventory, "bow"), 0);
    EXPECT_EQ(InventoryExtensions::GetInventoryItemBalance(nullptr, "sword"), 0);
}

} // namespace
} // namespace ZVServer::test
