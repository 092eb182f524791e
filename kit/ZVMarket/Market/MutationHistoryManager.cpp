/*
 * Keeps a persistent log of currency and item changes and sends it to the backend until each entry
 * is confirmed. A change becomes an in-memory entry and a stored one, is summed into the pending
 * amounts and may make a sync due; a confirmation then moves entries up to an index out of the log
 * and into the confirmed balances. A balance is thus the confirmed amount plus the pending sum.
 * Indices only grow, and the stored pair of next index and last confirmed index decides which
 * entries are loaded at start. Initialise must run first, as it loads this state and starts the
 * retries.
 */
#include "kit/ZVMarket/Market/MutationHistoryManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Network/NetworkSettings.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"
#include "kit/ZVGameSettings/GameSettings/CoreSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVMarket/Events/MarketEvents.hpp"
#include "kit/ZVServer/Requests/EconomyRequests.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>

namespace ZVMarket::Market {
namespace {

constexpr std::string_view LOG_CATEGORY = "MutationHistoryManager";

using ZVCore::Hashtable;
using ZVCore::Value;
using ZVCore::ValueKind;
using ZVServer::Requests::AnswerPtr;

eng::KeyValueStore& Store() {
    return eng::Preferences::Store();
}

// Each entry has its own store key, the prefix followed by its index, so saving or deleting one
// does not rewrite the others.
std::string EntryKey(std::int32_t index) {
    return std::string(MutationHistoryManager::TRANSACTION) + std::to_string(index);
}

// Sums are built in 64 bits and limited here. For example, 2147483647 + 10 becomes 2147483647
// instead of wrapping to a negative balance.
std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A count the backend sent: a whole number (or its decimal text) from 0 to 2^31 - 1.
std::optional<std::int32_t> BackendCount(const Value& value) {
    std::int64_t number = 0;
    switch (value.Kind()) {
    case ValueKind::Int:
    case ValueKind::Long:
        number = value.ToLong();
        break;
    case ValueKind::String: {
        const std::string& text = *value.AsString();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text has to be a number: "12" gives 12, while "12a" and "1.5" stop before the
        // end and are refused.
        if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        break;
    }
    // Other kinds are refused rather than converted, so a wrongly typed value cannot turn into a
    // plausible count.
    default:
        return std::nullopt;
    }
    if (number < 0 || number > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(number);
}

// The record's "balances" as the backend sent them; none (logged) when an entry is not a count.
std::optional<std::map<std::string, std::int32_t, std::less<>>>
BackendBalances(const ZVServer::Requests::ServerObjectBase& record, std::string_view what) {
    std::map<std::string, std::int32_t, std::less<>> balances;
    const auto& raw = record.GetResponseData();
    const Hashtable* table = raw ? raw->GetHashtable("balances") : nullptr;
    // A record without balances yields an empty map, not a refusal. For an inventory this matters,
    // because the map replaces the confirmed counts as a whole.
    if (!table) return balances;
    for (const auto& [code, value] : *table) {
        const std::optional<std::int32_t> count = BackendCount(value);
        if (!count) {
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                     "refused the " + std::string(what) + " record: the balance of " + code +
                         " is not a count from 0 up");
            // One bad entry refuses the whole record, so a caller never receives part of the
            // balances.
            return std::nullopt;
        }
        balances[code] = *count;
    }
    return balances;
}

Hashtable ToTable(const std::map<std::string, std::int32_t, std::less<>>& sums) {
    Hashtable table;
    for (const auto& [code, amount] : sums)
        table.Set(code, amount);
    return table;
}

// A missing key gives empty sums silently, which is the normal first start; text that is not a
// JSON object gives empty sums too, but is logged.
std::map<std::string, std::int32_t, std::less<>> LoadSums(std::string_view key) {
    std::map<std::string, std::int32_t, std::less<>> sums;
    if (!Store().Has(key)) return sums;
    const Value decoded = ZVCore::JsonSerializer::JsonDecode(Store().GetString(key));
    const Hashtable* table = decoded.AsHashtable();
    if (!table) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "the stored " + std::string(key) + " is unreadable");
        return sums;
    }
    for (const auto& [code, value] : *table)
        sums[code] = value.ToInt();
    return sums;
}

