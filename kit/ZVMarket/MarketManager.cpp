#include "kit/ZVMarket/MarketManager.hpp"

namespace ZVMarket {

void MarketManager::PurchaseLootbox(std::string_view productCode, const LootboxCallback& completed) {
    if (completed) completed(std::string(productCode), false);
}

void MarketManager::ConsumeLootboxes(const std::vector<std::string>& /*productCodes*/, bool /*isReward*/,
                                     const LootboxCallback& completed) {
    if (completed) completed(std::string(), false);
}

} // namespace ZVMarket
