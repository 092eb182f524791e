// The facade's market area and its older inventory access: both forward to the market manager.
#include "kit/ZVCore/Umbrella/MarketAccess.hpp"

#include "kit/ZVMarket/Events/MarketEvents.hpp"
#include "kit/ZVMarket/MarketManager.hpp"

namespace ZVCore {
namespace {

using ZVMarket::MarketManager;

// Answers the older inventory calls by passing them on to the market manager. It keeps no data of
// its own, and without a manager each query gives an empty answer (null, 0, false, an empty string
// or an empty list).
class LegacyAccessImpl final : public Umbrella::MarketAccess::LegacyAccess {
public:
    // The pointer is stored and not used yet, so this object can be built before the manager has
    // been initialised.
    explicit LegacyAccessImpl(MarketManager* marketManager) : m_marketManager(marketManager) {}

    // Null does not tell the caller why: it is also the answer when there is no market manager at
    // all.
    std::shared_ptr<InventoryItem> GetInventoryItemWithClientID(std::string_view clientId) override {
        return m_marketManager ? m_marketManager->GetInventoryItemWithClientID(clientId) : nullptr;
    }
    std::shared_ptr<InventoryItem> GetInventoryItemWithCode(std::string_view code) override {
        return m_marketManager ? m_marketManager->GetInventoryItemWithCode(code) : nullptr;
    }
    std::shared_ptr<InventoryGroup> GetInventoryItemGroupWithGroupID(std::string_view groupId) override {
        return m_marketManager ? m_marketManager->GetInventoryItemGroupWithGroupID(groupId) : nullptr;
    }
    std::shared_ptr<ItemRarity> GetInventoryItemRarietyWithClientID(std::string_view clientId) override {
        return m_marketManager ? m_marketManager->GetInventoryItemRarietyWithClientID(clientId) : nullptr;
    }
    std::shared_ptr<ItemRarity> GetInventoryItemRarietyWithID(std::string_view id) override {
        return m_marketManager ? m_marketManager->GetInventoryItemRarietyWithID(id) : nullptr;
    }
    std::vector<std::shared_ptr<InventoryItem>> GetInventoryItemsByRarity(std::string_view rarity) override {
        // The empty vector is spelled out because both branches of the conditional must yield the
        // same type; callers can loop over the result without a check.
        return m_marketManager ? m_marketManager->GetInventoryItemsByRarity(rarity)
                               : std::vector<std::shared_ptr<InventoryItem>>();
    }
    std::vector<std::shared_ptr<InventoryItem>>
    GetInventoryItemsByCategory(std::string_view category) override {
        return m_marketManager ? m_marketManager->GetInventoryItemsByCategory(category)
                               : std::vector<std::shared_ptr<InventoryItem>>();
    }
    std::string GetInventoryCategoryCode(std::string_view categoryId) override {
        return m_marketManager ? m_marketManager->GetInventoryCategoryCode(categoryId) : std::string();
    }
    // Without a manager the change is dropped and the caller is not told, since the call returns
    // nothing.
    void DoInventoryTransaction(const std::shared_ptr<InventoryItem>& item, std::int32_t count) override {
        if (m_marketManager) m_marketManager->DoInventoryTransaction(item, count);
    }
    bool PlayerOwnsInventoryItem(const std::shared_ptr<InventoryItem>& item) override {
        // The manager is tested first and short-circuits the call, so a missing market reads as
        // "not owned".
        return m_marketManager && m_marketManager->PlayerOwnsInventoryItem(item);
    }
    std::int32_t
    GetPlayerInventoryQuantityOfInventoryItem(const std::shared_ptr<InventoryItem>& item) override {
        // A quantity of 0 covers both a missing manager and whatever the manager itself reports as
        // 0.
        return m_marketManager ? m_marketManager->GetPlayerInventoryQuantityOfInventoryItem(item) : 0;
    }
    std::vector<std::shared_ptr<Umbrella::MarketAccess::Product>>
    GetAllShopProducts(std::string_view category, bool includeInactive) override {
        // Leads to the same manager call as GetAllShopProducts on the newer interface, so both
        // give the same list for the same arguments.
        return m_marketManager ? m_marketManager->GetAllShopProducts(category, includeInactive)
                               : std::vector<std::shared_ptr<Umbrella::MarketAccess::Product>>();
    }

private:
    // Not owned: the manager must outlive this object, because only null is checked before use.
    MarketManager* m_marketManager;
};

// The market area that the facade hands out. It holds the older access as a member and gives both
// the same manager pointer, so calls through either one act on the same balances, inventory and
// catalogue.
class MarketAccessImpl final : public Umbrella::MarketAccess {
public:
    explicit MarketAccessImpl(MarketManager* marketManager)
        : m_legacyAccess(marketManager), m_marketManager(marketManager) {}