// Looks for the object as the answer's first hit, then among its helper objects, so callers need
// not know which way a given request delivers it. A null answer gives null.
template <class T> std::shared_ptr<T> FirstOf(const AnswerPtr& answer) {
    if (!answer) return nullptr;
    if (auto hit = answer->GetHitFromIndex<T>(0)) return hit;
    return answer->GetHelperObject<T>();
}

} // namespace

MutationHistoryManager::MutationHistoryManager() = default;

// The retry system captures this, so it must be removed before the object goes. It is removed only
// while the engine it was added to is still the current one; otherwise the stored pointer may no
// longer be valid.
MutationHistoryManager::~MutationHistoryManager() {
    if (m_retrySystem && m_engine && eng::Engine::Current() == m_engine)
        m_engine->RemoveSystem(*m_retrySystem);
}

// Looks at airplane mode only. True does not promise a connection; a send that fails anyway ends
// in ScheduleRetry.
bool MutationHistoryManager::Reachable() {
    return !ZVCore::NetworkSettings().IsAirplaneMode();
}

void MutationHistoryManager::Initialise() {
    ZVCore::Umbrella::GameSettingsAccess* settingsAccess = ZVCore::Umbrella::GameSettings();
    const auto settings = settingsAccess ? settingsAccess->GetGameSettings() : nullptr;
    if (settings && settings->mutationHistorySettings) {
        // The settings can raise these two limits but not lower them below the built-in defaults.
        m_timeOutMax = std::max(settings->mutationHistorySettings->defaultTimeOut, DEFAULT_TIMEOUT);
        m_mutationCountMax = std::max(settings->mutationHistorySettings->defaultPositiveMutationsCount,
                                      DEFAULT_POSITIVE_MUTATIONS_COUNT);
    }
    LoadMutationTreeFromDisk();
    m_engine = eng::Engine::Current();
    // The check on m_retrySystem keeps a second Initialise from adding a second retry system.
    if (m_engine && !m_retrySystem)
        m_retrySystem =
            m_engine->AddSystem(eng::Phase::Update, "MutationHistoryManager.Retry", [this] { RetryIfDue(); });
    // Forced, because entries left from an earlier run are not marked as due after loading.
    RequestSendToServer(true);
}

// Rebuilds the trees, the pending sums and the confirmed balances from the store, clearing memory
// first so that a repeated load does not count entries twice. The next index defaults to 1 and the
// confirmed one to 0, so a fresh store loads nothing.
void MutationHistoryManager::LoadMutationTreeFromDisk() {
    m_currentMutationIndex = Store().GetInt(MUTATION_INDEX, 1);
    m_lastMutationIndexSent = Store().GetInt(LAST_MUTATION_INDEX, 0);
    m_bankMutationTree.clear();
    m_inventoryMutationTree.clear();
    m_bankMutationValue.clear();
    m_inventoryMutationValue.clear();
    m_lastMutation.reset();
    m_lastMutationIsValid = false;
    // Only indices between the last confirmed and the next free one can be pending. With 4
    // confirmed and 7 next, entries 5 and 6 are looked up; gaps are skipped.
    for (std::int32_t index = m_lastMutationIndexSent + 1; index < m_currentMutationIndex; ++index) {
        if (!TransactionExistOnDisk(index)) continue;
        std::optional<Mutation> loaded = LoadTransactionFromDisk(index);
        if (!loaded) {
            // Kept in the store for a later look; its amount is not counted.
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "entry " + std::to_string(index) + " is unreadable");
            continue;
        }
        AddMutationToTree(std::make_shared<Mutation>(std::move(*loaded)));
    }
    // The sums are computed once the trees are complete. CalculateMutation writes to the sums and
    // leaves the trees alone, so looping over a tree here is not disturbed.
    for (const auto& [key, list] : m_bankMutationTree)
        CalculateMutation(key, ObjectType::BANK);
    for (const auto& [key, list] : m_inventoryMutationTree)
        CalculateMutation(key, ObjectType::INVENTORY);
    m_confirmedBank = LoadSums(CONFIRMED_BANK);
    m_confirmedInventory = LoadSums(CONFIRMED_INVENTORY);
    // The time is kept as decimal text because it is a 64-bit value; it is needed after a restart
    // to recognise inventory records older than the stored one.
    m_confirmedInventoryUpdatedOn = Value(Store().GetString(CONFIRMED_INVENTORY_TIME, "0")).ToLong(0);
}

