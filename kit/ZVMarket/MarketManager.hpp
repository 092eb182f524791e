// The soft-currency market: catalogue, balances, inventory and lootboxes. The records are the backend
// client's. Standard library only for now.
#pragma once

#include "kit/ZVCore/Umbrella/MarketAccess.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZVMarket {

class MarketInterface;

// Least form: filled in with the market.
// An empty catalogue and inventory, balances of 0.
class MarketManager {
public:
    using Product = ZVServer::Requests::Product;
    using InventoryItem = ZVServer::Requests::InventoryItem;
    using InventoryGroup = ZVServer::Requests::InventoryGroup;
    using ItemRarity = ZVServer::Requests::ItemRarity;
    using LootboxCallback = ZVCore::Umbrella::MarketAccess::LootboxCallback;

    MarketManager() = default;
    void Initialise(MarketInterface* /*market*/) {}

    [[nodiscard]] std::int32_t GetBalanceForCurrency(std::string_view /*code*/) const { return 0; }
    [[nodiscard]] bool CanAffordProduct(const std::shared_ptr<Product>& /*product*/) const { return false; }
    void DoCurrencyTransaction(std::string_view /*code*/, std::int32_t /*amount*/,
                               std::string_view /*description*/) {}
    [[nodiscard]] std::shared_ptr<Product> GetProductWithClientID(std::string_view /*clientId*/) const {
        return nullptr;
    }
    [[nodiscard]] std::shared_ptr<Product> GetProductWithCode(std::string_view /*code*/) const {
        return nullptr;
    }
    bool TryToShowSpecialOfferAtLocation(std::string_view /*location*/, bool /*allowOverOtherPopups*/) {
        return false;
    }
    [[nodiscard]] std::vector<std::shared_ptr<Product>> GetAllShopProducts(std::string_view /*category*/,
                                                                           bool /*includeInactive*/) const {
        return {};
    }
    // No lootbox can be bought or opened yet: the callback hears a failure at once.
    void PurchaseLootbox(std::string_view productCode, const LootboxCallback& completed);
    void ConsumeLootboxes(const std::vector<std::string>& productCodes, bool isReward,
                          const LootboxCallback& completed);

    [[nodiscard]] std::shared_ptr<InventoryItem> GetInventoryItemWithClientID(std::string_view) const {
        return nullptr;
    }
    [[nodiscard]] std::shared_ptr<InventoryItem> GetInventoryItemWithCode(std::string_view) const {
        return nullptr;
    }
    [[nodiscard]] std::shared_ptr<InventoryGroup> GetInventoryItemGroupWithGroupID(std::string_view) const {
        return nullptr;
    }
    [[nodiscard]] std::shared_ptr<ItemRarity> GetInventoryItemRarietyWithClientID(std::string_view) const {
        return nullptr;
    }
    [[nodiscard]] std::shared_ptr<ItemRarity> GetInventoryItemRarietyWithID(std::string_view) const {
        return nullptr;
    }
    [[nodiscard]] std::vector<std::shared_ptr<InventoryItem>>
    GetInventoryItemsByRarity(std::string_view) const {
        return {};
    }
    [[nodiscard]] std::vector<std::shared_ptr<InventoryItem>>
    GetInventoryItemsByCategory(std::string_view) const {
        return {};
    }
    [[nodiscard]] std::string GetInventoryCategoryCode(std::string_view) const { return {}; }
    void DoInventoryTransaction(const std::shared_ptr<InventoryItem>& /*item*/, std::int32_t /*count*/) {}
    [[nodiscard]] bool PlayerOwnsInventoryItem(const std::shared_ptr<InventoryItem>& /*item*/) const {
        return false;
    }
    [[nodiscard]] std::int32_t
    GetPlayerInventoryQuantityOfInventoryItem(const std::shared_ptr<InventoryItem>& /*item*/) const {
        return 0;
    }
};

} // namespace ZVMarket
