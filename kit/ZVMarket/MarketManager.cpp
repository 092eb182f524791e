/*
 * Ties the five market sub-managers together and forwards each call to the one responsible. The
 * constructor creates them and Initialise connects them through raw pointers, so Initialise must
 * run before the other methods are used. Balances and transactions go to the mutation history,
 * items and ownership to the inventory manager, and the catalogue and purchases to the product
 * manager. Little is added on the way: a currency change also posts an analytics event, and an
 * inventory change without an item is dropped.
 */
#include "kit/ZVMarket/MarketManager.hpp"

#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVMarket/Market/InventoryItemManager.hpp"
#include "kit/ZVMarket/Market/LootboxManager.hpp"
#include "kit/ZVMarket/Market/MutationHistoryManager.hpp"
#include "kit/ZVMarket/Market/SpecialOfferManager.hpp"

namespace ZVMarket {

// The sub-managers exist from here on, which is why the methods below use them without a null
// check. They do not know each other until Initialise.
MarketManager::MarketManager()
    : m_productManager(std::make_unique<Market::ProductManager>()),
      m_inventoryItemManager(std::make_unique<Market::InventoryItemManager>()),
      m_mutationHistoryManager(std::make_unique<Market::MutationHistoryManager>()),
      m_specialOfferManager(std::make_unique<Market::SpecialOfferManager>()),
      m_lootboxManager(std::make_unique<Market::LootboxManager>()) {}

// Defined here because the header only declares most of the sub-managers, and unique_ptr needs the
// complete types to delete them.
MarketManager::~MarketManager() = default;

// The log comes first because the inventory and lootbox managers are built on it. The special
// offers can take the product manager before its own Initialise, as they only store the pointer.
// They have their delegate before the product manager learns of them, so offers set afterwards
// find the image base. The delegate is not owned and must stay alive while offers are loaded or
// shown.
void MarketManager::Initialise(IDelegate* del) {
    m_delegate = del;
    m_mutationHistoryManager->Initialise();
    m_inventoryItemManager->Initialise(m_mutationHistoryManager.get());
    m_specialOfferManager->Initialise(m_productManager.get(), m_inventoryItemManager.get(), del);
    m_productManager->Initialise(m_inventoryItemManager.get(), m_specialOfferManager.get(),
                                 m_mutationHistoryManager.get());
    m_lootboxManager->Initialise(m_inventoryItemManager.get(), m_mutationHistoryManager.get());
}

// Read from the log at each call; no copy of the balance is kept here that could go stale.
std::int32_t MarketManager::GetBalanceForCurrency(std::string_view code) const {
    return m_mutationHistoryManager->GetCurrencyBalance(code);
}

bool MarketManager::CanAffordProduct(const std::shared_ptr<Product>& product) const {
    return m_productManager->CanAffordProduct(product);
}

void MarketManager::DoCurrencyTransaction(std::string_view code, std::int32_t amount,
                                          std::string_view description) {
    (void)m_mutationHistoryManager->DoBankTransaction(code, amount, description);
    // Analytics is optional: without it the change is still logged. The balance is read after the
    // log call, so for a balance of 100 and an amount of -30 the event carries -30 and 70. The
    // event is posted whatever the log call returned.
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics()) {
        using ZVAnalytics::Analytics::CurrencyTransactionSchema;
        analytics->AddEvent(
            std::make_shared<CurrencyTransactionSchema>(CurrencyTransactionSchema::CurrencyType::SOFT, code,
                                                        amount, GetBalanceForCurrency(code), description));
    }
}

// The log identifies the item by its code alone. Unlike a currency change, this posts no analytics
// event from here.
void MarketManager::DoInventoryTransaction(const std::shared_ptr<InventoryItem>& item, std::int32_t count) {
    if (item)
        (void)m_mutationHistoryManager->DoInventoryTransaction(item->code.value_or(std::string()), count);
}

// The same inventory check decides whether a special offer is still worth showing.
bool MarketManager::HasPurchasedProduct(const std::shared_ptr<Product>& product) const {
    return m_inventoryItemManager->HasPurchasedProduct(product);
}

bool MarketManager::PlayerOwnsInventoryItem(const std::shared_ptr<InventoryItem>& item) const {
    return m_inventoryItemManager->GetPlayerOwnsInventoryItem(item);
}