std::string MutationHistoryManager::ToJson(const Mutation& mutation) {
    const Hashtable table{{"mutationIndex", mutation.mutationIndex},
                          {"amount", mutation.amount},
                          {"type", mutation.type},
                          {"description", mutation.description},
                          {"objectType", static_cast<std::int32_t>(mutation.objectType)},
                          {"objectKey", mutation.objectKey}};
    return ZVCore::JsonSerializer::JsonEncode(Value(table)).value_or(std::string());
}

std::optional<MutationHistoryManager::Mutation> MutationHistoryManager::FromJson(std::string_view json) {
    const Value decoded = ZVCore::JsonSerializer::JsonDecode(json);
    const Hashtable* table = decoded.AsHashtable();
    // Index and amount are required, since an entry without them could not be confirmed or
    // counted. The texts are read without such a check.
    if (!table || !table->Find("mutationIndex") || !table->Find("amount")) return std::nullopt;
    Mutation mutation;
    mutation.mutationIndex = table->GetInt("mutationIndex");
    mutation.amount = table->GetInt("amount");
    mutation.type = table->GetString("type");
    mutation.description = table->GetString("description");
    const std::int32_t objectType = table->GetInt("objectType");
    // Checked before the cast so that the enum holds only one of its two stored values; otherwise
    // an unknown number would end up in the inventory tree.
    if (objectType != 0 && objectType != 1) return std::nullopt;
    mutation.objectType = static_cast<ObjectType>(objectType);
    mutation.objectKey = table->GetString("objectKey");
    return mutation;
}

bool MutationHistoryManager::TransactionExistOnDisk(std::int32_t index) const {
    return Store().Has(EntryKey(index));
}

std::optional<MutationHistoryManager::Mutation>
MutationHistoryManager::LoadTransactionFromDisk(std::int32_t index) const {
    std::optional<Mutation> mutation = FromJson(Store().GetString(EntryKey(index)));
    // The index inside the entry must match its key. Otherwise a confirmation would clear it at
    // the wrong point and the deletion would go to another key.
    if (mutation && mutation->mutationIndex != index) return std::nullopt;
    return mutation;
}

void MutationHistoryManager::SaveTransactionToDisk(const Mutation& mutation) {
    Store().SetString(EntryKey(mutation.mutationIndex), ToJson(mutation));
}

void MutationHistoryManager::DeleteTransactionFromDisk(const Mutation& mutation) {
    Store().Delete(EntryKey(mutation.mutationIndex));
}

// Stored at once, so that a restart continues after the last index given out.
void MutationHistoryManager::BumpMutationIndex() {
    ++m_currentMutationIndex;
    Store().SetInt(MUTATION_INDEX, m_currentMutationIndex);
}

// Sets the entry that a following gain may be merged into; null leaves no such entry.
void MutationHistoryManager::SetLastMutation(std::shared_ptr<Mutation> mutation) {
    m_lastMutation = std::move(mutation);
    m_lastMutationIsValid = m_lastMutation != nullptr;
}

// Files the entry under its currency or item code. The tree shares the object with m_lastMutation,
// so a later merge changes the amount in both places. An entry without a type is not filed.
void MutationHistoryManager::AddMutationToTree(const std::shared_ptr<Mutation>& mutation) {
    if (!mutation || mutation->type.empty()) return;
    Tree& tree = mutation->objectType == ObjectType::BANK ? m_bankMutationTree : m_inventoryMutationTree;
    tree[mutation->objectKey].push_back(mutation);
}

// A change of zero is refused with false and leaves no entry.
bool MutationHistoryManager::DoBankTransaction(std::string_view currencyId, std::int32_t amount,
                                               std::string_view description) {
    if (amount == 0) return false;
    return AddMutation(ObjectType::BANK, TYPE_TRANSACTION, currencyId, amount, description);
}

bool MutationHistoryManager::DoInventoryTransaction(std::string_view inventoryCode, std::int32_t amount) {
    if (amount == 0) return false;
    return AddMutation(ObjectType::INVENTORY, TYPE_TRANSACTION, inventoryCode, amount, {});
}

