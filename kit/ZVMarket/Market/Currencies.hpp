// The kit's named currency codes. Standard library only.
#pragma once

namespace ZVMarket::Market {

class Currencies {
public:
    Currencies() = delete;
    static constexpr const char* CURRENCY_COINS = "coin";
};

} // namespace ZVMarket::Market
