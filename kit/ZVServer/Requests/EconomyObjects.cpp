/*
 * Ties the members of the economy records to the backend's key names and registers the tagged
 * record types with the object factory. Each AddMappings override fills the table of its own
 * class, and most start with the base document's mappings. Nested records are described by their
 * own tables, so a consume answer is spread over three classes. The same mappings serve uploads
 * too, where a client-built operation is turned into a table. A small null-tolerant lookup reads
 * item quantities from an inventory.
 */
#include "kit/ZVServer/Requests/EconomyObjects.hpp"

#include "kit/ZVServer/Requests/ProductObjects.hpp"
#include "kit/ZVServer/Server/ServerObjectFactory.hpp"

namespace ZVServer::Requests {

void Bank::AddMappings() {
    // The base call adds the keys common to all documents; without it this record's table would
    // hold its balances alone.
    ServerObjectDocument::AddMappings();
    AddMapping("balances", &Bank::balances);
}

void Inventory::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("balances", &Inventory::balances);
    AddMapping("player_id", &Inventory::playerID);
}

void PurchaseRule::AddMappings() {
    // The keys are literals, separate from the member names: a member can be renamed freely, but
    // changing a key changes what is read from the backend.
    AddMapping("product_code", &PurchaseRule::productCode);
    AddMapping("multiplier", &PurchaseRule::multiplier);
    AddMapping("quantity", &PurchaseRule::quantity);
}

void Currency::AddMappings() {
    ServerObjectDocument::AddMappings();
    // The list holds whole PurchaseRule records, not ids, so their fields are mapped by
    // PurchaseRule's own table.
    AddMapping("purchase_rules", &Currency::purchaseRules);
    AddMapping("name", &Currency::name);
    AddMapping("plural", &Currency::plural);
    AddMapping("code", &Currency::code);
    AddMapping("gifted_at_registration", &Currency::giftedAtRegistration);
    AddMapping("image_url", &Currency::imageUrl);
}

void InventoryItem::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &InventoryItem::name);
    AddMapping("description", &InventoryItem::description);
    AddMapping("consumable", &InventoryItem::consumable);
    AddMapping("client_id", &InventoryItem::clientID);
    // Key and member names differ here and for the group and rarity ids. These are references to
    // other records, which are fetched beside the items as helper objects.
    AddMapping("item_category_id", &InventoryItem::categoryID);
    AddMapping("inventory_group_id", &InventoryItem::groupId);
    AddMapping("image_url", &InventoryItem::imageURL);
    AddMapping("code", &InventoryItem::code);
    AddMapping("purchase_rules", &InventoryItem::purchaseRules);
    AddMapping("max_quantity", &InventoryItem::maxQuantity);
    AddMapping("item_rarity_id", &InventoryItem::itemRarityID);
}

void InventoryGroup::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &InventoryGroup::name);
    AddMapping("description", &InventoryGroup::description);
    AddMapping("code", &InventoryGroup::code);
    AddMapping("image_url", &InventoryGroup::imageURL);
}

void InventoryCategory::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &InventoryCategory::name);
    AddMapping("code", &InventoryCategory::code);
}

void ItemRarity::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &ItemRarity::name);
    AddMapping("description", &ItemRarity::description);
    AddMapping("code", &ItemRarity::code);
    AddMapping("weight", &ItemRarity::weight);
    AddMapping("payback", &ItemRarity::payback);
}

void InventoryTransaction::AddMappings() {
    ServerObjectDocument::AddMappings();
    // The item code arrives under "resource_code" here, while the enclosing operation has its own
    // under "item_code"; the two keys are not interchangeable.
    AddMapping("resource_code", &InventoryTransaction::itemCode);
    AddMapping("new_quantity", &InventoryTransaction::newQuantity);
    AddMapping("original_quantity", &InventoryTransaction::originalQuantity);
}

void InventoryConsumptionOperation::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("item_code", &InventoryConsumptionOperation::itemCode);
    // "consume" carries a count, not a yes or no; the outcome is the separate flag mapped next.
    AddMapping("consume", &InventoryConsumptionOperation::consumeCount);
    AddMapping("consumption_successful", &InventoryConsumptionOperation::consumptionSuccessful);
    AddMapping("transactions", &InventoryConsumptionOperation::transactions);
}

void ConsumptionOperations::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("operations", &ConsumptionOperations::operations);
}

void MutationHistoryData::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("current_mutation_index", &MutationHistoryData::currentMutationIndex);
}

// Used for writing: LootboxConsumeOptions builds one per code and calls GenerateHashTable on it.
// Operation("box", 1) becomes {"item_code": "box", "consume": 1}. The class derives from
// ServerObjectBase directly, so there are no document mappings to add first.
void Operation::AddMappings() {
    AddMapping("item_code", &Operation::m_itemCode);
    AddMapping("consume", &Operation::m_quantity);
}

std::int32_t InventoryExtensions::GetInventoryItemBalance(const Inventory* inventory, std::string_view code) {
    if (!inventory) return 0;
    // The map uses the default comparator, so the view has to become a std::string for the lookup.
    // find inserts nothing, which operator[] would do and a const map forbids.
    const auto found = inventory->balances.find(std::string(code));
    // A missing code and a stored zero look the same to the caller: with balances {"key": 5,
    // "box": 0}, "key" gives 5, while "box" and "gem" both give 0.
    return found != inventory->balances.end() ? found->second : 0;
}

// Pairs each class with its own TYPE_TAG. InventoryConsumptionOperation and InventoryTransaction
// have no tag and are absent here, since they are reached through the typed lists of
// ConsumptionOperations. A new tagged record needs a line here as well as its mappings.
void RegisterEconomyObjects() {
    using Server::ServerObjectFactory;
    ServerObjectFactory::RegisterType<Bank>(Bank::TYPE_TAG);
    ServerObjectFactory::RegisterType<Inventory>(Inventory::TYPE_TAG);
    ServerObjectFactory::RegisterType<Currency>(Currency::TYPE_TAG);
    ServerObjectFactory::RegisterType<PurchaseRule>(PurchaseRule::TYPE_TAG);
    ServerObjectFactory::RegisterType<InventoryItem>(InventoryItem::TYPE_TAG);
    ServerObjectFactory::RegisterType<InventoryGroup>(InventoryGroup::TYPE_TAG);
    ServerObjectFactory::RegisterType<InventoryCategory>(InventoryCategory::TYPE_TAG);
    ServerObjectFactory::RegisterType<ItemRarity>(ItemRarity::TYPE_TAG);
    // The three product records are declared in ProductObjects but registered here with the rest
    // of the economy.
    ServerObjectFactory::RegisterType<Product>(Product::TYPE_TAG);
    ServerObjectFactory::RegisterType<ProductCategory>(ProductCategory::TYPE_TAG);
    ServerObjectFactory::RegisterType<ProductSpecialOffer>(ProductSpecialOffer::TYPE_TAG);
    ServerObjectFactory::RegisterType<ConsumptionOperations>(ConsumptionOperations::TYPE_TAG);
    ServerObjectFactory::RegisterType<MutationHistoryData>(MutationHistoryData::TYPE_TAG);
}

} // namespace ZVServer::Requests