bool MutationHistoryManager::AddMutation(ObjectType type, std::string_view mutationType,
                                         std::string_view objectKey, std::int32_t amount,
                                         std::string_view description) {
    AddMutationInternal(type, mutationType, objectKey, amount, description);
    if (Reachable()) RequestSendToServer(false);
    // The getters return the cached sum, so it must be renewed before the event, or listeners
    // would read the old balance. The send above does not depend on it, as it reads the trees.
    CalculateMutation(objectKey, type);
    if (type == ObjectType::BANK) Events::MarketEvents::SendEventCurrencyUpdate();
    return true;
}

// Records several changes with one send attempt and at most one currency event at the end, so
// listeners do not see a half-applied set. Zero changes are skipped.
void MutationHistoryManager::AddMutations(const std::vector<Change>& changes) {
    bool currency = false;
    for (const Change& change : changes) {
        if (change.amount == 0) continue;
        AddMutationInternal(change.type, TYPE_TRANSACTION, change.objectKey, change.amount,
                            change.description);
        CalculateMutation(change.objectKey, change.type);
        currency = currency || change.type == ObjectType::BANK;
    }
    if (Reachable()) RequestSendToServer(false);
    if (currency) Events::MarketEvents::SendEventCurrencyUpdate();
}

// Only gains of the same currency and type are merged, and only into the latest entry while it is
// still open. Item changes and spends get entries of their own.
bool MutationHistoryManager::IsRequiredNewTransaction(ObjectType type, std::string_view mutationType,
                                                      std::string_view objectKey, std::int32_t amount) const {
    if (type == ObjectType::INVENTORY || amount < 0 || !m_lastMutationIsValid || !m_lastMutation) return true;
    if (m_lastMutation->objectType != ObjectType::BANK || m_lastMutation->objectKey != objectKey) return true;
    if (m_lastMutation->type != mutationType) return true;
    // Merging must not leave the 32-bit range.
    const std::int64_t merged = static_cast<std::int64_t>(m_lastMutation->amount) + amount;
    // For example, 2147483600 + 100 is above 2147483647, so a new entry starts. The lower bound
    // needs no check because the added amount is not negative here.
    return merged > std::numeric_limits<std::int32_t>::max();
}

void MutationHistoryManager::AddMutationInternal(ObjectType type, std::string_view mutationType,
                                                 std::string_view objectKey, std::int32_t amount,
                                                 std::string_view description) {
    if (IsRequiredNewTransaction(type, mutationType, objectKey, amount)) {
        auto mutation = std::make_shared<Mutation>();
        mutation->type = std::string(mutationType);
        mutation->objectType = type;
        mutation->objectKey = std::string(objectKey);
        mutation->mutationIndex = m_currentMutationIndex;
        mutation->amount = amount;
        mutation->description =
            description.empty() && type == ObjectType::BANK ? std::string("none") : std::string(description);
        AddMutationToTree(mutation);
        SaveTransactionToDisk(*mutation);
        // The next index is stored before any later change can be made: an index is never given twice.
        BumpMutationIndex();
        SetLastMutation(mutation);
        // Counts new entries, not merged gains, so a run of gains merged into one entry uses up
        // one place.
        ++m_positiveMutationCount;
    } else {
        // Merging keeps the index and rewrites the same stored entry. For example, 50 with "none"
        // followed by 20 with "gift" becomes 70 with "none;gift".
        m_lastMutation->amount += amount;
        m_lastMutation->description +=
            ";" + (description.empty() ? std::string("none") : std::string(description));
        SaveTransactionToDisk(*m_lastMutation);
    }
    CheckIfNeedsSendToServer(amount);
}

bool MutationHistoryManager::TimeOut() const {
    return eng::Time::EpochMs() - m_timeStamp > m_timeOutMax;
}

// Decides when a sync becomes due: at once for a spend, for gains when enough entries have
// gathered or enough time has passed since the last send. With a limit of 10, the tenth new entry
// makes it due. It only sets the flag; RequestSendToServer does the sending.
void MutationHistoryManager::CheckIfNeedsSendToServer(std::int32_t amount) {
    if (amount >= 0 && m_positiveMutationCount < m_mutationCountMax && !TimeOut()) return;
    m_positiveMutationCount = 0;
    m_canSendToServer = true;
    // Closes the latest entry, so the next gain starts a new one instead of changing an entry
    // about to be sent.
    m_lastMutationIsValid = false;
}

