// Lootbox purchase and opening through the backend, one of each kind at a time; each caller hears its
// outcome once. Needs the economy builders, the inventory item manager and the transaction log.
#pragma once

#include "kit/ZVCore/Umbrella/MarketAccess.hpp"
#include "kit/ZVServer/Requests/EconomyServers.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZVMarket::Market {

class InventoryItemManager;
class MutationHistoryManager;

class LootboxManager {
public:
    using AnswerPtr = ZVServer::Requests::AnswerPtr;
    using PurchaseCallback = ZVCore::Umbrella::MarketAccess::LootboxCallback;
    using ConsumeCallback = ZVCore::Umbrella::MarketAccess::ConsumeCallback;

    LootboxManager() = default;
    LootboxManager(const LootboxManager&) = delete;
    LootboxManager& operator=(const LootboxManager&) = delete;

    void Initialise(InventoryItemManager* inventoryManager, MutationHistoryManager* mutationHistoryManager);

    // While one of its kind is pending a call is dropped (logged) and its callback never runs. A request
    // the backend client cannot send (no player yet) fails at once.
    void Purchase(std::string_view productCode, PurchaseCallback callback);
    void Consume(const std::vector<std::string>& productCodes, bool isReward, ConsumeCallback callback);

    [[nodiscard]] bool IsPurchasePending() const noexcept {
        return static_cast<bool>(m_purchaseCompletedCallback);
    }
    [[nodiscard]] bool IsConsumePending() const noexcept {
        return static_cast<bool>(m_consumeCompletedCallback);
    }

private:
    void PurchaseSuccessCallback(const std::string& code, const AnswerPtr& answer);
    void PurchaseErrorCallback(const std::string& code);
    void ConsumeSuccessCallback(const std::vector<std::string>& codes, const AnswerPtr& answer);
    void ConsumeErrorCallback(const std::vector<std::string>& codes);
    void CallPurchaseCompletedCallback(const std::string& code, bool success);
    void CallConsumeCompletedCallback(const std::vector<std::string>& codes, bool success,
                                      const std::vector<InventoryTransaction>* transactions);
    // The answer's inventory and confirmation reach the inventory and the log.
    void TakeAnswer(const AnswerPtr& answer);

    InventoryItemManager* m_inventoryManager = nullptr;
    MutationHistoryManager* m_mutationHistoryManager = nullptr;
    PurchaseCallback m_purchaseCompletedCallback;
    ConsumeCallback m_consumeCompletedCallback;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace ZVMarket::Market
