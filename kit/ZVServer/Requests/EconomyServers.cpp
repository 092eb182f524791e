/*
 * Starts economy requests on behalf of a delegate and passes each outcome on to it. A call builds
 * options, names the record types to search for in the cache, and hands over error, success and
 * cache callbacks. Each callback is wrapped in Guard, because a bare lambda would use a dangling
 * this if the answer came after the adapter's destruction. The delegate is tested when the outcome
 * arrives, not when the request starts. Some methods forward the raw answer, while others first
 * unpack it into typed lists.
 */
#include "kit/ZVServer/Requests/EconomyServers.hpp"

#include "kit/ZVServer/Requests/EconomyRequests.hpp"
#include "kit/ZVServer/Requests/ProductObjects.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

namespace ZVServer::Requests {
namespace {

using Server::CacheSearchCriteria;

// Collects the hits in answer order, so three hits are read at indexes 0, 1 and 2. A null answer
// gives an empty list, which the caller cannot tell from an answer without hits.
template <class T> std::vector<std::shared_ptr<T>> HitsOf(const AnswerPtr& answer) {
    std::vector<std::shared_ptr<T>> hits;
    if (!answer) return hits;
    for (int i = 0; i < answer->GetNumHits(); ++i)
        hits.push_back(answer->GetHitFromIndex<T>(i));
    return hits;
}

// Carries the adapter's group id and the cache age in milliseconds; the other options keep their
// defaults, including the limit of 1000 and the "new" sorting.
BaseOptions GroupOptions(const BaseServer& adapter, std::int32_t cacheTime) {
    BaseOptions options;
    options.requestGroupId = adapter.GetRequestGroup();
    options.cacheTimeOut = cacheTime;
    return options;
}

} // namespace

// The class is named explicitly because typeid(*this) inside the base constructor would give
// BaseServer, and all adapters would then share one name in their group ids.
BankServer::BankServer(IDelegate* del) : BaseServer(typeid(BankServer)), m_delegate(del) {}

void BankServer::GetBank(std::int32_t cacheTime) {
    // Bank is both the hit search and the sole helper search. Fresh and cached answers go to
    // different delegate methods, so the delegate can treat them differently; both receive the
    // answer unread, and the error table is dropped.
    Economy::GetBank(GroupOptions(*this, cacheTime), CacheSearchCriteria::Of<Bank>(),
                     {CacheSearchCriteria::Of<Bank>()}, Guard([this](const ZVCore::Hashtable&) {
                         if (m_delegate) m_delegate->GetBankFail();
                     }),
                     Guard([this](const AnswerPtr& answer) {
                         if (m_delegate) m_delegate->GetBankSuccess(answer);
                     }),
                     Guard([this](const AnswerPtr& answer) {
                         if (m_delegate) m_delegate->GetBankCacheSuccess(answer);
                     }));
}

void BankServer::GetCurrencies() {
    // Plain default options: this request belongs to no group and has a cache age of 0, unlike the
    // other calls here.
    BaseOptions options;
    // One callback serves both fresh and cached answers, so the delegate cannot tell them apart
    // and may be called by either. A null answer arrives as a success with an empty list, not as a
    // failure.
    const auto deliver = [this](const AnswerPtr& answer) {
        if (m_delegate) m_delegate->GetCurrenciesSuccess(HitsOf<Currency>(answer));
    };
    // Guard takes its callback by value, so passing the same lambda twice gives each wrapper its
    // own copy.
    Economy::GetCurrencies(options, CacheSearchCriteria::Of<Currency>(),
                           Guard([this](const ZVCore::Hashtable&) {
                               if (m_delegate) m_delegate->GetCurrenciesFail();
                           }),
                           Guard(deliver), Guard(deliver));
}

InventoryServer::InventoryServer(IDelegate* del) : BaseServer(typeid(InventoryServer)), m_delegate(del) {}

// Follows the same pattern as GetBank, with separate delegate methods for fresh and cached
// inventories.
void InventoryServer::GetInventory(std::int32_t cacheTime) {
    Economy::GetInventory(GroupOptions(*this, cacheTime), CacheSearchCriteria::Of<Inventory>(),
                          {CacheSearchCriteria::Of<Inventory>()}, Guard([this](const ZVCore::Hashtable&) {
                              if (m_delegate) m_delegate->FailedInventory();
                          }),
                          Guard([this](const AnswerPtr& answer) {
                              if (m_delegate) m_delegate->InventorySuccess(answer);
                          }),
                          Guard([this](const AnswerPtr& answer) {
                              if (m_delegate) m_delegate->InventoryCacheSuccess(answer);
                          }));
}

void InventoryServer::DeliverItems(const AnswerPtr& answer) {
    if (!m_delegate) return;
    // A null answer counts as a failure here, because the helper lists below are read from the
    // answer itself. An answer with no hits still goes through as an empty item list.
    if (!answer) {
        m_delegate->FailedInventoryItems();
        return;
    }
    // The items are the hits; groups, categories and rarities are helper objects. These three
    // types match the helper searches in GetInventoryItems, so a type added here needs a search
    // there too.
    m_delegate->SetInventoryItems(HitsOf<InventoryItem>(answer), answer->GetHelperObjects<InventoryGroup>(),
                                  answer->GetHelperObjects<InventoryCategory>(),
                                  answer->GetHelperObjects<ItemRarity>());
}

// Fresh and cached answers both end in DeliverItems, so the delegate gets the same call for
// either, and an error and a null answer both reach FailedInventoryItems.
void InventoryServer::GetInventoryItems(std::int32_t cacheTime) {
    Economy::GetInventoryItems(GroupOptions(*this, cacheTime), CacheSearchCriteria::Of<InventoryItem>(),
                               {CacheSearchCriteria::Of<InventoryGroup>(),
                                CacheSearchCriteria::Of<InventoryCategory>(),
                                CacheSearchCriteria::Of<ItemRarity>()},
                               Guard([this](const ZVCore::Hashtable&) {
                                   if (m_delegate) m_delegate->FailedInventoryItems();
                               }),
                               Guard([this](const AnswerPtr& answer) { DeliverItems(answer); }),
                               Guard([this](const AnswerPtr& answer) { DeliverItems(answer); }));
}

ProductServer::ProductServer(IDelegate* del) : BaseServer(typeid(ProductServer)), m_delegate(del) {}

void ProductServer::GetProducts(std::int32_t cacheTime) {
    // GroupOptions returns a plain BaseOptions, which does not convert to this derived type, so
    // the same two fields are set by hand.
    ProductRequests::GetProductsOptions options;
    options.requestGroupId = GetRequestGroup();
    options.cacheTimeOut = cacheTime;
    // Products are the hits, with categories and special offers as helpers. The answer is
    // forwarded whole, so the delegate has to pull out all three kinds itself.
    ProductRequests::GetProducts(
        options, CacheSearchCriteria::Of<Product>(),
        {CacheSearchCriteria::Of<ProductCategory>(), CacheSearchCriteria::Of<ProductSpecialOffer>()},
        Guard([this](const ZVCore::Hashtable&) {
            if (m_delegate) m_delegate->GetProductsFail();
        }),
        Guard([this](const AnswerPtr& answer) {
            if (m_delegate) m_delegate->GetProductsSuccess(answer);
        }),
        Guard([this](const AnswerPtr& answer) {
            if (m_delegate) m_delegate->GetProductsCacheSuccess(answer);
        }));
}

} // namespace ZVServer::Requests