std::vector<MutationHistoryManager::Mutation> MutationHistoryManager::ComposeAllServerMutationsList() const {
    std::vector<Mutation> all;
    for (const Tree* tree : {&m_bankMutationTree, &m_inventoryMutationTree})
        for (const auto& [key, list] : *tree)
            for (const auto& mutation : list)
                all.push_back(*mutation);
    // The trees are grouped by key, so sorting by index restores the order in which the changes
    // were made; a gain is then listed before the spend that followed it.
    std::sort(all.begin(), all.end(),
              [](const Mutation& a, const Mutation& b) { return a.mutationIndex < b.mutationIndex; });
    return all;
}

std::vector<MutationHistoryManager::Mutation> MutationHistoryManager::PendingMutations() const {
    return ComposeAllServerMutationsList();
}

// Sends every unconfirmed entry, including those sent before without a confirmation. Without force
// it does nothing unless a sync is due. The flag is cleared first, so it has to be set again on
// each path where the sync is still owed.
void MutationHistoryManager::RequestSendToServer(bool forceSend) {
    if (!forceSend && !m_canSendToServer) return;
    m_canSendToServer = false;
    // Nothing is unconfirmed when the next index directly follows the confirmed one: with 6
    // confirmed and 7 next, 7 >= 7 returns.
    if (m_lastMutationIndexSent + 1 >= m_currentMutationIndex) return;
    m_timeStamp = eng::Time::EpochMs();
    const std::vector<Mutation> pending = ComposeAllServerMutationsList();
    // Still possible after the index check, because unreadable entries use up an index without
    // being in a tree.
    if (pending.empty()) return;
    ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server();
    if (!server || !server->GetHasAuthPlayer()) {
        // The queue drops requests until the player exists: the sync stays due.
        m_canSendToServer = true;
        return;
    }
    // Anything merged into a sent entry later goes as a new entry: the sent one is no merge target.
    m_lastMutationIsValid = false;
    std::vector<ZVServer::Requests::PartialOnlineData::Entry> entries;
    entries.reserve(pending.size());
    for (const Mutation& mutation : pending) {
        entries.push_back({mutation.mutationIndex, mutation.amount, mutation.type, mutation.description,
                           mutation.objectType == ObjectType::INVENTORY, mutation.objectKey});
        // Remembers the highest index ever handed over; ApplyConfirmationChecked believes no
        // confirmation beyond it.
        m_highestIndexSent = std::max(m_highestIndexSent, mutation.mutationIndex);
    }
    ZVServer::Requests::PartialOnlineData::PartialOnlineDataOptions options(std::move(entries),
                                                                            {"bank", "base_inventory"});
    options.cacheTimeOut = 0;
    // A counter rather than a flag, because a spend can start another send while one is still out.
    // Only RetryIfDue waits for it to reach zero.
    ++m_inFlight;
    m_inFlightSince = eng::Time::RealtimeSinceStartup();
    // A late answer after destruction finds this token expired and does not touch the object.
    const std::weak_ptr<const bool> alive = m_alive;
    ZVServer::Requests::PartialOnlineData::SendPartialOnlineData(
        options,
        [this, alive](const Hashtable& error) {
            if (alive.lock()) SendPartialOnlineDataErrorCallback(error);
        },
        [this, alive](const AnswerPtr& answer) {
            if (alive.lock()) SendPartialOnlineDataSuccessCallback(answer);
        });
}

void MutationHistoryManager::SendPartialOnlineDataSuccessCallback(const AnswerPtr& answer) {
    // Held at zero because RetryIfDue may already have given this request up as lost before its
    // answer came.
    m_inFlight = std::max(m_inFlight - 1, 0);
    if (ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server()) server->WriteOutCache();
    const std::optional<bool> applied = ApplyConfirmationChecked(answer);
    // No confirmation, or one older than what is known, is neither success nor failure: the retry
    // pause and failure count stay as they are.
    if (!applied) return;
    if (!*applied) {
        // A confirmation that cannot be trusted counts as a failed sync: the entries go again later.
        ScheduleRetry();
        return;
    }
    m_failedSyncs = 0;
    // Changes made while the request was out may have made another sync due; this sends them
    // without waiting for the next frame.
    RequestSendToServer(false);
}

