// The economy's request builders and their options: bank, inventory, item catalogue, products,
// currencies, purchases, lootbox purchase and opening, and the transaction-log upload ("partial online
// data"). Needs the request builders.
#pragma once

#include "kit/ZVServer/Requests/BaseOptions.hpp"
#include "kit/ZVServer/Requests/RequestBuilder.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZVServer::Requests {

class Economy {
public:
    Economy() = delete;

    static std::string GetBank(const BaseOptions& options, Server::CacheSearchCriteria hitCacheSearch,
                               std::vector<Server::CacheSearchCriteria> helperCacheSearch,
                               ErrorCallback error, FinishedCallback success, CacheCallback cache);
    static std::string GetInventory(const BaseOptions& options, Server::CacheSearchCriteria hitCacheSearch,
                                    std::vector<Server::CacheSearchCriteria> helperCacheSearch,
                                    ErrorCallback error, FinishedCallback success, CacheCallback cache);
    static std::string GetInventoryItems(const BaseOptions& options,
                                         Server::CacheSearchCriteria hitCacheSearch,
                                         std::vector<Server::CacheSearchCriteria> helperCacheSearch,
                                         ErrorCallback error, FinishedCallback success, CacheCallback cache);
    static std::string GetProducts(const BaseOptions& options, Server::CacheSearchCriteria hitCacheSearch,
                                   ErrorCallback error, FinishedCallback success, CacheCallback cache);
    static std::string GetCurrencies(const BaseOptions& options, Server::CacheSearchCriteria hitCacheSearch,
                                     ErrorCallback error, FinishedCallback success, CacheCallback cache);
    static std::string RequestPurchase(std::string_view productCode, const BaseOptions& options,
                                       ErrorCallback error, FinishedCallback success);
};

class ProductRequests {
public:
    ProductRequests() = delete;

    class GetProductsOptions : public BaseOptions {};

    static std::string GetProducts(const BaseOptions& options, Server::CacheSearchCriteria hitCacheSearch,
                                   std::vector<Server::CacheSearchCriteria> helperCacheSearch,
                                   ErrorCallback error, FinishedCallback success, CacheCallback cache);
};

// "player_id": the player's backend id.
class LootboxPurchaseOptions : public BaseOptions {
public:
    // The code travels in the endpoint.
    explicit LootboxPurchaseOptions(std::string_view /*productCode*/) {}
    void UpdateArgs(ZVCore::Hashtable& args) const override;
};

// "player_id", "is_reward_type" and one {"item_code", "consume": 1} operation per code.
class LootboxConsumeOptions : public BaseOptions {
public:
    LootboxConsumeOptions(std::vector<std::string> productCodes, bool isReward)
        : m_productCodes(std::move(productCodes)), m_isReward(isReward) {}
    void UpdateArgs(ZVCore::Hashtable& args) const override;

private:
    std::vector<std::string> m_productCodes;
    bool m_isReward;
};

class LootboxRequest {
public:
    LootboxRequest() = delete;

    // POST "products/<code>/purchase", the code escaped as a path segment.
    static std::string Purchase(const LootboxPurchaseOptions& options, std::string_view productCode,
                                ErrorCallback error, FinishedCallback success, CacheCallback cache);
    static std::string Consume(const LootboxConsumeOptions& options, ErrorCallback error,
                               FinishedCallback success, CacheCallback cache);
};

class PartialOnlineData {
public:
    PartialOnlineData() = delete;

    // One transaction-log entry as it is uploaded.
    struct Entry {
        std::int32_t mutationIndex = 0;
        std::int32_t amount = 0;
        std::string type;
        std::string description;
        // An inventory item entry; otherwise a currency entry.
        bool inventory = false;
        std::string objectKey;
    };

    // "queue": one table per entry in order; "returned_object_types" when given.
    class PartialOnlineDataOptions : public BaseOptions {
    public:
        PartialOnlineDataOptions(std::vector<Entry> data, std::vector<std::string> returnedTypes)
            : m_data(std::move(data)), m_returnedTypes(std::move(returnedTypes)) {}
        void UpdateArgs(ZVCore::Hashtable& args) const override;

    private:
        std::vector<Entry> m_data;
        std::vector<std::string> m_returnedTypes;
    };

    static std::string SendPartialOnlineData(const PartialOnlineDataOptions& options, ErrorCallback error,
                                             FinishedCallback success);
};

} // namespace ZVServer::Requests
