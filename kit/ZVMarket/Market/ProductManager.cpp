/*
 * Keeps the product catalogue the backend last answered with and sells its products for in-game
 * currency. Initialise requests the catalogue, as does the new-player event, and both answer
 * callbacks feed TakeCatalogue, which replaces what the lookups and shop lists read. A purchase
 * passes through BuyProduct, which admits one at a time, then the internal routine, which checks
 * the price and sends charges and grants as one batch to the transaction log. Balances are read
 * from that log and not kept here. Finish ends an admitted purchase and hands the result to the
 * callback.
 */
#include "kit/ZVMarket/Market/ProductManager.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"
#include "kit/ZVCore/Glue/SentrixManager.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVMarket/Market/MutationHistoryManager.hpp"
#include "kit/ZVMarket/Market/SpecialOfferManager.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include <algorithm>
#include <map>

namespace ZVMarket::Market {
namespace {

constexpr std::string_view LOG_CATEGORY = "ProductManager";
constexpr std::string_view CURRENCY_OBJECT_TYPE = "currency";

using ZVAnalytics::Analytics::CurrencyTransactionSchema;
using ZVServer::Requests::Product;

// A product without a code yields an empty string, so log and analytics texts can be built without
// a check.
std::string CodeOf(const Product& product) {
    return product.code.value_or(std::string());
}

// With no analytics available the event is dropped, so a purchase does not depend on reporting.
void Post(std::shared_ptr<ZVAnalytics::Analytics::ClosedSchema> schema) {
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::move(schema));
}

// What the product costs per currency; none (logged) when its costs cannot be charged.
std::optional<std::map<std::string, std::int64_t, std::less<>>> PricedCosts(const Product& product) {
    // Summed per currency in 64 bits, so several 32-bit costs cannot overflow. The sum matters for
    // affordability: costs of 60 and 50 in one currency give 110, which a balance of 100 fails
    // although it covers each alone.
    std::map<std::string, std::int64_t, std::less<>> priced;
    if (!product.costs || product.costs->empty()) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "product " + CodeOf(product) + " has no costs");
        return std::nullopt;
    }
    for (const auto& cost : *product.costs) {
        // An entry without a currency code is skipped, not treated as an error; the product is
        // refused only if no entry with a code remains.
        if (!cost || !cost->relatedCode || cost->relatedCode->empty()) continue;
        // The purchase negates costs to charge them, so a negative one would add currency.
        if (cost->value < 0) {
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                     "product " + CodeOf(product) + " has a negative cost");
            return std::nullopt;
        }
        priced[*cost->relatedCode] += cost->value;
    }
    // A cost of 0 with a code still makes an entry, so such a product counts as free, while one
    // whose entries were all skipped is refused.
    if (priced.empty()) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "product " + CodeOf(product) + " has no priced cost");
        return std::nullopt;
    }
    return priced;
}

} // namespace

// The subscription is bound to this object, so it has to end before the object does.
ProductManager::~ProductManager() {
    if (m_listening)
        ZVServer::Events::ServerEvents::NewPlayer.Unsubscribe(this, &ProductManager::HandleNewPlayer);
}

// The managers are held as plain pointers and not owned, so they must stay alive while this object
// uses them. A repeated call replaces the product server and requests the catalogue again, but
// m_listening keeps the event from being subscribed twice.
void ProductManager::Initialise(InventoryItemManager* inventoryItemManager,
                                SpecialOfferManager* specialOfferManager,
                                MutationHistoryManager* mutationHistoryManager) {
    m_inventoryItemManager = inventoryItemManager;
    m_specialOfferManager = specialOfferManager;
    m_mutationHistoryManager = mutationHistoryManager;
    m_productServer = std::make_unique<ZVServer::Requests::ProductServer>(this);
    GetServerProducts(0);
    if (!m_listening) {
        ZVServer::Events::ServerEvents::NewPlayer.Subscribe(this, &ProductManager::HandleNewPlayer);
        m_listening = true;
    }
}

void ProductManager::HandleNewPlayer(const std::shared_ptr<ZVServer::Requests::Player>& /*player*/) {
    GetServerProducts(0);
}

