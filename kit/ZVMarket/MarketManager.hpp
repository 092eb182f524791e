// The soft-currency market: the transaction log and the balances on it, the item catalogue and the
// player's inventory, the product catalogue with purchases, special offers and lootboxes. One per process,
// reached through the facade's market area. Needs the backend client's records and the sub-managers.
#pragma once

#include "kit/ZVCore/Umbrella/MarketAccess.hpp"
#include "kit/ZVMarket/Market/MarketDelegate.hpp"
#include "kit/ZVMarket/Market/ProductManager.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZVMarket {

namespace Market {
class InventoryItemManager;
class LootboxManager;
class MutationHistoryManager;
class SpecialOfferManager;
} // namespace Market

class MarketManager {
public:
    using IDelegate = Market::MarketDelegate;
    using Product = ZVServer::Requests::Product;
    using InventoryItem = ZVServer::Requests::InventoryItem;
    using InventoryGroup = ZVServer::Requests::InventoryGroup;
    using ItemRarity = ZVServer::Requests::ItemRarity;
    using Currency = ZVServer::Requests::Currency;
    using LootboxCallback = ZVCore::Umbrella::MarketAccess::LootboxCallback;
    using ConsumeCallback = ZVCore::Umbrella::MarketAccess::ConsumeCallback;
    using PurchaseResult = Market::ProductManager::PurchaseResult;

    MarketManager();
    ~MarketManager();
    MarketManager(const MarketManager&) = delete;
    MarketManager& operator=(const MarketManager&) = delete;

    // Builds and starts the sub-managers (the log first: it sends what an earlier run left pending).
    void Initialise(IDelegate* del);

    // The confirmed balance plus what is pending, never below 0.
    [[nodiscard]] std::int32_t GetBalanceForCurrency(std::string_view code) const;
    [[nodiscard]] bool CanAffordProduct(const std::shared_ptr<Product>& product) const;
    // Logs the change (nothing for 0) and posts its analytics event.
    void DoCurrencyTransaction(std::string_view code, std::int32_t amount, std::string_view description);
    void DoInventoryTransaction(const std::shared_ptr<InventoryItem>& item, std::int32_t count);
    [[nodiscard]] bool HasPurchasedProduct(const std::shared_ptr<Product>& product) const;
    [[nodiscard]] bool PlayerOwnsInventoryItem(const std::shared_ptr<InventoryItem>& item) const;
    [[nodiscard]] std::int32_t
    GetPlayerInventoryQuantityOfInventoryItem(const std::shared_ptr<InventoryItem>& item) const;

    [[nodiscard]] std::shared_ptr<Product> GetProductWithClientID(std::string_view clientId) const;
    [[nodiscard]] std::shared_ptr<Product> GetProductWithCode(std::string_view code) const;
    [[nodiscard]] std::vector<std::shared_ptr<Product>> GetAllShopProducts(bool includeInactive) const;
    [[nodiscard]] std::vector<std::shared_ptr<Product>> GetAllShopProducts(std::string_view category,
                                                                           bool includeInactive) const;
    void BuyProduct(const std::shared_ptr<Product>& product,
                    Market::ProductManager::FinishedCallback callback);
    bool TryToShowSpecialOfferAtLocation(std::string_view location, bool allowOverOtherPopups);

    [[nodiscard]] std::shared_ptr<InventoryItem>
    GetInventoryItemWithClientID(std::string_view clientId) const;
    [[nodiscard]] std::shared_ptr<InventoryItem> GetInventoryItemWithCode(std::string_view code) const;
    [[nodiscard]] std::shared_ptr<InventoryGroup>
    GetInventoryItemGroupWithGroupID(std::string_view groupId) const;
    [[nodiscard]] std::shared_ptr<ItemRarity>
    GetInventoryItemRarietyWithClientID(std::string_view clientId) const;
    [[nodiscard]] std::shared_ptr<ItemRarity> GetInventoryItemRarietyWithID(std::string_view id) const;
    [[nodiscard]] std::vector<std::shared_ptr<InventoryItem>>
    GetInventoryItemsByRarity(std::string_view rarity) const;
    [[nodiscard]] std::vector<std::shared_ptr<InventoryItem>>
    GetInventoryItemsByCategory(std::string_view category) const;
    [[nodiscard]] std::string GetInventoryCategoryCode(std::string_view categoryId) const;
    // Always none: the market keeps no currency catalogue.
    [[nodiscard]] std::shared_ptr<Currency> GetCurrencyWithCode(std::string_view /*code*/) const {
        return nullptr;
    }

    // Each caller hears its outcome once, unless a call of its kind is pending (then it is dropped).
    void PurchaseLootbox(std::string_view productCode, LootboxCallback completed);
    void ConsumeLootboxes(const std::vector<std::string>& productCodes, bool isReward,
                          ConsumeCallback completed);

    [[nodiscard]] Market::MutationHistoryManager* MutationHistory() const noexcept {
        return m_mutationHistoryManager.get();
    }
    [[nodiscard]] Market::InventoryItemManager* InventoryItems() const noexcept {
        return m_inventoryItemManager.get();
    }
    [[nodiscard]] Market::SpecialOfferManager* SpecialOffers() const noexcept {
        return m_specialOfferManager.get();
    }

private:
    std::unique_ptr<Market::ProductManager> m_productManager;
    std::unique_ptr<Market::InventoryItemManager> m_inventoryItemManager;
    std::unique_ptr<Market::MutationHistoryManager> m_mutationHistoryManager;
    std::unique_ptr<Market::SpecialOfferManager> m_specialOfferManager;
    std::unique_ptr<Market::LootboxManager> m_lootboxManager;
    IDelegate* m_delegate = nullptr;
};

} // namespace ZVMarket
