/*
 * Ties the catalogue's response keys to the members of its records and reads prices and grants out
 * of a product. ServerObjectBase::GetKeyTable calls the AddMappings overrides when a class has no
 * key table yet, and that one table then drives parsing, writing back to a table and the cache
 * form. A key that is absent or null in an answer leaves its member as it was, so the defaults in
 * the header count. The ProductExtensions helpers take a const product and read its members as
 * they stand; they do not call Populate, so a product parsed lazily has to be populated first.
 */
#include "kit/ZVServer/Requests/ProductObjects.hpp"

namespace ZVServer::Requests {

// The key text is what parsing looks up in the answer and what writing puts out, so a changed key
// breaks both directions and cache files already written. Cost derives from ServerObjectBase
// directly, so its "id" is an ordinary member mapped here.
void Product::Cost::AddMappings() {
    AddMapping("value", &Cost::value);
    AddMapping("related_object_type", &Cost::relatedObjectType);
    AddMapping("related_code", &Cost::relatedCode);
    AddMapping("id", &Cost::id);
}

void Product::SideEffect::AddMappings() {
    AddMapping("quantity", &SideEffect::quantity);
    AddMapping("related_object_type", &SideEffect::relatedObjectType);
    AddMapping("related_code", &SideEffect::relatedCode);
    AddMapping("related_object_id", &SideEffect::relatedObjectID);
}

// The last two keys are in camel case, unlike the rest. Keep each as spelled, since parsing
// searches the answer for this very text.
void Product::ExtraData::AddMappings() {
    AddMapping("cost_url", &ExtraData::costUrl);
    AddMapping("cost_circlet_share", &ExtraData::costCircletShare);
    AddMapping("cost_circlet_invite", &ExtraData::costCircletInvite);
    AddMapping("cost_circlet_like", &ExtraData::costCircletLike);
    AddMapping("cost_chirper_follow", &ExtraData::costChirperFollow);
    AddMapping("cost_challenge_count", &ExtraData::costChallengeCount);
    AddMapping("cost_point_count", &ExtraData::costPointCount);
    AddMapping("cost_star_count", &ExtraData::costStarCount);
    AddMapping("rewardVideoRequirement", &ExtraData::rewardVideoRequirement);
    AddMapping("levelUnlockRequirement", &ExtraData::levelUnlockRequirement);
}

void Product::Descriptions::AddMappings() {
    AddMapping("description_1", &Descriptions::description1);
    AddMapping("description_2", &Descriptions::description2);
    AddMapping("description_3", &Descriptions::description3);
    AddMapping("description_4", &Descriptions::description4);
    AddMapping("banner_text_1", &Descriptions::bannerText1);
    AddMapping("banner_text_2", &Descriptions::bannerText2);
    AddMapping("rosette_text_1", &Descriptions::rosetteText1);
    AddMapping("rosette_text_2", &Descriptions::rosetteText2);
}

void Product::AddMappings() {
    // GetKeyTable calls only the override of the record's own class, so the base's mappings join
    // the table through this call. Without it the document-level keys would be neither parsed nor
    // written for products.
    ServerObjectDocument::AddMappings();
    AddMapping("client_id", &Product::clientID);
    AddMapping("consumable", &Product::consumable);
    AddMapping("active", &Product::active);
    AddMapping("code", &Product::code);
    AddMapping("name", &Product::name);
    AddMapping("image_url", &Product::imageUrl);
    // The only camel case key of this class; it does not follow the snake case of its neighbours.
    AddMapping("currencyCode", &Product::currencyCode);
    AddMapping("description", &Product::description);
    // Descriptions maps the same key text. The two do not clash, because key tables are kept per
    // class and this one is searched only in the product's own level of the answer.
    AddMapping("description_2", &Product::description2);
    AddMapping("description_3", &Product::description3);
    // Key and member differ in name here: the member holds an id, not a category record.
    AddMapping("category_id", &Product::category);
    AddMapping("sub_category", &Product::subcategory);
    AddMapping("product_type", &Product::productType);
    AddMapping("order", &Product::order);
    AddMapping("costs", &Product::costs);
    AddMapping("side_effects", &Product::sideEffects);
    AddMapping("extra_data", &Product::extraData);
    AddMapping("descriptions", &Product::descriptions);
    AddMapping("show_in_shop", &Product::showInShop);
}

void ProductCategory::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &ProductCategory::name);
    AddMapping("code", &ProductCategory::code);
}

