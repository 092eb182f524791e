// Callback adapters of the economy: the bank, the inventory with its item catalogue, and the product
// catalogue. Failures reach the delegate without the error table. Needs the economy builders.
#pragma once

#include "kit/ZVServer/Requests/BaseServer.hpp"
#include "kit/ZVServer/Requests/EconomyObjects.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZVServer::Server {
class ResponseObjectHandler;
}

namespace ZVServer::Requests {

using AnswerPtr = std::shared_ptr<Server::ResponseObjectHandler>;

class BankServer : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetBankSuccess(const AnswerPtr& answer) = 0;
        virtual void GetBankCacheSuccess(const AnswerPtr& answer) = 0;
        virtual void GetBankFail() = 0;
        virtual void GetCurrenciesSuccess(const std::vector<std::shared_ptr<Currency>>& currencies) = 0;
        virtual void GetCurrenciesFail() = 0;
    };

    // The delegate must outlive this adapter (its owner holds both).
    explicit BankServer(IDelegate* del);
    void GetBank(std::int32_t cacheTime);
    void GetCurrencies();

private:
    IDelegate* m_delegate;
};

class InventoryServer : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void InventorySuccess(const AnswerPtr& answer) = 0;
        virtual void InventoryCacheSuccess(const AnswerPtr& answer) = 0;
        virtual void FailedInventory() = 0;
        // An entry of `items` is null where the answer's hit is missing or of another class.
        virtual void SetInventoryItems(const std::vector<std::shared_ptr<InventoryItem>>& items,
                                       const std::vector<std::shared_ptr<InventoryGroup>>& groups,
                                       const std::vector<std::shared_ptr<InventoryCategory>>& categories,
                                       const std::vector<std::shared_ptr<ItemRarity>>& rarities) = 0;
        virtual void FailedInventoryItems() = 0;
    };

    explicit InventoryServer(IDelegate* del);
    void GetInventory(std::int32_t cacheTime);
    void GetInventoryItems(std::int32_t cacheTime);

private:
    void DeliverItems(const AnswerPtr& answer);

    IDelegate* m_delegate;
};

class ProductServer : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetProductsCacheSuccess(const AnswerPtr& answer) = 0;
        virtual void GetProductsSuccess(const AnswerPtr& answer) = 0;
        virtual void GetProductsFail() = 0;
    };

    explicit ProductServer(IDelegate* del);
    void GetProducts(std::int32_t cacheTime);

private:
    IDelegate* m_delegate;
};

} // namespace ZVServer::Requests