    // Points into this object: the caller must not delete it, and it is valid only as long as the
    // market area itself.
    LegacyAccess* Deprecated() override { return &m_legacyAccess; }
    // Callers cannot tell a balance of 0 from a missing market.
    std::int32_t GetBalanceForCurrency(std::string_view currencyCode) override {
        return m_marketManager ? m_marketManager->GetBalanceForCurrency(currencyCode) : 0;
    }
    bool CanAffordProduct(const std::shared_ptr<Product>& product) override {
        // False without a manager, so a purchase button tied to this stays disabled instead of
        // offering something that cannot be bought.
        return m_marketManager && m_marketManager->CanAffordProduct(product);
    }
    void DoCurrencyTransaction(std::string_view currencyCode, std::int32_t amount,
                               std::string_view description) override {
        // The manager logs the change and also posts its analytics event, so callers should not
        // send a second one.
        if (m_marketManager) m_marketManager->DoCurrencyTransaction(currencyCode, amount, description);
    }
    std::shared_ptr<Product> GetProductWithClientID(std::string_view clientId) override {
        return m_marketManager ? m_marketManager->GetProductWithClientID(clientId) : nullptr;
    }
    std::shared_ptr<Product> GetProductWithCode(std::string_view code) override {
        return m_marketManager ? m_marketManager->GetProductWithCode(code) : nullptr;
    }
    bool TryToShowSpecialOfferAtLocation(std::string_view location, bool allowOverOtherPopups) override {
        // True means that a popup was opened; a missing manager counts as nothing shown.
        return m_marketManager &&
               m_marketManager->TryToShowSpecialOfferAtLocation(location, allowOverOtherPopups);
    }
    std::vector<std::shared_ptr<Product>> GetAllShopProducts(std::string_view category,
                                                             bool includeInactive) override {
        return m_marketManager ? m_marketManager->GetAllShopProducts(category, includeInactive)
                               : std::vector<std::shared_ptr<Product>>();
    }
    void PurchaseLootbox(std::string_view productCode, LootboxCallback completed) override {
        // The callback is moved on to the manager. Without a manager it is destroyed uncalled, so
        // a caller must not depend on it to leave a waiting state.
        if (m_marketManager) m_marketManager->PurchaseLootbox(productCode, std::move(completed));
    }
    void ConsumeLootboxes(const std::vector<std::string>& productCodes, bool isReward,
                          ConsumeCallback completed) override {
        // The product codes go by reference, while the callback is handed over for good. As with a
        // purchase, no manager means no callback.
        if (m_marketManager) m_marketManager->ConsumeLootboxes(productCodes, isReward, std::move(completed));
    }
    // The event is static and does not depend on the manager, so listeners can subscribe even when
    // the manager pointer is null. Each caller gets the same event object.
    eng::Event<>& CurrencyUpdated() override { return ZVMarket::Events::MarketEvents::CurrencyUpdated; }

private:
    LegacyAccessImpl m_legacyAccess;
    MarketManager* m_marketManager;
};

} // namespace

// Installs the market area in the facade singleton, which then owns it. The first call wins: a
// later call with another manager changes nothing, and a null manager given first stays in place
// too.
void Umbrella::InitialiseMarketUmbrella(ZVMarket::MarketManager* marketManager) {
    Umbrella& umbrella = Instance();
    if (umbrella.m_marketAccess) return;
    umbrella.m_marketAccess = std::make_unique<MarketAccessImpl>(marketManager);
}

} // namespace ZVCore
