// The market's side of the test backend: a product catalogue (lootboxes among it), an item catalogue, the
// player's bank and inventory, and the transaction-log service that applies each uploaded entry once and
// reports the highest index it applied. Registers its routes on a TestBackend; scripts of the same routes
// still win (for faults). One player's state, whoever asks. Needs TestBackend; nlohmann_json stays in the
// source.
#pragma once

#include "tests/support/TestBackend.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng::test {

struct MarketBackendProduct {
    std::string code;
    std::string name;
    // Currency code -> price.
    std::map<std::string, std::int32_t> costs;
    // Item or currency code -> quantity; currencies are the codes listed in `currencies`.
    std::map<std::string, std::int32_t> grants;
    bool lootbox = false;
    bool showInShop = true;
    bool active = true;
    std::int32_t order = 0;
};

class MarketBackend {
public:
    // Routes "products", "inventory-items", "inventory", "partial-online-data", "inventory/consume" and
    // "products/<code>/purchase" for each lootbox product.
    explicit MarketBackend(TestBackend& backend);
    ~MarketBackend();
    MarketBackend(const MarketBackend&) = delete;
    MarketBackend& operator=(const MarketBackend&) = delete;

    void SetCurrencies(std::vector<std::string> currencies);
    void AddProduct(MarketBackendProduct product);
    void AddItem(std::string code, std::string clientId);
    // What opening one box of the code grants.
    void SetLootboxContents(std::string boxCode, std::map<std::string, std::int32_t> contents);
    void SetBalance(std::string currency, std::int32_t amount);
    void SetItemCount(std::string code, std::int32_t count);
    // A special offer of the product, shown at the given locations (all when none), once, from the start.
    void AddSpecialOffer(std::string id, std::string productCode, std::vector<std::string> locations);
    // The next `count` transaction-log uploads are applied but their answers never arrive.
    void LoseAnswers(int count);

    [[nodiscard]] std::int32_t Balance(const std::string& currency) const;
    [[nodiscard]] std::int32_t ItemCount(const std::string& code) const;
    [[nodiscard]] std::int32_t AppliedIndex() const;
    // Every entry index applied, in the order applied (an index applied twice shows twice).
    [[nodiscard]] std::vector<std::int32_t> AppliedEntries() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    TestBackend& m_backend;
};

} // namespace eng::test
