// The transaction log: every currency and inventory change is one entry written to the key-value store at
// once, kept per currency or item code and sent to the backend in batches; the backend's answer confirms
// the entries it applied, which then leave the log. A balance is the confirmed balance (the backend's
// record, kept in the store beside the log) plus the amounts still pending, so a confirmation never moves
// money. Needs eng_storage, eng_core (a per-frame check for due syncs) and the facade's server, settings
// and core areas.
#pragma once

#include "engine/core/Engine.hpp"
#include "kit/ZVServer/Requests/EconomyServers.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVServer::Requests {
class Inventory;
}

namespace ZVMarket::Market {

class MutationHistoryManager {
public:
    static constexpr std::string_view MUTATION_INDEX = "transhist_transaction_id";
    static constexpr std::string_view LAST_MUTATION_INDEX = "last_transhist_transaction_id";
    static constexpr std::string_view TRANSACTION = "transhist_transaction_";
    // The balances the backend confirmed, as JSON tables code -> amount (kept with the log so a restart
    // after a confirmation reads the same balances).
    static constexpr std::string_view CONFIRMED_BANK = "transhist_confirmed_bank";
    static constexpr std::string_view CONFIRMED_INVENTORY = "transhist_confirmed_inventory";
    // The backend's update time (epoch ms) of the inventory record the confirmed counts come from.
    static constexpr std::string_view CONFIRMED_INVENTORY_TIME = "transhist_confirmed_inventory_time";
    static constexpr std::string_view TYPE_TRANSACTION = "transaction";
    static constexpr std::int32_t DEFAULT_TIMEOUT = 10000;
    static constexpr std::int32_t DEFAULT_POSITIVE_MUTATIONS_COUNT = 10;
    // After a failed sync the next try waits 2, 4, 8... seconds, at most this long.
    static constexpr double MAX_RETRY_DELAY_SECONDS = 64.0;
    // A sync without any answer for this long counts as lost.
    static constexpr double LOST_SYNC_SECONDS = 300.0;

    enum class ObjectType : std::int32_t { BANK = 0, INVENTORY = 1 };

    struct Mutation {
        std::int32_t mutationIndex = 0;
        std::int32_t amount = 0;
        std::string type;
        std::string description;
        ObjectType objectType = ObjectType::BANK;
        std::string objectKey;
    };

    MutationHistoryManager();
    ~MutationHistoryManager();
    MutationHistoryManager(const MutationHistoryManager&) = delete;
    MutationHistoryManager& operator=(const MutationHistoryManager&) = delete;

    // Reads the thresholds from the settings, loads the log and sends what is pending.
    void Initialise();
    void LoadMutationTreeFromDisk();
    void RequestSendToServer(bool forceSend);

    // A zero amount logs nothing and answers false.
    bool DoBankTransaction(std::string_view currencyId, std::int32_t amount, std::string_view description);
    bool DoInventoryTransaction(std::string_view inventoryCode, std::int32_t amount);
    bool AddMutation(ObjectType type, std::string_view mutationType, std::string_view objectKey,
                     std::int32_t amount, std::string_view description);
    // Several changes in one go: each is logged as by AddMutation, with one sync check at the end.
    struct Change {
        ObjectType type = ObjectType::BANK;
        std::string objectKey;
        std::int32_t amount = 0;
        std::string description;
    };
    void AddMutations(const std::vector<Change>& changes);

    // Pending sums.
    [[nodiscard]] std::int32_t GetBankMutation(std::string_view currencyId);
    [[nodiscard]] std::int32_t GetInventoryMutation(std::string_view inventoryCode);
    [[nodiscard]] std::int32_t GetInventoryItemBalance(std::string_view code) const;
    // Confirmed plus pending, never below 0.
    [[nodiscard]] std::int32_t GetCurrencyBalance(std::string_view currencyId);
    // The confirmed item count (the latest inventory record) plus the pending sum; none when neither the
    // record nor the log knows the code.
    [[nodiscard]] std::optional<std::int32_t> GetItemQuantity(std::string_view code) const;

