/*
 * Answers market requests from one in-memory State that the test fills through setters and reads
 * back through getters. The constructor registers routes whose handlers lock that State, change it
 * and build JSON records from it; AddProduct adds a purchase route for the product it is given.
 * Log uploads, purchases and box openings all change the same bank and inventory maps, so a test
 * reads their combined result. Handlers run while the test backend holds its own lock and then
 * take the State's mutex, so code here must not call into the backend while holding that mutex.
 */
#include "tests/support/MarketBackend.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <set>

namespace eng::test {

using nlohmann::json;

// The methods take no lock themselves: each caller already holds the mutex, which is not
// recursive.
struct MarketBackend::State {
    mutable std::mutex mutex;
    // Decides for purchases and box openings whether a granted code goes to bank or to inventory;
    // an unlisted code counts as an item. Log uploads go by their own object_type instead.
    std::set<std::string> currencies;
    std::vector<MarketBackendProduct> products;
    std::vector<std::pair<std::string, std::string>> items;
    std::map<std::string, std::map<std::string, std::int32_t>> lootboxContents;
    std::map<std::string, std::int32_t> bank;
    std::map<std::string, std::int32_t> inventory;
    // Starts at 0, so the first log entry that counts needs an index of at least 1.
    std::int32_t appliedIndex = 0;
    std::vector<std::int32_t> appliedEntries;
    int answersToLose = 0;
    // Keyed by offer id and sent as the helper objects of the product list.
    json offers = json::object();
    // Every record sent is newer than the last: the client's cache keeps only newer copies.
    mutable std::int64_t revision = 1'700'000'000'000;

    // The counter is raised before use, so the first stamped record carries 1700000000001 and two
    // records in one answer never share a value. It is mutable because the const record builders
    // advance it.
    json Stamp(json record) const {
        record["updated_on"] = ++revision;
        record["created_on"] = 1'700'000'000'000;
        return record;
    }

    json BankRecord() const {
        // Starts as an explicit object, so an empty bank is sent as {} and not as null.
        json balances = json::object();
        for (const auto& [code, amount] : bank)
            balances[code] = amount;
        return Stamp({{"object_id", "bank-1"}, {"object_type", "bank"}, {"balances", balances}});
    }
    json InventoryRecord() const {
        json balances = json::object();
        for (const auto& [code, count] : inventory)
            balances[code] = count;
        return Stamp(
            {{"object_id", "inventory-1"}, {"object_type", "base_inventory"}, {"balances", balances}});
    }
    json HistoryRecord() const {
        return Stamp({{"object_id", "history-1"},
                      {"object_type", "mutation_history_data"},
                      {"current_mutation_index", appliedIndex}});
    }
    // The type of each side effect is worked out at request time from currencies, so SetCurrencies
    // may also be called after AddProduct.
    json ProductRecord(const MarketBackendProduct& product) const {
        json costs = json::array();
        for (const auto& [code, value] : product.costs)
            costs.push_back({{"value", value}, {"related_code", code}, {"related_object_type", "currency"}});
        json effects = json::array();
        for (const auto& [code, quantity] : product.grants)
            effects.push_back(
                {{"related_code", code},
                 {"related_object_type", currencies.contains(code) ? "currency" : "inventory_item"},
                 {"quantity", quantity}});
        // currencyCode names a single currency. costs is an ordered map, so with prices in gold
        // and coin it is coin, the first in key order; a free product gets an empty text.
        return {{"object_id", "product-" + product.code},
                {"object_type", "product"},
                {"code", product.code},
                {"name", product.name},
                {"costs", costs},
                {"side_effects", effects},
                {"show_in_shop", product.showInShop},
                {"active", product.active},
                {"order", product.order},
                {"currencyCode", product.costs.empty() ? "" : product.costs.begin()->first}};
    }

    // Applies a change of a currency or an item.
    void Grant(const std::string& code, std::int32_t quantity) {
        // The [] operator starts an unknown code at 0, so a first grant of 5 gives 5.
        if (currencies.contains(code))
            bank[code] += quantity;
        else
            inventory[code] += quantity;
    }

    // The order list follows the keys of hits, which this json type keeps sorted: products added
    // as b, then a are listed as product-a, product-b. It has to be built before hits is moved
    // into the reply.
    static TestBackendReply Answer(json hits, json helpers) {
        json order = json::array();
        for (const auto& [id, record] : hits.items())
            order.push_back(id);
        return TestBackendReply::Resources(json{
            {"hits", std::move(hits)}, {"order", std::move(order)}, {"helper_objects", std::move(helpers)}}
                                               .dump());
    }

    // The request's own arguments ("args" of its signed request data).
    static json Args(const TestBackendCall& call) {
        // Absent, unparsable or args-less request data all give an empty object, so callers need
        // not tell these cases apart.
        if (!call.requestData) return json::object();
        // The false argument turns a syntax error into a discarded value instead of an exception.
        const json data = json::parse(*call.requestData, nullptr, false);
        if (!data.is_object() || !data.contains("args")) return json::object();
        return data["args"];
    }