std::int32_t
MarketManager::GetPlayerInventoryQuantityOfInventoryItem(const std::shared_ptr<InventoryItem>& item) const {
    return m_inventoryItemManager->GetPlayerInventoryQuantityOfInventoryItem(item);
}

std::shared_ptr<MarketManager::Product>
MarketManager::GetProductWithClientID(std::string_view clientId) const {
    return m_productManager->GetProductWithClientID(clientId);
}

std::shared_ptr<MarketManager::Product> MarketManager::GetProductWithCode(std::string_view code) const {
    return m_productManager->GetProductWithCode(code);
}

// Takes no category; the facade's market area offers only the overload with one.
std::vector<std::shared_ptr<MarketManager::Product>>
MarketManager::GetAllShopProducts(bool includeInactive) const {
    return m_productManager->GetAllShopProducts(includeInactive);
}

std::vector<std::shared_ptr<MarketManager::Product>>
MarketManager::GetAllShopProducts(std::string_view category, bool includeInactive) const {
    return m_productManager->GetAllShopProducts(category, includeInactive);
}

// The callback is moved on, so the result comes from the product manager and not from this call,
// which returns nothing.
void MarketManager::BuyProduct(const std::shared_ptr<Product>& product,
                               Market::ProductManager::FinishedCallback callback) {
    m_productManager->BuyProduct(product, std::move(callback));
}

// False covers several cases: another popup is in the way, no popup template is set, no offer
// qualifies, or the popup could not be created.
bool MarketManager::TryToShowSpecialOfferAtLocation(std::string_view location, bool allowOverOtherPopups) {
    return m_specialOfferManager->TryShowSpecialOfferAtLocation(location, allowOverOtherPopups);
}

std::shared_ptr<MarketManager::InventoryItem>
MarketManager::GetInventoryItemWithClientID(std::string_view clientId) const {
    return m_inventoryItemManager->GetInventoryItemWithClientID(clientId);
}

// Looks up by code, not by client id; the inventory manager calls this lookup GetInventoryItem.
std::shared_ptr<MarketManager::InventoryItem>
MarketManager::GetInventoryItemWithCode(std::string_view code) const {
    return m_inventoryItemManager->GetInventoryItem(code);
}

std::shared_ptr<MarketManager::InventoryGroup>
MarketManager::GetInventoryItemGroupWithGroupID(std::string_view groupId) const {
    return m_inventoryItemManager->GetInventoryItemGroupWithGroupID(groupId);
}

std::shared_ptr<MarketManager::ItemRarity>
MarketManager::GetInventoryItemRarietyWithClientID(std::string_view clientId) const {
    return m_inventoryItemManager->GetInventoryItemRarietyWithClientID(clientId);
}

std::shared_ptr<MarketManager::ItemRarity>
MarketManager::GetInventoryItemRarietyWithID(std::string_view id) const {
    return m_inventoryItemManager->GetInventoryItemRarietyWithID(id);
}

std::vector<std::shared_ptr<MarketManager::InventoryItem>>
MarketManager::GetInventoryItemsByRarity(std::string_view rarity) const {
    return m_inventoryItemManager->GetInventoryItemsByRarity(rarity);
}

std::vector<std::shared_ptr<MarketManager::InventoryItem>>
MarketManager::GetInventoryItemsByCategory(std::string_view category) const {
    return m_inventoryItemManager->GetInventoryItemsByCategory(category);
}

// Translates a category id into its code, which is a different key from the id passed in.
std::string MarketManager::GetInventoryCategoryCode(std::string_view categoryId) const {
    return m_inventoryItemManager->GetCategoryCode(categoryId);
}

// Takes a product code and not a product, so the caller needs no catalogue lookup first.
void MarketManager::PurchaseLootbox(std::string_view productCode, LootboxCallback completed) {
    m_lootboxManager->Purchase(productCode, std::move(completed));
}

// The codes are passed by reference and the callback is moved; the lootbox manager reports the
// outcome through it.
void MarketManager::ConsumeLootboxes(const std::vector<std::string>& productCodes, bool isReward,
                                     ConsumeCallback completed) {
    m_lootboxManager->Consume(productCodes, isReward, std::move(completed));
}

} // namespace ZVMarket