    // The player's inventory record as the backend sent it (inventory fetch, lootbox answers): its counts
    // become the confirmed counts. Balances that are negative make the record refused (logged).
    void AdoptInventoryRecord(const ZVServer::Requests::Inventory& inventory,
                              const ZVServer::Requests::AnswerPtr& answer);
    // Applies the confirmation an answer carries (its transaction-log state with the bank and inventory
    // records); false when it carries none or a bad one (logged; nothing changes then).
    bool ApplyConfirmation(const ZVServer::Requests::AnswerPtr& answer);

    [[nodiscard]] std::int32_t LastMutationIndexSent() const noexcept { return m_lastMutationIndexSent; }
    [[nodiscard]] std::int32_t CurrentMutationIndex() const noexcept { return m_currentMutationIndex; }
    [[nodiscard]] std::vector<Mutation> PendingMutations() const;
    [[nodiscard]] bool IsSyncDue() const noexcept { return m_canSendToServer; }

    [[nodiscard]] static std::string ToJson(const Mutation& mutation);
    [[nodiscard]] static std::optional<Mutation> FromJson(std::string_view json);

private:
    using Tree = std::map<std::string, std::vector<std::shared_ptr<Mutation>>, std::less<>>;
    using Sums = std::map<std::string, std::int32_t, std::less<>>;

    void AddMutationInternal(ObjectType type, std::string_view mutationType, std::string_view objectKey,
                             std::int32_t amount, std::string_view description);
    [[nodiscard]] bool IsRequiredNewTransaction(ObjectType type, std::string_view mutationType,
                                                std::string_view objectKey, std::int32_t amount) const;
    void AddMutationToTree(const std::shared_ptr<Mutation>& mutation);
    void SaveTransactionToDisk(const Mutation& mutation);
    [[nodiscard]] std::optional<Mutation> LoadTransactionFromDisk(std::int32_t index) const;
    [[nodiscard]] bool TransactionExistOnDisk(std::int32_t index) const;
    void DeleteTransactionFromDisk(const Mutation& mutation);
    void BumpMutationIndex();
    void SetLastMutation(std::shared_ptr<Mutation> mutation);
    void CheckIfNeedsSendToServer(std::int32_t amount);
    [[nodiscard]] bool TimeOut() const;
    [[nodiscard]] std::vector<Mutation> ComposeAllServerMutationsList() const;
    std::int32_t CalculateMutation(std::string_view objectKey, ObjectType type);
    // Removes the entries up to the index and returns their sums per key.
    void ClearQueue(std::int32_t untilMutationIndex, Sums& clearedBank, Sums& clearedInventory);
    void SendPartialOnlineDataSuccessCallback(const ZVServer::Requests::AnswerPtr& answer);
    void SendPartialOnlineDataErrorCallback(const ZVCore::Hashtable& error);
    void RetryIfDue();
    void ScheduleRetry();
    // None: the answer carries no confirmation (or an older one); false: a bad one, refused.
    std::optional<bool> ApplyConfirmationChecked(const ZVServer::Requests::AnswerPtr& answer);
    void SaveConfirmed();
    [[nodiscard]] bool IsOlderInventory(const ZVServer::Requests::Inventory& inventory) const;
    [[nodiscard]] static bool Reachable();

    Tree m_bankMutationTree;
    Tree m_inventoryMutationTree;
    std::shared_ptr<Mutation> m_lastMutation;
    bool m_lastMutationIsValid = false;
    Sums m_bankMutationValue;
    Sums m_inventoryMutationValue;
    Sums m_confirmedBank;
    Sums m_confirmedInventory;
    std::int64_t m_confirmedInventoryUpdatedOn = 0;
    std::int32_t m_lastMutationIndexSent = 0;
    std::int32_t m_currentMutationIndex = 1;
    // The highest index any sync request of this run carried.
    std::int32_t m_highestIndexSent = 0;
    std::int64_t m_timeStamp = 0;
    bool m_canSendToServer = false;
    std::int32_t m_positiveMutationCount = 0;
    std::int32_t m_timeOutMax = DEFAULT_TIMEOUT;
    std::int32_t m_mutationCountMax = DEFAULT_POSITIVE_MUTATIONS_COUNT;
    int m_failedSyncs = 0;
    double m_nextRetryAt = 0.0;
    int m_inFlight = 0;
    double m_inFlightSince = 0.0;
    std::optional<eng::SystemId> m_retrySystem;
    eng::Engine* m_engine = nullptr;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace ZVMarket::Market