void MutationHistoryManager::SendPartialOnlineDataErrorCallback(const Hashtable& error) {
    m_inFlight = std::max(m_inFlight - 1, 0);
    eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
             "sync failed (code " + std::to_string(error.GetInt("code", -1)) + ")");
    ScheduleRetry();
}

void MutationHistoryManager::ScheduleRetry() {
    // The entries stay; the sync stays due and is tried again after a growing pause.
    m_canSendToServer = true;
    ++m_failedSyncs;
    // The pause doubles with each failure in a row: 2 seconds after the first, then 4, then 8, up
    // to the maximum. Only RetryIfDue respects it; a new change can send earlier.
    const double delay = std::min(std::pow(2.0, m_failedSyncs), MAX_RETRY_DELAY_SECONDS);
    m_nextRetryAt = eng::Time::RealtimeSinceStartup() + delay;
}

// Runs in each Update and sends when a sync is due, none is out, the network may be used and the
// pause is over.
void MutationHistoryManager::RetryIfDue() {
    // A request the queue dropped (requests frozen) never answers: after a while it counts as lost.
    if (m_inFlight > 0 && eng::Time::RealtimeSinceStartup() - m_inFlightSince > LOST_SYNC_SECONDS)
        m_inFlight = 0;
    if (!m_canSendToServer || m_inFlight > 0 || !Reachable()) return;
    if (eng::Time::RealtimeSinceStartup() < m_nextRetryAt) return;
    // Another answer may have confirmed everything in the meantime; dropping the flag ends the
    // checks until a new sync is due.
    if (m_lastMutationIndexSent + 1 >= m_currentMutationIndex) {
        m_canSendToServer = false;
        return;
    }
    RequestSendToServer(false);
}

// For answers of other requests that may carry a confirmation; an answer without one and a refused
// one both give false.
bool MutationHistoryManager::ApplyConfirmation(const AnswerPtr& answer) {
    return ApplyConfirmationChecked(answer).value_or(false);
}

// Returns none when there is nothing to apply, false when the confirmation is refused and true
// when it is applied. All checks come before the first change, so a refusal leaves the log and
// balances untouched.
std::optional<bool> MutationHistoryManager::ApplyConfirmationChecked(const AnswerPtr& answer) {
    const auto history = FirstOf<ZVServer::Requests::MutationHistoryData>(answer);
    if (!history) return std::nullopt;
    const auto& raw = history->GetResponseData();
    const Value* reportedValue = raw ? raw->Find("current_mutation_index") : nullptr;
    const std::optional<std::int32_t> reported = reportedValue ? BackendCount(*reportedValue) : std::nullopt;
    if (!reported) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "refused a confirmation without a valid mutation index");
        return false;
    }
    // An equal index goes on, since such an answer clears nothing new but may bring fresher
    // balance records.
    if (*reported < m_lastMutationIndexSent) {
        eng::Log(eng::LogLevel::Info, LOG_CATEGORY, "ignored an older confirmation");
        return std::nullopt;
    }
    // With 9 as the highest index sent, a reported 12 is cut to 9 and the answer's records are not
    // read; the balances then follow from the local entries alone.
    const std::int32_t sent = std::max(m_highestIndexSent, m_lastMutationIndexSent);
    bool trustRecords = true;
    std::int32_t until = *reported;
    if (until > sent) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                 "the backend confirmed index " + std::to_string(until) + " but only " +
                     std::to_string(sent) + " was sent: confirming " + std::to_string(sent) +
                     " and keeping the local balances");
        until = sent;
        trustRecords = false;
    }
    std::optional<std::map<std::string, std::int32_t, std::less<>>> bank;
    std::optional<std::map<std::string, std::int32_t, std::less<>>> inventory;
    std::int64_t inventoryUpdatedOn = m_confirmedInventoryUpdatedOn;
    if (trustRecords) {
        if (const auto record = FirstOf<ZVServer::Requests::Bank>(answer)) {
            bank = BackendBalances(*record, "bank");
            if (!bank) return false;
        }
        // An older inventory record is skipped without refusing the confirmation, so its entries
        // are still cleared.
        if (const auto record = FirstOf<ZVServer::Requests::Inventory>(answer);
            record && !IsOlderInventory(*record)) {
            inventory = BackendBalances(*record, "inventory");
            if (!inventory) return false;
            inventoryUpdatedOn = record->updatedOn;
        }
    }
    // Takes the balances before anything moves, to tell later whether listeners need an event. The
    // second loop adds currencies that have no entries; emplace leaves those already taken alone.
    Sums before;
    for (const auto& [key, list] : m_bankMutationTree)
        before[key] = GetCurrencyBalance(key);
    for (const auto& [key, amount] : m_confirmedBank)
        before.emplace(key, GetCurrencyBalance(key));

    Sums clearedBank;
    Sums clearedInventory;
    // Clearing lowers the pending sums, and the loops below add the same amounts to the confirmed
    // side. With 100 confirmed and +30 and -10 pending, confirming the first gives 130 and -10:
    // the balance stays 120.
    ClearQueue(until, clearedBank, clearedInventory);
    // Confirmed amounts stay in the balance: the backend's record when it sent one, else what this log
    // knows it confirmed.
    for (const auto& [code, amount] : clearedBank)
        m_confirmedBank[code] = Clamp32(static_cast<std::int64_t>(m_confirmedBank[code]) + amount);
    for (const auto& [code, amount] : clearedInventory)
        m_confirmedInventory[code] = Clamp32(static_cast<std::int64_t>(m_confirmedInventory[code]) + amount);
    // Runs after the cleared amounts were added, so the backend's figure replaces that sum instead
    // of being increased by it. Currencies the record does not name keep their local figure.
    if (bank)
        for (const auto& [code, amount] : *bank)
            m_confirmedBank[code] = amount;
    // Unlike the bank, the inventory is replaced as a whole, so an item missing from the record
    // loses its confirmed count.
    if (inventory) {
        m_confirmedInventory = Sums(inventory->begin(), inventory->end());
        m_confirmedInventoryUpdatedOn = inventoryUpdatedOn;
    }
    SaveConfirmed();

    bool changed = false;
    // Looking at confirmed currencies is enough: each cleared currency was given an entry there
    // above, and the others have unchanged pending sums.
    for (const auto& [code, amount] : m_confirmedBank) {
        const auto old = before.find(code);
        changed = changed || old == before.end() || old->second != GetCurrencyBalance(code);
    }
    if (changed) Events::MarketEvents::SendEventCurrencyUpdate();
    return true;
}