void ProductManager::GetServerProducts(std::int32_t cacheTime) {
    if (m_productServer) m_productServer->GetProducts(cacheTime);
}

void ProductManager::GetProductsSuccess(const AnswerPtr& answer) {
    TakeCatalogue(answer);
}

void ProductManager::GetProductsCacheSuccess(const AnswerPtr& answer) {
    TakeCatalogue(answer);
}

// A null answer keeps the old catalogue; any other replaces it whole, even with no hits. Null hits
// are left out, which is why the lookups dereference products unchecked. Products are shared
// pointers, so one a caller still holds survives the refresh.
void ProductManager::TakeCatalogue(const AnswerPtr& answer) {
    if (!answer) return;
    m_productCategories.clear();
    for (const auto& category : answer->GetHelperObjects<ZVServer::Requests::ProductCategory>())
        if (category) m_productCategories[category->objectID] = category;
    m_peltoProducts.clear();
    if (m_specialOfferManager)
        m_specialOfferManager->SetSpecialOffers(
            answer->GetHelperObjects<ZVServer::Requests::ProductSpecialOffer>());
    for (int i = 0; i < answer->GetNumHits(); ++i)
        if (auto product = answer->GetHitFromIndex<Product>(i)) m_peltoProducts.push_back(std::move(product));
}

std::shared_ptr<Product> ProductManager::GetProductWithClientID(std::string_view clientID) const {
    for (const auto& product : m_peltoProducts)
        if (product->clientID && *product->clientID == clientID) return product;
    return nullptr;
}

std::shared_ptr<Product> ProductManager::GetProductWithCode(std::string_view code) const {
    for (const auto& product : m_peltoProducts)
        if (product->code && *product->code == code) return product;
    return nullptr;
}

std::vector<std::shared_ptr<Product>> ProductManager::GetAllShopProducts(bool includeInactive) const {
    std::vector<std::shared_ptr<Product>> shop;
    for (const auto& product : m_peltoProducts)
        if (product->showInShop && (includeInactive || product->active)) shop.push_back(product);
    // The stable sort keeps products of equal order in catalogue sequence, so the shop list does
    // not shuffle between calls.
    std::stable_sort(shop.begin(), shop.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
    return shop;
}

std::vector<std::shared_ptr<Product>> ProductManager::GetAllShopProducts(std::string_view category,
                                                                         bool includeInactive) const {
    std::vector<std::shared_ptr<Product>> shop;
    for (const auto& product : GetAllShopProducts(includeInactive)) {
        // A product refers to its category by object ID, whereas the caller passes a category
        // code, so the match goes through the category table. Filtering the sorted list keeps its
        // order.
        const auto found = m_productCategories.find(product->category.value_or(std::string()));
        if (found != m_productCategories.end() && found->second->code && *found->second->code == category)
            shop.push_back(product);
    }
    return shop;
}

bool ProductManager::CanAffordProduct(const std::shared_ptr<Product>& product) const {
    if (!product || !m_mutationHistoryManager) return false;
    const auto priced = PricedCosts(*product);
    if (!priced) return false;
    for (const auto& [code, cost] : *priced)
        if (m_mutationHistoryManager->GetCurrencyBalance(code) < cost) return false;
    return true;
}

void ProductManager::BuyProduct(const std::shared_ptr<Product>& product, FinishedCallback callback) {
    if (!product) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "purchase of a product the catalogue does not hold");
        if (callback) callback(nullptr, PurchaseResult::ERROR);
        return;
    }
    ZVCore::SentrixManager::LogMessage("Purchase initiated for product " + CodeOf(*product));
    // Checked before the callback is stored, since storing it would overwrite the running
    // purchase's callback. The refusal also calls back directly, because Finish would clear the
    // running purchase.
    if (m_purchaseInProgress) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                 "a purchase is already running; " + CodeOf(*product) + " refused");
        if (callback) callback(product, PurchaseResult::ERROR);
        return;
    }
    m_finishedCallback = std::move(callback);
    BuySoftCurrencyProductInternal(product);
}

void ProductManager::Finish(const std::shared_ptr<Product>& product, PurchaseResult result) {
    m_purchaseInProgress.reset();
    // The state is cleared and the callback moved out before the call, so the callback can start
    // another purchase without being refused or having its own callback wiped.
    FinishedCallback callback = std::move(m_finishedCallback);
    m_finishedCallback = nullptr;
    if (callback) callback(product, result);
}

