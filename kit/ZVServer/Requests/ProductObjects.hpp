// The backend's product catalogue: products with their costs and side effects, product categories and
// special offers, and the product read helpers. Needs the record model.
#pragma once

#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVServer::Requests {

// One catalogue entry. The optional members can tell a value that never came from an empty one,
// while the plain numbers and flags cannot: they show the default below in both cases. The nested
// classes are records with key tables of their own, filled as part of the product.
class Product : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "product";

    // One price.
    class Cost : public ServerObjectBase {
    public:
        // Stays 0 when the answer has a cost without a value. That differs from having no cost at
        // all, for which GetCost returns -1.
        std::int32_t value = 0;
        std::optional<std::string> relatedObjectType;
        // The currency code.
        std::optional<std::string> relatedCode;
        // The cost's own id, unrelated to the lookup helpers, which find a cost by its position.
        std::optional<std::string> id;
        void AddMappings() override;
    };

    // What buying grants.
    class SideEffect : public ServerObjectBase {
    public:
        // Summed by GetCurrencyQuantity; an effect that came without a quantity adds 0.
        std::int32_t quantity = 0;
        // "currency" for a currency, anything else an inventory item.
        std::optional<std::string> relatedObjectType;
        // Compared by GetCurrencyQuantity and listed by GetInventoryItemCodes. Both go by this
        // code alone and leave relatedObjectType to the caller.
        std::optional<std::string> relatedCode;
        std::optional<std::string> relatedObjectID;
        void AddMappings() override;
    };

    // Held through a pointer that starts out null, so test Product::extraData before reading.
    // Inside it, a false flag or a 0 count can also mean that the key was not sent.
    class ExtraData : public ServerObjectBase {
    public:
        std::optional<std::string> costUrl;
        bool costCircletShare = false;
        bool costCircletInvite = false;
        bool costCircletLike = false;
        bool costChirperFollow = false;
        std::int32_t costChallengeCount = 0;
        std::int32_t costPointCount = 0;
        std::int32_t costStarCount = 0;
        std::int32_t rewardVideoRequirement = 0;
        std::int32_t levelUnlockRequirement = 0;
        void AddMappings() override;
    };

    // A separate set of texts from the product's own description, description2 and description3,
    // which are read from the top level of the answer. Filling one set does not fill the other.
    class Descriptions : public ServerObjectBase {
    public:
        std::optional<std::string> description1;
        std::optional<std::string> description2;
        std::optional<std::string> description3;
        std::optional<std::string> description4;
        std::optional<std::string> bannerText1;
        std::optional<std::string> bannerText2;
        std::optional<std::string> rosetteText1;
        std::optional<std::string> rosetteText2;
        void AddMappings() override;
    };

    std::optional<std::string> clientID;
    bool consumable = false;
    bool active = false;
    std::optional<std::string> code;
    std::optional<std::string> name;
    std::optional<std::string> imageUrl;
    // Not consulted by the price helpers: GetCostCurrency takes the relatedCode of the first cost
    // instead.
    std::optional<std::string> currencyCode;
    std::optional<std::string> description;
    std::optional<std::string> description2;
    std::optional<std::string> description3;
    // Object id of a ProductCategory.
    std::optional<std::string> category;
    std::optional<std::string> subcategory;
    std::optional<std::string> productType;
    std::int32_t order = 0;
    // Order matters, because GetCost and GetCostCurrency read entry 0. The list may be unset and
    // an entry may be null; the helpers check for both, and code that walks the list itself must
    // do the same.
    std::optional<std::vector<std::shared_ptr<Cost>>> costs;
    // May be unset, empty or hold null entries; the helpers treat the first two alike, as nothing
    // granted.
    std::optional<std::vector<std::shared_ptr<SideEffect>>> sideEffects;
    std::shared_ptr<ExtraData> extraData;
    std::shared_ptr<Descriptions> descriptions;
    bool showInShop = false;

    // Reached through the virtual call in GetKeyTable, not by users of the record. A new member is
    // neither parsed, written nor cached until it is mapped there.
    void AddMappings() override;
};

// Products point here by object id in Product::category, so finding a product's category is a
// lookup by id and not by code or name.
class ProductCategory : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "product_category";
    std::optional<std::string> name;
    std::optional<std::string> code;
    void AddMappings() override;
};

// An offer names its products by code and holds no Product itself, so its texts and pricing
// descriptors are separate data that do not follow changes in the product.
class ProductSpecialOffer : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "product_special_offer";

    // One condition of an offer, as a kind and a number. How the number is to be read depends on
    // conditionType.
    class Trigger : public ServerObjectBase {
    public:
        std::optional<std::string> conditionType;
        // 64 bits wide, unlike Cost::value, so numbers above 2147483647 fit.
        std::int64_t value = 0;
        void AddMappings() override;
    };

    std::optional<std::string> productCode;
    std::optional<std::string> oldProductCode;
    std::optional<std::string> categoryID;
    std::optional<std::string> imageURL;
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::optional<std::string> body;
    std::optional<std::string> currentPricingDescriptor;
    std::optional<std::string> previousPricingDescriptor;
    // Unset until parsed, which is a different state from an empty list; test it before walking
    // it.
    std::optional<std::vector<std::string>> locations;
    std::optional<std::vector<std::shared_ptr<Trigger>>> triggers;
    // -1: unlimited.
    std::int32_t repeatCount = 0;
    // ms.
    std::int64_t cooldownTimer = 0;
    std::int32_t cooldownSessions = 0;
    std::int32_t cooldownBoots = 0;

    void AddMappings() override;
};

// Stateless reads on a product that the caller owns. As the product is const they cannot trigger
// its lazy parsing: on an unpopulated product whose members are still unset, GetCost gives -1 and
// the code list is empty.
class ProductExtensions {
public:
    ProductExtensions() = delete;

    // The first cost's value; -1 without costs.
    [[nodiscard]] static std::int32_t GetCost(const Product& product);
    // The first cost's currency code; "" without costs.
    [[nodiscard]] static std::string GetCostCurrency(const Product& product);
    // -1, resp. "", out of range.
    [[nodiscard]] static std::int32_t GetCostAtIndex(const Product& product, int index);
    // Also "" for a cost that is there but has no currency code.
    [[nodiscard]] static std::string GetCostCurrencyAtIndex(const Product& product, int index);
    // The related code of every present side effect, in order, whatever its kind.
    [[nodiscard]] static std::vector<std::string> GetInventoryItemCodes(const Product& product);
    // Sum over all side effects with this code, 0 when none matches.
    [[nodiscard]] static std::int32_t GetCurrencyQuantity(const Product& product,
                                                          std::string_view currencyCode);
};

} // namespace ZVServer::Requests
