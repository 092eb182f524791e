/*
 * Sends lootbox purchases and openings to the backend and hands each outcome to the caller's
 * stored callback. That stored callback is also the pending mark: it is set before the request
 * goes out and cleared just before it runs, which is what limits each kind to one at a time. Both
 * successes pass through TakeAnswer first, so the transaction log and the inventory are up to date
 * when the caller hears of them. Purchases and openings have separate callbacks and do not block
 * each other.
 */
#include "kit/ZVMarket/Market/LootboxManager.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVMarket/Events/MarketEvents.hpp"
#include "kit/ZVMarket/Market/InventoryItemManager.hpp"
#include "kit/ZVMarket/Market/InventoryTransaction.hpp"
#include "kit/ZVMarket/Market/MutationHistoryManager.hpp"
#include "kit/ZVServer/Requests/EconomyRequests.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include <utility>

namespace ZVMarket::Market {
namespace {

constexpr std::string_view LOG_CATEGORY = "LootboxManager";

// Checked before sending because a request made without an authenticated player would get no
// answer, and the stored callback would then block further calls of its kind.
bool CanSend() {
    ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server();
    return server && server->GetHasAuthPlayer();
}

} // namespace

void LootboxManager::Initialise(InventoryItemManager* inventoryManager,
                                MutationHistoryManager* mutationHistoryManager) {
    m_inventoryManager = inventoryManager;
    m_mutationHistoryManager = mutationHistoryManager;
}

// The event goes last so that listeners reading counts see both the confirmed log entries and the
// new inventory. It is raised even when the answer held neither.
void LootboxManager::TakeAnswer(const AnswerPtr& answer) {
    // The result is ignored: an answer without a confirmation, or with a refused one, still counts
    // as a successful purchase or opening.
    if (m_mutationHistoryManager) (void)m_mutationHistoryManager->ApplyConfirmation(answer);
    if (m_inventoryManager) m_inventoryManager->StoreInventoryAnswer(answer);
    Events::MarketEvents::SendInventoryFetchedEvent();
}

void LootboxManager::Purchase(std::string_view productCode, PurchaseCallback callback) {
    if (m_purchaseCompletedCallback) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "a lootbox purchase is already pending; dropped");
        return;
    }
    // The request outlives this call, so the lambdas need their own copy; the string_view may
    // point to text that is gone by then.
    const std::string code(productCode);
    // An empty callback is replaced by one that does nothing, because an empty member would read
    // as "nothing pending" and let a second purchase start.
    m_purchaseCompletedCallback = callback ? std::move(callback) : [](const std::string&, bool) {};
    if (!CanSend()) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "no backend player yet: the lootbox purchase fails");
        CallPurchaseCompletedCallback(code, false);
        return;
    }
    // The callbacks capture this, so they test this token first. Once the manager is destroyed the
    // lock fails and a late answer is dropped without touching the dead object.
    const std::weak_ptr<const bool> alive = m_alive;
    ZVServer::Requests::LootboxRequest::Purchase(
        ZVServer::Requests::LootboxPurchaseOptions(code), code,
        [this, alive, code](const ZVCore::Hashtable&) {
            if (alive.lock()) PurchaseErrorCallback(code);
        },
        [this, alive, code](const AnswerPtr& answer) {
            if (alive.lock()) PurchaseSuccessCallback(code, answer);
        },
        // A cached answer is no purchase: the caller waits for the backend's.
        nullptr);
}

void LootboxManager::PurchaseSuccessCallback(const std::string& code, const AnswerPtr& answer) {
    TakeAnswer(answer);
    CallPurchaseCompletedCallback(code, true);
}

void LootboxManager::PurchaseErrorCallback(const std::string& code) {
    CallPurchaseCompletedCallback(code, false);
}

void LootboxManager::Consume(const std::vector<std::string>& productCodes, bool isReward,
                             ConsumeCallback callback) {
    if (m_consumeCompletedCallback) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "a lootbox opening is already pending; dropped");
        return;
    }
    // As with purchases, a missing callback becomes a no-op so that the opening still counts as
    // pending.
    m_consumeCompletedCallback =
        callback ? std::move(callback)
                 : [](const std::vector<std::string>&, bool, const std::vector<InventoryTransaction>*) {};
    if (!CanSend()) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "no backend player yet: the lootbox opening fails");
        CallConsumeCompletedCallback(productCodes, false, nullptr);
        return;
    }
    const std::weak_ptr<const bool> alive = m_alive;
    ZVServer::Requests::LootboxRequest::Consume(
        ZVServer::Requests::LootboxConsumeOptions(productCodes, isReward),
        [this, alive, productCodes](const ZVCore::Hashtable&) {
            if (alive.lock()) ConsumeErrorCallback(productCodes);
        },
        [this, alive, productCodes](const AnswerPtr& answer) {
            if (alive.lock()) ConsumeSuccessCallback(productCodes, answer);
        },
        nullptr);
}

// Flattens the transactions of all operations into one list, in the answer's order, skipping null
// operations and null transactions. An answer without operations is still a success and yields an
// empty list.
void LootboxManager::ConsumeSuccessCallback(const std::vector<std::string>& codes, const AnswerPtr& answer) {
    TakeAnswer(answer);
    std::vector<InventoryTransaction> transactions;
    if (const auto operations =
            answer ? answer->GetHelperObject<ZVServer::Requests::ConsumptionOperations>() : nullptr;
        operations && operations->operations) {
        for (const auto& operation : *operations->operations) {
            if (!operation || !operation->transactions) continue;
            for (const auto& transaction : *operation->transactions)
                if (transaction)
                    transactions.push_back({transaction->itemCode.value_or(std::string()),
                                            transaction->originalQuantity, transaction->newQuantity});
        }
    }
    // The list lives on this stack frame, so the callback may read it only while it runs and must
    // copy what it wants to keep. On failure the pointer is null instead.
    CallConsumeCompletedCallback(codes, true, &transactions);
}

void LootboxManager::ConsumeErrorCallback(const std::vector<std::string>& codes) {
    CallConsumeCompletedCallback(codes, false, nullptr);
}

void LootboxManager::CallPurchaseCompletedCallback(const std::string& code, bool success) {
    // Moved out and cleared before the call, so the caller may start the next purchase from inside
    // its own callback. Clearing afterwards would drop that purchase as already pending and then
    // erase its callback.
    PurchaseCallback callback = std::move(m_purchaseCompletedCallback);
    m_purchaseCompletedCallback = nullptr;
    if (callback) callback(code, success);
}

void LootboxManager::CallConsumeCompletedCallback(const std::vector<std::string>& codes, bool success,
                                                  const std::vector<InventoryTransaction>* transactions) {
    ConsumeCallback callback = std::move(m_consumeCompletedCallback);
    m_consumeCompletedCallback = nullptr;
    if (callback) callback(codes, success, transactions);
}

} // namespace ZVMarket::Market
