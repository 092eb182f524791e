// The backend's economy records: the player's bank and inventory, currencies, the item catalogue with its
// groups, categories and rarities, the answer of a lootbox opening and the transaction-log state, plus
// the consume operation the client uploads and the inventory read helper. Needs the record model.
#pragma once

#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVServer::Requests {

class Bank : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "bank";
    // Currency code -> amount.
    std::map<std::string, std::int32_t> balances;
    void AddMappings() override;
};

class Inventory : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "base_inventory";
    // Item code -> quantity.
    std::map<std::string, std::int32_t> balances;
    std::optional<std::string> playerID;
    void AddMappings() override;
};

// A document class whose table holds only its own keys: its identity is never read.
class PurchaseRule : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "purchase_rule";
    std::optional<std::string> productCode;
    std::int32_t multiplier = 0;
    std::int32_t quantity = 0;
    void AddMappings() override;
};

class Currency : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "currency";
    std::optional<std::vector<std::shared_ptr<PurchaseRule>>> purchaseRules;
    std::optional<std::string> name;
    std::optional<std::string> plural;
    std::optional<std::string> code;
    std::int32_t giftedAtRegistration = 0;
    std::optional<std::string> imageUrl;
    void AddMappings() override;
};

class InventoryItem : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "inventory_item";
    std::optional<std::string> name;
    std::optional<std::string> description;
    bool consumable = false;
    std::optional<std::string> clientID;
    // Object id of an InventoryCategory.
    std::optional<std::string> categoryID;
    std::optional<std::string> groupId;
    std::optional<std::string> imageURL;
    std::optional<std::string> code;
    std::optional<std::vector<std::shared_ptr<PurchaseRule>>> purchaseRules;
    std::int32_t maxQuantity = 0;
    // Object id of an ItemRarity.
    std::optional<std::string> itemRarityID;
    void AddMappings() override;
};

class InventoryGroup : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "inventory_group";
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> code;
    std::optional<std::string> imageURL;
    void AddMappings() override;
};

class InventoryCategory : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "inventory_item_category";
    std::optional<std::string> name;
    std::optional<std::string> code;
    void AddMappings() override;
};

class ItemRarity : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "item_rarity";
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> code;
    float weight = 0.0f;
    std::int32_t payback = 0;
    void AddMappings() override;
};

// One item count change of a lootbox opening (not the market's record of the same name).
class InventoryTransaction : public ServerObjectDocument {
public:
    std::optional<std::string> itemCode;
    std::int32_t newQuantity = 0;
    std::int32_t originalQuantity = 0;
    void AddMappings() override;
};

class InventoryConsumptionOperation : public ServerObjectDocument {
public:
    std::optional<std::string> itemCode;
    std::int32_t consumeCount = 0;
    bool consumptionSuccessful = false;
    std::optional<std::vector<std::shared_ptr<InventoryTransaction>>> transactions;
    void AddMappings() override;
};

class ConsumptionOperations : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "consume_response_operation";
    std::optional<std::vector<std::shared_ptr<InventoryConsumptionOperation>>> operations;
    void AddMappings() override;
};

class MutationHistoryData : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "mutation_history_data";
    // The highest transaction-log index the backend has applied.
    std::int32_t currentMutationIndex = 0;
    void AddMappings() override;
};

// Built by the client for a consume upload.
class Operation : public ServerObjectBase {
public:
    Operation() = default;
    Operation(std::string itemCode, std::int32_t quantity)
        : m_itemCode(std::move(itemCode)), m_quantity(quantity) {}

    std::string m_itemCode;
    std::int32_t m_quantity = 0;
    void AddMappings() override;
};

class InventoryExtensions {
public:
    InventoryExtensions() = delete;
    // 0 without an inventory or a balance for the code.
    [[nodiscard]] static std::int32_t GetInventoryItemBalance(const Inventory* inventory,
                                                              std::string_view code);
};

// Registers the tags above with the record registry.
void RegisterEconomyObjects();

} // namespace ZVServer::Requests
