// The wallet whose balances live in save data ("simple_bank_money_core", the currency id as sub-key; no
// sub-key for the default currency). Needs the facade's core area.
#pragma once

#include "kit/ZVGameCore/BaseBank.hpp"

namespace ZVGameCore {

class LocalBank : public BaseBank {
public:
    // The gameplay kit's legacy balance, moved over once.
    static constexpr const char* OLD_SIMPLE_BANK_KEY = "simple_bank_money";
    static constexpr const char* BANK_KEY = "simple_bank_money_core";

    // Moves a legacy balance over and tells listeners the balance.
    void InitialiseBank(IDelegate* del) override;
    // Every change, also one of 0, raises GameCoreEvents.MoneyValueChanged.
    void AddMoney(std::int64_t money, std::string_view context, std::string_view rewardType,
                  std::string_view currencyId) override;
    void OverrideMoney(std::int64_t money, std::string_view currencyId) override;
    bool Purchase(std::int64_t cost, std::string_view description, std::string_view currencyId) override;
    [[nodiscard]] std::int64_t FetchCurrentMoney(std::string_view currencyId) override;

private:
    void MigrateLegacyBalance();
    static void StoreBalance(std::int64_t balance, std::string_view currencyId);
};

} // namespace ZVGameCore
