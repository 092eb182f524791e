/*
 * Turns economy calls into queued GET and POST requests. The reads go through one helper that
 * turns on disk caching and attaches the cache searches, while purchases, consumption and the
 * transaction-log upload build their POST directly. Callers' options are handed both to the
 * builder and to the queue, and the UpdateArgs overrides here add the arguments particular to a
 * lootbox or log upload. Callbacks are moved along into the queue call, whose string result is
 * returned to the caller.
 */
#include "kit/ZVServer/Requests/EconomyRequests.hpp"

#include "engine/net/UrlEscape.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVServer/Requests/EconomyObjects.hpp"
#include "kit/ZVServer/Requests/Endpoints.hpp"

#include <utility>

namespace ZVServer::Requests {
namespace {

using Server::CacheSearchCriteria;

// Gives an empty string while there is no server object. The callers set "player_id" regardless,
// so the key is then present with an empty value.
std::string PlayerId() {
    ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server();
    return server ? server->GetPlayerID() : std::string();
}

// A cached GET with its cache searches.
std::string QueueCachedGet(std::string_view endpoint, const BaseOptions& options, CacheSearchCriteria hit,
                           std::optional<std::vector<CacheSearchCriteria>> helpers, bool ignoreFrozen,
                           ErrorCallback error, FinishedCallback success, CacheCallback cache) {
    // The two empty arguments are the places where RequestPurchase passes a product code and an
    // action; a plain read has neither.
    auto request = RequestBuilder::Make(Endpoints::METHOD_GET, endpoint, {}, {}, options);
    request->cacheToDisk = true;
    // Bank and inventory reads pass true, as the direct purchase does with its own request; item,
    // product and currency reads pass false.
    request->ignoreFrozenRequestsFlag = ignoreFrozen;
    request->hitCacheSearch = std::move(hit);
    // Stays nullopt for reads that take no helper searches, which is a different value from an
    // empty list.
    request->helperCacheSearch = std::move(helpers);
    // Ownership of the request moves to the queue here, so every field has to be set before this
    // call.
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success),
                                 std::move(cache));
}

} // namespace

std::string Economy::GetBank(const BaseOptions& options, CacheSearchCriteria hitCacheSearch,
                             std::vector<CacheSearchCriteria> helperCacheSearch, ErrorCallback error,
                             FinishedCallback success, CacheCallback cache) {
    // The literal true sets the ignore-frozen flag; the cache searches come from the caller, so
    // this method does not fix which record types are looked up.
    return QueueCachedGet(Endpoints::BANK, options, std::move(hitCacheSearch), std::move(helperCacheSearch),
                          true, std::move(error), std::move(success), std::move(cache));
}

std::string Economy::GetInventory(const BaseOptions& options, CacheSearchCriteria hitCacheSearch,
                                  std::vector<CacheSearchCriteria> helperCacheSearch, ErrorCallback error,
                                  FinishedCallback success, CacheCallback cache) {
    return QueueCachedGet(Endpoints::INVENTORY, options, std::move(hitCacheSearch),
                          std::move(helperCacheSearch), true, std::move(error), std::move(success),
                          std::move(cache));
}

std::string Economy::GetInventoryItems(const BaseOptions& options, CacheSearchCriteria hitCacheSearch,
                                       std::vector<CacheSearchCriteria> helperCacheSearch,
                                       ErrorCallback error, FinishedCallback success, CacheCallback cache) {
    // Unlike the bank and inventory reads, this one passes false and leaves the ignore-frozen flag
    // off.
    return QueueCachedGet(Endpoints::INVENTORY_ITEMS, options, std::move(hitCacheSearch),
                          std::move(helperCacheSearch), false, std::move(error), std::move(success),
                          std::move(cache));
}

std::string Economy::GetProducts(const BaseOptions& options, CacheSearchCriteria hitCacheSearch,
                                 ErrorCallback error, FinishedCallback success, CacheCallback cache) {
    // No helper searches on this route. ProductRequests::GetProducts reads the same endpoint and
    // accepts them, for callers that also need related records such as categories and special
    // offers.
    return QueueCachedGet(Endpoints::PRODUCTS, options, std::move(hitCacheSearch), std::nullopt, false,
                          std::move(error), std::move(success), std::move(cache));
}

std::string Economy::GetCurrencies(const BaseOptions& options, CacheSearchCriteria hitCacheSearch,
                                   ErrorCallback error, FinishedCallback success, CacheCallback cache) {
    return QueueCachedGet(Endpoints::CURRENCIES, options, std::move(hitCacheSearch), std::nullopt, false,
                          std::move(error), std::move(success), std::move(cache));
}

std::string Economy::RequestPurchase(std::string_view productCode, const BaseOptions& options,
                                     ErrorCallback error, FinishedCallback success) {
    // Product code and action are passed as separate arguments and the builder receives the bare
    // products endpoint; LootboxRequest::Purchase composes the whole path itself.
    auto request = RequestBuilder::Make(Endpoints::METHOD_POST, Endpoints::PRODUCTS, productCode,
                                        Endpoints::PRODUCTS_ACTION_PURCHASE, options);
    request->ignoreFrozenRequestsFlag = true;
    // A purchase has no cache callback, so its outcome can only come through the error or success
    // callback.
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success), nullptr);
}