void ProductSpecialOffer::Trigger::AddMappings() {
    AddMapping("condition_type", &Trigger::conditionType);
    AddMapping("value", &Trigger::value);
}

void ProductSpecialOffer::AddMappings() {
    // Needed for the same reason as in Product: the special offer's table would otherwise lack the
    // document-level keys.
    ServerObjectDocument::AddMappings();
    AddMapping("product_code", &ProductSpecialOffer::productCode);
    AddMapping("old_product_code", &ProductSpecialOffer::oldProductCode);
    AddMapping("category_id", &ProductSpecialOffer::categoryID);
    AddMapping("image_url", &ProductSpecialOffer::imageURL);
    AddMapping("title", &ProductSpecialOffer::title);
    AddMapping("subtitle", &ProductSpecialOffer::subtitle);
    AddMapping("body", &ProductSpecialOffer::body);
    AddMapping("current_pricing_descriptor", &ProductSpecialOffer::currentPricingDescriptor);
    AddMapping("previous_pricing_descriptor", &ProductSpecialOffer::previousPricingDescriptor);
    AddMapping("locations", &ProductSpecialOffer::locations);
    AddMapping("triggers", &ProductSpecialOffer::triggers);
    AddMapping("repeat_count", &ProductSpecialOffer::repeatCount);
    AddMapping("cooldown_timer", &ProductSpecialOffer::cooldownTimer);
    AddMapping("cooldown_sessions", &ProductSpecialOffer::cooldownSessions);
    AddMapping("cooldown_boots", &ProductSpecialOffer::cooldownBoots);
}

namespace {

// Gives null for a missing list, an index out of range and an empty entry alike, so callers need
// one test only. With two costs, 0 and 1 reach an entry while -1 and 2 give null. The pointer is
// borrowed from the product and is good only as long as the product keeps that entry.
const Product::Cost* CostAt(const Product& product, int index) {
    if (!product.costs || index < 0 || static_cast<size_t>(index) >= product.costs->size()) return nullptr;
    return (*product.costs)[static_cast<size_t>(index)].get();
}

} // namespace

std::int32_t ProductExtensions::GetCost(const Product& product) {
    return GetCostAtIndex(product, 0);
}

std::string ProductExtensions::GetCostCurrency(const Product& product) {
    return GetCostCurrencyAtIndex(product, 0);
}

std::int32_t ProductExtensions::GetCostAtIndex(const Product& product, int index) {
    const Product::Cost* cost = CostAt(product, index);
    // -1 keeps "no such cost" apart from a real price of 0: costs of {0, 250} give 0 at index 0,
    // 250 at index 1 and -1 at index 2.
    return cost ? cost->value : -1;
}

std::string ProductExtensions::GetCostCurrencyAtIndex(const Product& product, int index) {
    const Product::Cost* cost = CostAt(product, index);
    // An existing cost without a currency code also gives "", so an empty result does not prove
    // that the index was out of range.
    return cost ? cost->relatedCode.value_or(std::string()) : std::string();
}

// Null entries are skipped, but an effect without a code still adds "". Effects of "gold", null
// and one without a code give {"gold", ""}, so positions in the result need not match those in
// sideEffects. Repeated codes are kept.
std::vector<std::string> ProductExtensions::GetInventoryItemCodes(const Product& product) {
    std::vector<std::string> codes;
    if (!product.sideEffects) return codes;
    for (const auto& effect : *product.sideEffects)
        if (effect) codes.push_back(effect->relatedCode.value_or(std::string()));
    return codes;
}

// Adds up the effects whose code equals the given one exactly, without looking at
// relatedObjectType. Effects of 100 "gold", 5 "gem" and 50 "gold" give 150 for "gold" and 0 for a
// code that does not occur. An effect without a code is passed over, even when "" is asked for.
std::int32_t ProductExtensions::GetCurrencyQuantity(const Product& product, std::string_view currencyCode) {
    std::int32_t total = 0;
    if (!product.sideEffects) return total;
    for (const auto& effect : *product.sideEffects)
        if (effect && effect->relatedCode && *effect->relatedCode == currencyCode) total += effect->quantity;
    return total;
}

} // namespace ZVServer::Requests