// A record with the same time is not older, so receiving the same one again applies it again with
// the same result.
bool MutationHistoryManager::IsOlderInventory(const ZVServer::Requests::Inventory& inventory) const {
    return inventory.updatedOn < m_confirmedInventoryUpdatedOn;
}

// Takes over the confirmed counts from a record that came without a confirmation. Pending entries
// stay in the log and go on being added on top.
void MutationHistoryManager::AdoptInventoryRecord(const ZVServer::Requests::Inventory& inventory,
                                                  const AnswerPtr& /*answer*/) {
    // A cached copy can be older than what this device already holds.
    if (IsOlderInventory(inventory)) return;
    const auto balances = BackendBalances(inventory, "inventory");
    if (!balances) return;
    m_confirmedInventory = Sums(balances->begin(), balances->end());
    m_confirmedInventoryUpdatedOn = inventory.updatedOn;
    SaveConfirmed();
}

void MutationHistoryManager::SaveConfirmed() {
    Store().SetString(CONFIRMED_BANK,
                      ZVCore::JsonSerializer::JsonEncode(Value(ToTable(m_confirmedBank))).value_or("{}"));
    Store().SetString(
        CONFIRMED_INVENTORY,
        ZVCore::JsonSerializer::JsonEncode(Value(ToTable(m_confirmedInventory))).value_or("{}"));
    Store().SetString(CONFIRMED_INVENTORY_TIME, std::to_string(m_confirmedInventoryUpdatedOn));
}