std::string ProductRequests::GetProducts(const BaseOptions& options, CacheSearchCriteria hitCacheSearch,
                                         std::vector<CacheSearchCriteria> helperCacheSearch,
                                         ErrorCallback error, FinishedCallback success, CacheCallback cache) {
    return QueueCachedGet(Endpoints::PRODUCTS, options, std::move(hitCacheSearch),
                          std::move(helperCacheSearch), false, std::move(error), std::move(success),
                          std::move(cache));
}

void LootboxPurchaseOptions::UpdateArgs(ZVCore::Hashtable& args) const {
    // The shared arguments go in first, as the base class asks of its overrides.
    BaseOptions::UpdateArgs(args);
    // The id is looked up when the arguments are built, not when the options are constructed, so a
    // player id that changes in between is picked up.
    args.Set("player_id", PlayerId());
}

void LootboxConsumeOptions::UpdateArgs(ZVCore::Hashtable& args) const {
    BaseOptions::UpdateArgs(args);
    args.Set("player_id", PlayerId());
    args.Set("is_reward_type", m_isReward);
    ZVCore::ArrayList operations;
    // Each code becomes its own operation with count 1, and repeats are not merged: {"a", "a"}
    // gives two operations that consume one "a" each. With no codes, "operations" is still set, as
    // an empty list.
    for (const std::string& code : m_productCodes)
        operations.Add(Operation(code, 1).GenerateHashTable(false));
    args.Set("operations", std::move(operations));
}

std::string LootboxRequest::Purchase(const LootboxPurchaseOptions& options, std::string_view productCode,
                                     ErrorCallback error, FinishedCallback success, CacheCallback cache) {
    // A code is one path segment: it never reaches another route.
    const std::string endpoint = std::string(Endpoints::PRODUCTS) + "/" +
                                 eng::net::EscapeUrlPath(productCode) + "/" +
                                 std::string(Endpoints::PRODUCTS_ACTION_PURCHASE);
    // Code and action are already part of the endpoint, so both places stay empty; filling them as
    // well would name them twice.
    auto request = RequestBuilder::Make(Endpoints::METHOD_POST, endpoint, {}, {}, options);
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success),
                                 std::move(cache));
}

std::string LootboxRequest::Consume(const LootboxConsumeOptions& options, ErrorCallback error,
                                    FinishedCallback success, CacheCallback cache) {
    auto request =
        RequestBuilder::Make(Endpoints::METHOD_POST, Endpoints::INVENTORY_CONSUME, {}, {}, options);
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success),
                                 std::move(cache));
}

// Turns each log entry into a nested table, keeping the order of the entries. A currency entry
// with index 7, amount 50 and key "gold" becomes {"mutation_index": 7, "object_type": "bank",
// "parameters": {"amount": 50, "currency_code": "gold", ...}}, with its type and description also
// among the parameters.
void PartialOnlineData::PartialOnlineDataOptions::UpdateArgs(ZVCore::Hashtable& args) const {
    BaseOptions::UpdateArgs(args);
    ZVCore::ArrayList queue;
    queue.Reserve(m_data.size());
    for (const Entry& entry : m_data) {
        // The inventory flag chooses the name of the key that holds objectKey, and below it
        // chooses the object type. Both choices must stay in step, or an item code would be sent
        // against the bank.
        ZVCore::Hashtable parameters{{"type", entry.type},
                                     {"amount", entry.amount},
                                     {"description", entry.description},
                                     {entry.inventory ? "item_code" : "currency_code", entry.objectKey}};
        // These two literals equal Inventory::TYPE_TAG and Bank::TYPE_TAG but are not linked to
        // them, so a changed tag has to be changed here too.
        queue.Add(ZVCore::Hashtable{{"mutation_index", entry.mutationIndex},
                                    {"object_type", entry.inventory ? "base_inventory" : "bank"},
                                    {"parameters", std::move(parameters)}});
    }
    // The queue is set even when there are no entries, whereas the list of returned types is left
    // out when empty.
    args.Set("queue", std::move(queue));
    if (!m_returnedTypes.empty()) {
        ZVCore::ArrayList types;
        for (const std::string& type : m_returnedTypes)
            types.Add(type);
        args.Set("returned_object_types", std::move(types));
    }
}

std::string PartialOnlineData::SendPartialOnlineData(const PartialOnlineDataOptions& options,
                                                     ErrorCallback error, FinishedCallback success) {
    auto request =
        RequestBuilder::Make(Endpoints::METHOD_POST, Endpoints::PARTIAL_ONLINE_DATA, {}, {}, options);
    // The upload has no cache callback, so no caller can receive a cached answer for it.
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success), nullptr);
}

} // namespace ZVServer::Requests
