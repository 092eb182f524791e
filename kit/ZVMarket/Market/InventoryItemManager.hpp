// The item catalogue (items, groups, categories, rarities) and the player's inventory: counts are the
// latest inventory record plus the transaction log's pending item amounts. Needs the economy adapters
// and the transaction log.
#pragma once

#include "kit/ZVServer/Requests/EconomyServers.hpp"
#include "kit/ZVServer/Requests/ProductObjects.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVServer::Requests {
class Player;
}

namespace ZVMarket::Market {

// This header only holds a pointer to the log, so the declaration is enough and users of the
// header are spared its include.
class MutationHistoryManager;

// Implements the inventory server's delegate interface and also owns such a server. The catalogue
// arrives as four lists through SetInventoryItems, while the player's inventory is kept as a whole
// answer, so either can be present without the other and callers have to allow for both cases.
class InventoryItemManager final : public ZVServer::Requests::InventoryServer::IDelegate {
public:
    using AnswerPtr = ZVServer::Requests::AnswerPtr;
    using InventoryItem = ZVServer::Requests::InventoryItem;
    using InventoryGroup = ZVServer::Requests::InventoryGroup;
    using InventoryCategory = ZVServer::Requests::InventoryCategory;
    using ItemRarity = ZVServer::Requests::ItemRarity;
    using Product = ZVServer::Requests::Product;

    InventoryItemManager() = default;
    ~InventoryItemManager() override;
    InventoryItemManager(const InventoryItemManager&) = delete;
    InventoryItemManager& operator=(const InventoryItemManager&) = delete;

    // Asks for the catalogue and the inventory, and again for each new player.
    void Initialise(MutationHistoryManager* mutationHistoryManager);
    void HandleNewPlayer(const std::shared_ptr<ZVServer::Requests::Player>& player);

    void InventorySuccess(const AnswerPtr& answer) override;
    void InventoryCacheSuccess(const AnswerPtr& answer) override;
    // Does nothing, so an inventory answer stored earlier stays in use after a failed fetch.
    void FailedInventory() override {}
    void SetInventoryItems(const std::vector<std::shared_ptr<InventoryItem>>& items,
                           const std::vector<std::shared_ptr<InventoryGroup>>& groups,
                           const std::vector<std::shared_ptr<InventoryCategory>>& categories,
                           const std::vector<std::shared_ptr<ItemRarity>>& rarities) override;
    // Leaves the catalogue as it was; if none had arrived before the failure, the item list stays
    // absent rather than becoming empty.
    void FailedInventoryItems() override {}

    // An answer holding the player's inventory (inventory fetch, lootbox answers); raises no event.
    void StoreInventoryAnswer(const AnswerPtr& answer);
    // Tells only that an answer is stored. It does not look inside, so the inventory object taken
    // from that answer still needs its own null check.
    [[nodiscard]] bool HasInventory() const noexcept { return m_responseObjectHandler != nullptr; }
    [[nodiscard]] std::shared_ptr<ZVServer::Requests::Inventory> GetInventoryObjectFromCache() const;
    // Null before the catalogue arrives.
    [[nodiscard]] const std::vector<std::shared_ptr<InventoryItem>>* GetInventoryItems() const;

    [[nodiscard]] bool HasPurchasedProduct(const std::shared_ptr<Product>& product) const;
    [[nodiscard]] bool GetPlayerOwnsInventoryItem(const std::shared_ptr<InventoryItem>& item) const;
    [[nodiscard]] std::int32_t
    GetPlayerInventoryQuantityOfInventoryItem(const std::shared_ptr<InventoryItem>& item) const;
    // The quantity of a code: the inventory record plus what the log holds.
    [[nodiscard]] std::int32_t QuantityOf(std::string_view code) const;

    [[nodiscard]] std::shared_ptr<InventoryItem> GetInventoryItem(std::string_view code) const;
    [[nodiscard]] std::shared_ptr<InventoryItem>
    GetInventoryItemWithClientID(std::string_view clientID) const;
    [[nodiscard]] std::vector<std::shared_ptr<InventoryItem>>
    GetInventoryItemsByCategory(std::string_view categoryCode) const;
    [[nodiscard]] std::vector<std::shared_ptr<InventoryItem>>
    GetInventoryItemsByRarity(std::string_view rarity) const;
    [[nodiscard]] std::string GetCategoryCode(std::string_view categoryID) const;
    [[nodiscard]] std::shared_ptr<ItemRarity>
    GetInventoryItemRarietyWithClientID(std::string_view clientID) const;
    [[nodiscard]] std::shared_ptr<ItemRarity> GetInventoryItemRarietyWithID(std::string_view id) const;
    [[nodiscard]] std::shared_ptr<InventoryGroup>
    GetInventoryItemGroupWithGroupID(std::string_view groupID) const;

private:
    void RequestAll();

    // Owned by the manager and empty until a server is created, so it must be tested before use.
    std::unique_ptr<ZVServer::Requests::InventoryServer> m_inventoryServer;
    // An empty optional means the catalogue has not arrived; a present but empty vector is a
    // catalogue without items. Testing for size alone would mix up the two.
    std::optional<std::vector<std::shared_ptr<InventoryItem>>> m_inventoryItems;
    // The transparent std::less<> lets the string_view parameters of the getters be looked up
    // without building a std::string first. The group and category maps do the same.
    std::map<std::string, std::shared_ptr<InventoryItem>, std::less<>> m_inventoryItemsByCode;
    std::map<std::string, std::shared_ptr<InventoryGroup>, std::less<>> m_inventoryGroups;
    std::map<std::string, std::shared_ptr<InventoryCategory>, std::less<>> m_inventoryCategories;
    std::vector<std::shared_ptr<ItemRarity>> m_itemRarities;
    // Holds the whole answer rather than copied counts. Null means no inventory has been received
    // yet.
    AnswerPtr m_responseObjectHandler;
    // Not owned. It is null until Initialise supplies it, and the log has to outlive any use made
    // of it here.
    MutationHistoryManager* m_mutationHistoryManager = nullptr;
    bool m_listening = false;
};

} // namespace ZVMarket::Market