void ProductManager::FinishedPurchaseRoutine(PurchaseResult result) {
    // A copy is needed because Finish resets the field before it passes its argument on.
    const std::shared_ptr<Product> product = m_purchaseInProgress;
    m_purchaseInProgress.reset();
    if (result != PurchaseResult::NONE) Finish(product, result);
}

void ProductManager::BuySoftCurrencyProductInternal(const std::shared_ptr<Product>& product) {
    if (!m_mutationHistoryManager) {
        Finish(product, PurchaseResult::ERROR);
        return;
    }
    const auto priced = PricedCosts(*product);
    // Tested apart from affordability, so a product with unusable costs ends as ERROR and not as
    // CANNOT_AFFORD.
    if (!priced) {
        Finish(product, PurchaseResult::ERROR);
        return;
    }
    if (!CanAffordProduct(product)) {
        // This result comes with a null product, so callbacks must not dereference it unchecked.
        Finish(nullptr, PurchaseResult::CANNOT_AFFORD);
        return;
    }
    using Change = MutationHistoryManager::Change;
    using ObjectType = MutationHistoryManager::ObjectType;
    std::vector<Change> changes;
    // Costs first: a purchase never grants what it did not charge.
    for (const auto& cost : *product->costs)
        if (cost && cost->relatedCode && !cost->relatedCode->empty() && cost->value > 0)
            changes.push_back(
                {ObjectType::BANK, *cost->relatedCode, -cost->value, product->name.value_or("")});
    std::vector<const Product::SideEffect*> effects;
    if (product->sideEffects) {
        for (const auto& effect : *product->sideEffects) {
            if (!effect) continue;
            // One bad side effect refuses the whole product. Nothing is charged by then, as the
            // changes exist only in the local list.
            if (!effect->relatedCode || effect->relatedCode->empty() || effect->quantity <= 0) {
                eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                         "product " + CodeOf(*product) + " has a side effect that grants nothing; refused");
                Finish(product, PurchaseResult::ERROR);
                return;
            }
            const bool currency = effect->relatedObjectType.value_or("") == CURRENCY_OBJECT_TYPE;
            changes.push_back({currency ? ObjectType::BANK : ObjectType::INVENTORY, *effect->relatedCode,
                               effect->quantity, currency ? "none" : ""});
            effects.push_back(effect.get());
        }
    }
    // Marked before the log is touched, so a purchase started from within the steps below is
    // refused. It also keeps the product alive, and with it the raw side-effect pointers, until
    // Finish.
    m_purchaseInProgress = product;
    m_mutationHistoryManager->AddMutations(changes);

    for (const Change& change : changes) {
        // Only charges are reported here; granted currency goes out with the other side effects in
        // the next loop.
        if (change.type != ObjectType::BANK || change.amount >= 0) continue;
        // The balance is read after the whole batch is applied: costs of 30 and 20 from a balance
        // of 100 both report 50, not 70 and then 50.
        Post(std::make_shared<CurrencyTransactionSchema>(
            CurrencyTransactionSchema::CurrencyType::SOFT, change.objectKey, change.amount,
            m_mutationHistoryManager->GetCurrencyBalance(change.objectKey), change.description));
    }
    for (const Product::SideEffect* effect : effects)
        Post(std::make_shared<ZVAnalytics::Analytics::GameItemSchema>(
            *effect->relatedCode, effect->quantity, "purchase from product " + CodeOf(*product)));
    const std::string firstCurrency = ZVServer::Requests::ProductExtensions::GetCostCurrency(*product);
    Post(std::make_shared<CurrencyTransactionSchema>(
        CurrencyTransactionSchema::CurrencyType::SOFT, product->currencyCode.value_or(""),
        -static_cast<std::int64_t>(ZVServer::Requests::ProductExtensions::GetCost(*product)),
        m_mutationHistoryManager->GetCurrencyBalance(firstCurrency), "purchase_with_soft_currency"));
    Finish(product, PurchaseResult::SUCCESS);
}

} // namespace ZVMarket::Market