    TestBackendReply PartialOnlineData(const TestBackendCall& call) {
        const json args = Args(call);
        if (!args.contains("queue") || !args["queue"].is_array())
            return TestBackendReply::Resources("{}", 400).Message("No queue");
        for (const json& entry : args["queue"]) {
            // A missing index reads as 0 and is skipped. With appliedIndex at 3, a queue of 2, 3,
            // 4 applies only 4; a queue of 5, 4 applies 5 and then skips 4, so entries must come
            // in rising order.
            const std::int32_t index = entry.value("mutation_index", 0);
            // Each index is applied once, however often it is sent.
            if (index <= appliedIndex) continue;
            // A lookup on a const value inserts nothing, so an entry that gets this far must have
            // parameters.
            const json& parameters = entry["parameters"];
            const std::string code = entry.value("object_type", "") == "bank"
                                         ? parameters.value("currency_code", "")
                                         : parameters.value("item_code", "");
            // The amount is signed and added as it is: -30 on a balance of 100 leaves 70.
            const std::int32_t amount = parameters.value("amount", 0);
            if (entry.value("object_type", "") == "bank")
                bank[code] += amount;
            else
                inventory[code] += amount;
            appliedIndex = index;
            appliedEntries.push_back(index);
        }
        // Comes after the queue was applied, so the state has moved on although the client hears
        // nothing. If the same entries are sent again, the index check skips them and the answer
        // reports the index already reached.
        if (answersToLose > 0) {
            --answersToLose;
            return TestBackendReply::NoAnswer();
        }
        return Answer(json{{"history-1", HistoryRecord()}},
                      json{{"bank-1", BankRecord()}, {"inventory-1", InventoryRecord()}});
    }

    TestBackendReply Purchase(const std::string& code) {
        const auto product = std::find_if(products.begin(), products.end(),
                                          [&](const MarketBackendProduct& p) { return p.code == code; });
        if (product == products.end())
            return TestBackendReply::Resources("{}", 404).Message("No such product");
        // All prices are checked before any is taken: with 100 coin and 2 gem, a price of 50 coin
        // and 5 gem fails with 402 and both balances stay. A currency without a balance counts as
        // 0.
        for (const auto& [currency, value] : product->costs)
            if (bank[currency] < value)
                return TestBackendReply::Resources("{}", 402).Message("Cannot afford");
        for (const auto& [currency, value] : product->costs)
            bank[currency] -= value;
        // A lootbox is stored unopened, as one item under the product's own code; its contents are
        // granted later by Consume. The product's other grants are booked at once.
        if (product->lootbox) inventory[code] += 1;
        for (const auto& [granted, quantity] : product->grants)
            Grant(granted, quantity);
        return Answer(json{{"inventory-1", InventoryRecord()}},
                      json{{"bank-1", BankRecord()}, {"history-1", HistoryRecord()}});
    }

