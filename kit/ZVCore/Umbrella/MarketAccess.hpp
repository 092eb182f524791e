// The facade's market area (abstract; kit/ZVMarket implements it), with the older inventory access
// behind Deprecated(). The catalogue records are the backend client's. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZVServer::Requests {
// Names are enough here because the records appear only inside shared pointers. Code that looks
// into a record must include its full definition.
class Product;
class InventoryItem;
class InventoryGroup;
class ItemRarity;
} // namespace ZVServer::Requests

namespace ZVMarket::Market {
// Used only through a pointer to a vector, so the incomplete type will do here; a callback that
// walks the changes needs the definition.
struct InventoryTransaction;
}

namespace ZVCore {

class Umbrella::MarketAccess {
public:
    // Only declared at this point and defined below the class, since Deprecated() needs no more
    // than the name.
    class LegacyAccess;

    using Product = ZVServer::Requests::Product;
    // Product code and whether the lootbox call succeeded.
    using LootboxCallback = std::function<void(const std::string&, bool)>;
    // The product codes, whether the opening succeeded, and the item changes it made (null on failure).
    using ConsumeCallback = std::function<void(const std::vector<std::string>&, bool,
                                               const std::vector<ZVMarket::Market::InventoryTransaction>*)>;

    // Virtual so that deleting an implementation through this interface runs its own destructor.
    virtual ~MarketAccess() = default;

    [[nodiscard]] virtual LegacyAccess* Deprecated() = 0;
    [[nodiscard]] virtual std::int32_t GetBalanceForCurrency(std::string_view currencyCode) = 0;
    [[nodiscard]] virtual bool CanAffordProduct(const std::shared_ptr<Product>& product) = 0;
    // Gives no result, so a caller that must know the effect reads GetBalanceForCurrency
    // afterwards.
    virtual void DoCurrencyTransaction(std::string_view currencyCode, std::int32_t amount,
                                       std::string_view description) = 0;
    // The client id and the code are separate keys of a product. Both are plain string views, so
    // the compiler won't catch one passed for the other.
    [[nodiscard]] virtual std::shared_ptr<Product> GetProductWithClientID(std::string_view clientId) = 0;
    [[nodiscard]] virtual std::shared_ptr<Product> GetProductWithCode(std::string_view code) = 0;
    // The result may be ignored, unlike that of the lookups, which are marked nodiscard.
    virtual bool TryToShowSpecialOfferAtLocation(std::string_view location, bool allowOverOtherPopups) = 0;
    [[nodiscard]] virtual std::vector<std::shared_ptr<Product>> GetAllShopProducts(std::string_view category,
                                                                                   bool includeInactive) = 0;
    // The outcome arrives only through the callback, which is taken by value so that an
    // implementation can move it and keep it.
    virtual void PurchaseLootbox(std::string_view productCode, LootboxCallback completed) = 0;
    // One callback answers for the whole list of codes. It must check the success flag or the
    // pointer before it reads the item changes.
    virtual void ConsumeLootboxes(const std::vector<std::string>& productCodes, bool isReward,
                                  ConsumeCallback completed) = 0;
    // The market's event of a logged currency change (for the wallets below the market).
    [[nodiscard]] virtual eng::Event<>& CurrencyUpdated() = 0;
};

// Works on inventory items, groups and rarities, where the outer interface works on currencies and
// products. It is reached through Deprecated().
class Umbrella::MarketAccess::LegacyAccess {
public:
    using InventoryItem = ZVServer::Requests::InventoryItem;
    using InventoryGroup = ZVServer::Requests::InventoryGroup;
    using ItemRarity = ZVServer::Requests::ItemRarity;

    virtual ~LegacyAccess() = default;

    [[nodiscard]] virtual std::shared_ptr<InventoryItem>
    GetInventoryItemWithClientID(std::string_view clientId) = 0;
    // Looks up by code where the method above takes the client id; the two strings aren't
    // interchangeable.
    [[nodiscard]] virtual std::shared_ptr<InventoryItem> GetInventoryItemWithCode(std::string_view code) = 0;
    [[nodiscard]] virtual std::shared_ptr<InventoryGroup>
    GetInventoryItemGroupWithGroupID(std::string_view groupId) = 0;
    [[nodiscard]] virtual std::shared_ptr<ItemRarity>
    GetInventoryItemRarietyWithClientID(std::string_view clientId) = 0;
    // Takes the rarity's id, not the client id that the method above expects.
    [[nodiscard]] virtual std::shared_ptr<ItemRarity> GetInventoryItemRarietyWithID(std::string_view id) = 0;
    [[nodiscard]] virtual std::vector<std::shared_ptr<InventoryItem>>
    GetInventoryItemsByRarity(std::string_view rarity) = 0;
    [[nodiscard]] virtual std::vector<std::shared_ptr<InventoryItem>>
    GetInventoryItemsByCategory(std::string_view category) = 0;
    // Turns a category's id into its code, so the argument and the result are different strings
    // for one category.
    [[nodiscard]] virtual std::string GetInventoryCategoryCode(std::string_view categoryId) = 0;
    virtual void DoInventoryTransaction(const std::shared_ptr<InventoryItem>& item, std::int32_t count) = 0;
    [[nodiscard]] virtual bool PlayerOwnsInventoryItem(const std::shared_ptr<InventoryItem>& item) = 0;
    // Gives the count, where PlayerOwnsInventoryItem gives only yes or no.
    [[nodiscard]] virtual std::int32_t
    GetPlayerInventoryQuantityOfInventoryItem(const std::shared_ptr<InventoryItem>& item) = 0;
    // Has the same parameters and record type as the outer GetAllShopProducts, so callers can
    // handle both lists alike.
    [[nodiscard]] virtual std::vector<std::shared_ptr<MarketAccess::Product>>
    GetAllShopProducts(std::string_view category, bool includeInactive) = 0;
};

} // namespace ZVCore
