// The wallet whose balances the market keeps in step with the backend. Needs the market (later).
#pragma once

#include "kit/ZVGameCore/BaseBank.hpp"

#include <string>
#include <vector>

namespace ZVGameCore {

// Least form: filled in with game core.
class PeltoBank : public BaseBank {
public:
    static constexpr const char* OVERRIDE_MONEY_DESCRIPTION = "OverrideMoney";

    // Balances are the market's; until it holds them every balance reads 0 and nothing changes.
    void AddMoney(std::int64_t /*amount*/, std::string_view /*context*/, std::string_view /*rewardType*/,
                  std::string_view /*currencyId*/) override {}
    void OverrideMoney(std::int64_t /*money*/, std::string_view /*currencyId*/) override {}
    bool Purchase(std::int64_t /*cost*/, std::string_view /*description*/,
                  std::string_view /*currencyId*/) override {
        return false;
    }
    [[nodiscard]] std::int64_t FetchCurrentMoney(std::string_view /*currencyId*/) override { return 0; }
};

} // namespace ZVGameCore
