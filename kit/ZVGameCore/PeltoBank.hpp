// The wallet whose balances are the market's transaction-log balances, kept in step with the backend.
// Needs the facade's market area.
#pragma once

#include "kit/ZVGameCore/BaseBank.hpp"

#include <string>
#include <vector>

namespace ZVGameCore {

class PeltoBank : public BaseBank {
public:
    static constexpr const char* OVERRIDE_MONEY_DESCRIPTION = "OverrideMoney";

    // Tracks the delegate's currencies (the reward currency always among them) and reports each balance.
    void InitialiseBank(IDelegate* del) override;
    void Dispose() override;
    void AddMoney(std::int64_t money, std::string_view context, std::string_view rewardType,
                  std::string_view currencyId) override;
    void OverrideMoney(std::int64_t money, std::string_view currencyId) override;
    bool Purchase(std::int64_t cost, std::string_view description, std::string_view currencyId) override;
    // The market's balance; 0 without a market.
    [[nodiscard]] std::int64_t FetchCurrentMoney(std::string_view currencyId) override;

    [[nodiscard]] const std::vector<std::string>& TrackedCurrencies() const noexcept { return m_currencies; }

private:
    [[nodiscard]] std::string Resolve(std::string_view currencyId) const;
    // Logs the change on the market; amounts beyond 32 bits are refused rather than cut.
    bool Transact(const std::string& currency, std::int64_t amount, std::string_view description);
    // One money-changed event per change, with the market's balance after it.
    void ReportChange(const std::string& currency, std::int64_t diff);
    void MarketEventsOnCurrencyUpdated();

    std::string m_defaultCurrency;
    std::vector<std::string> m_currencies;
    std::vector<std::int64_t> m_prevMoney;
    bool m_listening = false;
    // Set while this wallet makes its own change, which it reports itself.
    bool m_inOwnTransaction = false;
};

} // namespace ZVGameCore
