// One item count change a lootbox opening reports (not the backend record of the same name). Standard
// library only.
#pragma once

#include <cstdint>
#include <string>

namespace ZVMarket::Market {

struct InventoryTransaction {
    std::string itemCode;
    std::int32_t originalQuantity = 0;
    std::int32_t newQuantity = 0;

    bool operator==(const InventoryTransaction&) const = default;
};

} // namespace ZVMarket::Market