    // Uses up one of each named item and grants what lootboxContents lists for it. Operations run
    // in order on the live counts: with one empty box left, two operations for it succeed once and
    // then fail.
    TestBackendReply Consume(const TestBackendCall& call) {
        const json args = Args(call);
        json operations = json::array();
        for (const json& operation : args.value("operations", json::array())) {
            const std::string code = operation.value("item_code", "");
            // An unknown code is entered with count 0, so the operation fails and the code shows
            // up with 0 in the inventory record that follows.
            const std::int32_t original = inventory[code];
            const bool ok = original > 0;
            json transactions = json::array();
            if (ok) {
                inventory[code] = original - 1;
                transactions.push_back({{"resource_code", code},
                                        {"original_quantity", original},
                                        {"new_quantity", original - 1}});
                // A plain item has no contents, so its own use is the only transaction.
                for (const auto& [item, quantity] : lootboxContents[code]) {
                    // Read before Grant, which changes the stored value. Opening one of 2 boxes
                    // that hold 5 gem, with 10 gem in the bank, gives the transactions box 2 to 1
                    // and gem 10 to 15.
                    const std::int32_t before = currencies.contains(item) ? bank[item] : inventory[item];
                    Grant(item, quantity);
                    transactions.push_back({{"resource_code", item},
                                            {"original_quantity", before},
                                            {"new_quantity", before + quantity}});
                }
            }
            operations.push_back({{"item_code", code},
                                  {"consume", 1},
                                  {"consumption_successful", ok},
                                  {"transactions", transactions}});
        }
        json result = Stamp({{"object_id", "consume-1"},
                             {"object_type", "consume_response_operation"},
                             {"operations", operations}});
        return Answer(json{{"inventory-1", InventoryRecord()}},
                      json{{"consume-1", result}, {"bank-1", BankRecord()}, {"history-1", HistoryRecord()}});
    }
};

MarketBackend::MarketBackend(TestBackend& backend) : m_state(std::make_shared<State>()), m_backend(backend) {
    // The handlers stay registered in the backend, which can outlive this object. With a weak
    // pointer they answer 503 once the state is gone; a shared one would keep the state alive as
    // long as the backend.
    const std::weak_ptr<State> weak = m_state;
    const auto serve = [&backend, weak](const char* method, const std::string& endpoint, auto handler) {
        backend.Serve(method, endpoint, [weak, handler](const TestBackendCall& call) {
            const std::shared_ptr<State> state = weak.lock();
            if (!state) return TestBackendReply::Status(503);
            // Held until the reply is built, so a setter called by the test cannot change the
            // state in the middle of an answer.
            std::lock_guard lock(state->mutex);
            return handler(*state, call);
        });
    };
    serve("GET", "products", [](State& state, const TestBackendCall&) {
        json hits = json::object();
        // Inactive products and those hidden from the shop are sent too, with their flags.
        for (const MarketBackendProduct& product : state.products)
            hits["product-" + product.code] = state.ProductRecord(product);
        return State::Answer(std::move(hits), state.offers);
    });
    serve("GET", "inventory-items", [](State& state, const TestBackendCall&) {
        json hits = json::object();
        for (const auto& [code, clientId] : state.items)
            hits["item-" + code] = {{"object_id", "item-" + code},
                                    {"object_type", "inventory_item"},
                                    {"code", code},
                                    {"client_id", clientId}};
        return State::Answer(std::move(hits), json::object());
    });
    serve("GET", "inventory", [](State& state, const TestBackendCall&) {
        return State::Answer(json{{"inventory-1", state.InventoryRecord()}}, json::object());
    });
    serve("POST", "partial-online-data",
          [](State& state, const TestBackendCall& call) { return state.PartialOnlineData(call); });
    serve("POST", "inventory/consume",
          [](State& state, const TestBackendCall& call) { return state.Consume(call); });
}

MarketBackend::~MarketBackend() = default;

void MarketBackend::SetCurrencies(std::vector<std::string> currencies) {
    std::lock_guard lock(m_state->mutex);
    // Replaces the earlier list; repeated codes collapse in the set.
    m_state->currencies = {currencies.begin(), currencies.end()};
}

void MarketBackend::AddProduct(MarketBackendProduct product) {
    // Copied first, because product is moved into the list while the route and its handler still
    // need the code.
    const std::string code = product.code;
    {
        // This lock ends before Serve is called. Serve takes the backend's lock, and a running
        // handler holds that one while it waits for this one, so holding both here could deadlock.
        std::lock_guard lock(m_state->mutex);
        m_state->products.push_back(std::move(product));
    }
    const std::weak_ptr<State> weak = m_state;
    // Any product gets this route, lootbox or not. Only the code is captured; the product is
    // looked up again at each purchase.
    m_backend.Serve("POST", "products/" + code + "/purchase", [weak, code](const TestBackendCall&) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state) return TestBackendReply::Status(503);
        std::lock_guard lock(state->mutex);
        return state->Purchase(code);
    });
}

void MarketBackend::AddItem(std::string code, std::string clientId) {
    std::lock_guard lock(m_state->mutex);
    m_state->items.emplace_back(std::move(code), std::move(clientId));
}

void MarketBackend::SetLootboxContents(std::string boxCode, std::map<std::string, std::int32_t> contents) {
    std::lock_guard lock(m_state->mutex);
    // Also affects boxes already in the inventory, since contents are read when a box is opened.
    m_state->lootboxContents[std::move(boxCode)] = std::move(contents);
}

void MarketBackend::SetBalance(std::string currency, std::int32_t amount) {
    std::lock_guard lock(m_state->mutex);
    m_state->bank[std::move(currency)] = amount;
}

void MarketBackend::SetItemCount(std::string code, std::int32_t count) {
    std::lock_guard lock(m_state->mutex);
    m_state->inventory[std::move(code)] = count;
}

void MarketBackend::AddSpecialOffer(std::string id, std::string productCode,
                                    std::vector<std::string> locations) {
    std::lock_guard lock(m_state->mutex);
    // An offer with the same id is replaced. The product code is not checked against the
    // catalogue.
    m_state->offers[id] = {
        {"object_id", id},
        {"object_type", "product_special_offer"},
        {"product_code", productCode},
        {"title", "Offer " + id},
        {"current_pricing_descriptor", "Now"},
        {"locations", locations},
        {"repeat_count", 0},
        {"triggers", json::array({{{"condition_type", "time_since_last_offer"}, {"value", 0}}})}};
}

void MarketBackend::LoseAnswers(int count) {
    std::lock_guard lock(m_state->mutex);
    // Sets the countdown instead of adding to it, so 0 cancels losses still pending.
    m_state->answersToLose = count;
}

std::int32_t MarketBackend::Balance(const std::string& currency) const {
    std::lock_guard lock(m_state->mutex);
    // find leaves the map as it is; [] would insert the code, which would then appear in later
    // bank records.
    const auto found = m_state->bank.find(currency);
    return found != m_state->bank.end() ? found->second : 0;
}

std::int32_t MarketBackend::ItemCount(const std::string& code) const {
    std::lock_guard lock(m_state->mutex);
    const auto found = m_state->inventory.find(code);
    return found != m_state->inventory.end() ? found->second : 0;
}

std::int32_t MarketBackend::AppliedIndex() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->appliedIndex;
}

std::vector<std::int32_t> MarketBackend::AppliedEntries() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->appliedEntries;
}

} // namespace eng::test