// Removes the entries up to the given index from memory and store and returns their sums per key,
// so the caller can move them to the confirmed side. Keys stay in the trees with empty lists.
void MutationHistoryManager::ClearQueue(std::int32_t untilMutationIndex, Sums& clearedBank,
                                        Sums& clearedInventory) {
    m_lastMutationIndexSent = untilMutationIndex;
    Store().SetInt(LAST_MUTATION_INDEX, untilMutationIndex);
    for (auto [tree, cleared, type] :
         {std::tuple{&m_bankMutationTree, &clearedBank, ObjectType::BANK},
          std::tuple{&m_inventoryMutationTree, &clearedInventory, ObjectType::INVENTORY}}) {
        for (auto& [key, list] : *tree) {
            // Walks backwards: erase returns the position after the removed entry, already
            // visited, and the next step moves to the one before it, so none is skipped.
            for (auto it = list.end(); it != list.begin();) {
                --it;
                if ((*it)->mutationIndex > untilMutationIndex) continue;
                (*cleared)[key] = Clamp32(static_cast<std::int64_t>((*cleared)[key]) + (*it)->amount);
                // A confirmed entry must not take further gains, as it is no longer in a tree and
                // a merged amount would not be counted or sent.
                if (*it == m_lastMutation) m_lastMutationIsValid = false;
                DeleteTransactionFromDisk(**it);
                it = list.erase(it);
            }
        }
        // Recomputes each key of the tree, because the getters return the cached sums and would
        // otherwise still include the removed entries.
        for (auto& [key, list] : *tree)
            CalculateMutation(key, type);
    }
}

// Sums the pending entries of one key and caches the result, also for a key without entries, whose
// sum is 0. It must be called after each change to a key's list or amounts.
std::int32_t MutationHistoryManager::CalculateMutation(std::string_view objectKey, ObjectType type) {
    const Tree& tree = type == ObjectType::BANK ? m_bankMutationTree : m_inventoryMutationTree;
    Sums& sums = type == ObjectType::BANK ? m_bankMutationValue : m_inventoryMutationValue;
    std::int64_t total = 0;
    if (const auto found = tree.find(objectKey); found != tree.end())
        for (const auto& mutation : found->second)
            total += mutation->amount;
    const std::int32_t sum = Clamp32(total);
    sums[std::string(objectKey)] = sum;
    return sum;
}

// Returns the cached sum and computes it only on the first request for a currency, which is why
// this getter is not const.
std::int32_t MutationHistoryManager::GetBankMutation(std::string_view currencyId) {
    if (const auto found = m_bankMutationValue.find(currencyId); found != m_bankMutationValue.end())
        return found->second;
    return CalculateMutation(currencyId, ObjectType::BANK);
}

std::int32_t MutationHistoryManager::GetInventoryMutation(std::string_view inventoryCode) {
    if (const auto found = m_inventoryMutationValue.find(inventoryCode);
        found != m_inventoryMutationValue.end())
        return found->second;
    return CalculateMutation(inventoryCode, ObjectType::INVENTORY);
}

// Adds up the entries directly instead of using the cache, so it can be const and does not depend
// on an earlier CalculateMutation.
std::int32_t MutationHistoryManager::GetInventoryItemBalance(std::string_view code) const {
    std::int64_t total = 0;
    if (const auto found = m_inventoryMutationTree.find(code); found != m_inventoryMutationTree.end())
        for (const auto& mutation : found->second)
            total += mutation->amount;
    return Clamp32(total);
}

std::int32_t MutationHistoryManager::GetCurrencyBalance(std::string_view currencyId) {
    const auto confirmed = m_confirmedBank.find(currencyId);
    const std::int64_t total = static_cast<std::int64_t>(GetBankMutation(currencyId)) +
                               (confirmed != m_confirmedBank.end() ? confirmed->second : 0);
    // Never below zero: with 50 confirmed and -80 pending it reports 0, while the entry itself
    // keeps its full amount.
    return std::max(Clamp32(total), 0);
}

// Returns none for a code that is neither confirmed nor pending, so callers can tell "unknown"
// from a confirmed count of 0. An empty list left by ClearQueue does not count as pending. Unlike
// a currency balance, the result is not raised to zero: 1 confirmed and -2 pending gives -1.
std::optional<std::int32_t> MutationHistoryManager::GetItemQuantity(std::string_view code) const {
    const auto confirmed = m_confirmedInventory.find(code);
    const bool pending =
        m_inventoryMutationTree.contains(code) && !m_inventoryMutationTree.find(code)->second.empty();
    if (confirmed == m_confirmedInventory.end() && !pending) return std::nullopt;
    const std::int64_t total = static_cast<std::int64_t>(GetInventoryItemBalance(code)) +
                               (confirmed != m_confirmedInventory.end() ? confirmed->second : 0);
    return Clamp32(total);
}

} // namespace ZVMarket::Market
