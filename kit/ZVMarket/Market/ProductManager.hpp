// The product catalogue and soft-currency purchases: the costs and the side effects of a product are
// checked first and then logged together, so a purchase either happens whole or not at all, and every
// caller hears its result once. Needs the product adapter, the inventory item manager and the log.
#pragma once

#include "kit/ZVServer/Requests/EconomyServers.hpp"
#include "kit/ZVServer/Requests/ProductObjects.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZVServer::Requests {
class Player;
}

namespace ZVMarket::Market {

class InventoryItemManager;
class MutationHistoryManager;
class SpecialOfferManager;

class ProductManager final : public ZVServer::Requests::ProductServer::IDelegate {
public:
    using AnswerPtr = ZVServer::Requests::AnswerPtr;
    using Product = ZVServer::Requests::Product;

    enum class PurchaseResult { NONE, SUCCESS, CANNOT_AFFORD, ERROR };
    using FinishedCallback = std::function<void(const std::shared_ptr<Product>&, PurchaseResult)>;

    ProductManager() = default;
    ~ProductManager() override;
    ProductManager(const ProductManager&) = delete;
    ProductManager& operator=(const ProductManager&) = delete;

    void Initialise(InventoryItemManager* inventoryItemManager, SpecialOfferManager* specialOfferManager,
                    MutationHistoryManager* mutationHistoryManager);
    void HandleNewPlayer(const std::shared_ptr<ZVServer::Requests::Player>& player);
    void GetServerProducts(std::int32_t cacheTime);

    void GetProductsSuccess(const AnswerPtr& answer) override;
    void GetProductsCacheSuccess(const AnswerPtr& answer) override;
    void GetProductsFail() override {}

    [[nodiscard]] bool HasProducts() const noexcept { return !m_peltoProducts.empty(); }
    [[nodiscard]] std::shared_ptr<Product> GetProductWithClientID(std::string_view clientID) const;
    [[nodiscard]] std::shared_ptr<Product> GetProductWithCode(std::string_view code) const;
    [[nodiscard]] std::vector<std::shared_ptr<Product>> GetAllShopProducts(bool includeInactive) const;
    [[nodiscard]] std::vector<std::shared_ptr<Product>> GetAllShopProducts(std::string_view category,
                                                                           bool includeInactive) const;

    // Every priced cost covered by its currency's balance; false (logged) for a product without costs.
    [[nodiscard]] bool CanAffordProduct(const std::shared_ptr<Product>& product) const;
    // The callback hears SUCCESS, CANNOT_AFFORD (with no product, as the popup expects) or ERROR: an
    // unknown (null) product, bad catalogue data, or a purchase already running.
    void BuyProduct(const std::shared_ptr<Product>& product, FinishedCallback callback);
    void FinishedPurchaseRoutine(PurchaseResult result);

private:
    void TakeCatalogue(const AnswerPtr& answer);
    void BuySoftCurrencyProductInternal(const std::shared_ptr<Product>& product);
    void Finish(const std::shared_ptr<Product>& product, PurchaseResult result);

    FinishedCallback m_finishedCallback;
    std::unique_ptr<ZVServer::Requests::ProductServer> m_productServer;
    std::vector<std::shared_ptr<Product>> m_peltoProducts;
    std::map<std::string, std::shared_ptr<ZVServer::Requests::ProductCategory>, std::less<>>
        m_productCategories;
    std::shared_ptr<Product> m_purchaseInProgress;
    InventoryItemManager* m_inventoryItemManager = nullptr;
    SpecialOfferManager* m_specialOfferManager = nullptr;
    MutationHistoryManager* m_mutationHistoryManager = nullptr;
    bool m_listening = false;
};

} // namespace ZVMarket::Market
