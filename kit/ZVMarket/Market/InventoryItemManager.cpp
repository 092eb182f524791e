/*
 * Keeps the item catalogue and the latest inventory answer, and answers questions about what the
 * player owns. Initialise requests both from the server, and a new player triggers the same
 * requests again. SetInventoryItems replaces the catalogue tables that the lookups read, while a
 * successful inventory answer goes through StoreInventoryAnswer into the mutation history.
 * Ownership and quantities come from that history, not from the stored answer, so without a
 * history nothing counts as owned.
 */
#include "kit/ZVMarket/Market/InventoryItemManager.hpp"

#include "kit/ZVMarket/Events/MarketEvents.hpp"
#include "kit/ZVMarket/Market/MutationHistoryManager.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

namespace ZVMarket::Market {

InventoryItemManager::~InventoryItemManager() {
    // Initialise may never have run, so only an existing subscription is removed. It must go
    // before the object does, because the event holds this object's address.
    if (m_listening)
        ZVServer::Events::ServerEvents::NewPlayer.Unsubscribe(this, &InventoryItemManager::HandleNewPlayer);
}

void InventoryItemManager::Initialise(MutationHistoryManager* mutationHistoryManager) {
    // Set before the requests go out, so that an answer finds the history it has to update.
    m_mutationHistoryManager = mutationHistoryManager;
    m_inventoryServer = std::make_unique<ZVServer::Requests::InventoryServer>(this);
    RequestAll();
    // The flag keeps a repeated Initialise from subscribing twice, which would double the requests
    // for each new player.
    if (!m_listening) {
        ZVServer::Events::ServerEvents::NewPlayer.Subscribe(this, &InventoryItemManager::HandleNewPlayer);
        m_listening = true;
    }
}

void InventoryItemManager::RequestAll() {
    m_inventoryServer->GetInventoryItems(0);
    m_inventoryServer->GetInventory(0);
}

void InventoryItemManager::HandleNewPlayer(const std::shared_ptr<ZVServer::Requests::Player>& /*player*/) {
    if (m_inventoryServer) RequestAll();
}

void InventoryItemManager::StoreInventoryAnswer(const AnswerPtr& answer) {
    if (!answer) return;
    // Must come before the next step, because GetInventoryObjectFromCache reads this member. A
    // null answer has already returned, so the previous one stays.
    m_responseObjectHandler = answer;
    if (const auto inventory = GetInventoryObjectFromCache(); inventory && m_mutationHistoryManager)
        m_mutationHistoryManager->AdoptInventoryRecord(*inventory, answer);
}

void InventoryItemManager::InventorySuccess(const AnswerPtr& answer) {
    StoreInventoryAnswer(answer);
    // Raised for a null answer too; listeners should not take the event as proof that the
    // inventory changed.
    Events::MarketEvents::SendInventoryFetchedEvent();
}

// Raises no InventoryFetched event, so listeners are not prompted to read again.
void InventoryItemManager::InventoryCacheSuccess(const AnswerPtr& answer) {
    // A cached copy may be older than what this device already confirmed: it is kept as the answer, but
    // its counts do not replace the confirmed ones.
    if (answer) m_responseObjectHandler = answer;
}

std::shared_ptr<ZVServer::Requests::Inventory> InventoryItemManager::GetInventoryObjectFromCache() const {
    if (!m_responseObjectHandler) return nullptr;
    // The first hit of the answer has priority; the helper object is the second choice, and the
    // result is null when neither holds an inventory.
    if (auto hit = m_responseObjectHandler->GetHitFromIndex<ZVServer::Requests::Inventory>(0)) return hit;
    return m_responseObjectHandler->GetHelperObject<ZVServer::Requests::Inventory>();
}

void InventoryItemManager::SetInventoryItems(
    const std::vector<std::shared_ptr<InventoryItem>>& items,
    const std::vector<std::shared_ptr<InventoryGroup>>& groups,
    const std::vector<std::shared_ptr<InventoryCategory>>& categories,
    const std::vector<std::shared_ptr<ItemRarity>>& rarities) {
    std::vector<std::shared_ptr<InventoryItem>> list;
    m_inventoryItemsByCode.clear();
    for (const auto& item : items) {
        // Dropping null items here is what lets the lookups below dereference the list's entries
        // without a check.
        if (!item) continue;
        list.push_back(item);
        // An item without a code is filed under the empty string. When two items share a code the
        // later one wins in this map, while the list keeps both.
        m_inventoryItemsByCode[item->code.value_or(std::string())] = item;
    }
    m_inventoryItems = std::move(list);
    m_inventoryGroups.clear();
    for (const auto& group : groups)
        if (group) m_inventoryGroups[group->objectID] = group;
    m_inventoryCategories.clear();
    for (const auto& category : categories)
        if (category) m_inventoryCategories[category->code.value_or(std::string())] = category;
    // Copied with any null entries, which is why the rarity lookups test each entry.
    m_itemRarities = rarities;
    // Raised last, so a handler that reads the catalogue at once sees all the tables replaced.
    Events::MarketEvents::SendInventoryItemsFetchedEvent();
}

const std::vector<std::shared_ptr<InventoryItemManager::InventoryItem>>*
InventoryItemManager::GetInventoryItems() const {
    // Null means no catalogue has been set yet; an empty catalogue gives a pointer to an empty
    // list. The pointer refers to the member itself, so its contents change with the next
    // SetInventoryItems.
    return m_inventoryItems ? &*m_inventoryItems : nullptr;
}

std::int32_t InventoryItemManager::QuantityOf(std::string_view code) const {
    return m_mutationHistoryManager ? m_mutationHistoryManager->GetItemQuantity(code).value_or(0) : 0;
}

namespace {

bool Owned(const MutationHistoryManager* log, std::string_view code) {
    if (!log) return false;
    // Either source is enough: with no recorded quantity but a balance of 1, the item counts as
    // owned.
    return log->GetItemQuantity(code).value_or(0) != 0 || log->GetInventoryItemBalance(code) != 0;
}

} // namespace

bool InventoryItemManager::HasPurchasedProduct(const std::shared_ptr<Product>& product) const {
    // A product without side effects is reported as not purchased; otherwise the loop below would
    // find nothing missing and answer true.
    if (!product || !product->sideEffects || product->sideEffects->empty()) return false;
    // Every non-null effect must be owned: if a product gives two items and the player has one,
    // the answer is false.
    for (const auto& effect : *product->sideEffects)
        if (effect && !Owned(m_mutationHistoryManager, effect->relatedCode.value_or(std::string())))
            return false;
    return true;
}

bool InventoryItemManager::GetPlayerOwnsInventoryItem(const std::shared_ptr<InventoryItem>& item) const {
    return item && Owned(m_mutationHistoryManager, item->code.value_or(std::string()));
}

std::int32_t InventoryItemManager::GetPlayerInventoryQuantityOfInventoryItem(
    const std::shared_ptr<InventoryItem>& item) const {
    // Uses the quantity alone, so it can be 0 for an item that GetPlayerOwnsInventoryItem reports
    // as owned through its balance.
    return item ? QuantityOf(item->code.value_or(std::string())) : 0;
}

std::shared_ptr<InventoryItemManager::InventoryItem>
InventoryItemManager::GetInventoryItem(std::string_view code) const {
    const auto found = m_inventoryItemsByCode.find(code);
    return found != m_inventoryItemsByCode.end() ? found->second : nullptr;
}

std::shared_ptr<InventoryItemManager::InventoryItem>
InventoryItemManager::GetInventoryItemWithClientID(std::string_view clientID) const {
    if (!m_inventoryItems) return nullptr;
    for (const auto& item : *m_inventoryItems)
        if (item->clientID && *item->clientID == clientID) return item;
    return nullptr;
}

std::vector<std::shared_ptr<InventoryItemManager::InventoryItem>>
InventoryItemManager::GetInventoryItemsByCategory(std::string_view categoryCode) const {
    std::vector<std::shared_ptr<InventoryItem>> found;
    // Items refer to their category by object id, so the code is first resolved to a category. An
    // unknown code gives an empty list.
    const auto category = m_inventoryCategories.find(categoryCode);
    if (!m_inventoryItems || category == m_inventoryCategories.end()) return found;
    for (const auto& item : *m_inventoryItems)
        if (item->categoryID && *item->categoryID == category->second->objectID) found.push_back(item);
    return found;
}

std::vector<std::shared_ptr<InventoryItemManager::InventoryItem>>
InventoryItemManager::GetInventoryItemsByRarity(std::string_view rarity) const {
    std::vector<std::shared_ptr<InventoryItem>> found;
    if (!m_inventoryItems) return found;
    std::optional<std::string> rarityId;
    // The scan does not stop at a match, so the last rarity with this code decides the id compared
    // below.
    for (const auto& entry : m_itemRarities)
        if (entry && entry->code && *entry->code == rarity) rarityId = entry->objectID;
    if (!rarityId) return found;
    for (const auto& item : *m_inventoryItems)
        if (item->itemRarityID && *item->itemRarityID == *rarityId) found.push_back(item);
    return found;
}

std::string InventoryItemManager::GetCategoryCode(std::string_view categoryID) const {
    std::string code;
    // The map is keyed by code, so finding a category by object id takes a full scan. An unknown
    // id gives an empty string.
    for (const auto& [key, category] : m_inventoryCategories)
        if (category->objectID == categoryID) code = category->code.value_or(std::string());
    return code;
}

std::shared_ptr<InventoryItemManager::ItemRarity>
InventoryItemManager::GetInventoryItemRarietyWithID(std::string_view id) const {
    for (const auto& rarity : m_itemRarities)
        if (rarity && rarity->objectID == id) return rarity;
    return nullptr;
}

std::shared_ptr<InventoryItemManager::ItemRarity>
InventoryItemManager::GetInventoryItemRarietyWithClientID(std::string_view clientID) const {
    if (!m_inventoryItems) return nullptr;
    for (const auto& item : *m_inventoryItems) {
        // An item with the right client id but no known rarity does not end the search; a later
        // item with the same client id may still supply one.
        if (!item->clientID || *item->clientID != clientID || !item->itemRarityID) continue;
        if (auto rarity = GetInventoryItemRarietyWithID(*item->itemRarityID)) return rarity;
    }
    return nullptr;
}

std::shared_ptr<InventoryItemManager::InventoryGroup>
InventoryItemManager::GetInventoryItemGroupWithGroupID(std::string_view groupID) const {
    const auto found = m_inventoryGroups.find(groupID);
    return found != m_inventoryGroups.end() ? found->second : nullptr;
}

} // namespace ZVMarket::Market
