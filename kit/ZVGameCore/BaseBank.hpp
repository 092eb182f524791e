// The soft-currency wallet: balances per currency id (an empty id is the default currency), with the
// money a stage started with, and the bank analytics event. Needs eng_core, eng_events and the facade's
// analytics and settings areas.
#pragma once

#include "engine/core/Handle.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Component;
}

namespace ZVGameCore {

class BaseBank {
public:
    // Supplies the reward currency and the currencies a backend wallet tracks.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual std::string GetGameRewardCurrencyID() = 0;
        [[nodiscard]] virtual const std::vector<std::string>& GetGameCurrenciesPelto() = 0;
    };

    static constexpr const char* EARNED_CONTEXT = "currency_earned";
    static constexpr const char* PURCHASE_CONTEXT = "purchase";
    static constexpr const char* OVERRIDE_CONTEXT = "override";

    BaseBank() = default;
    virtual ~BaseBank();
    BaseBank(const BaseBank&) = delete;
    BaseBank& operator=(const BaseBank&) = delete;

    virtual void AddMoney(std::int64_t money, std::string_view context, std::string_view rewardType,
                          std::string_view currencyId) = 0;
    virtual void OverrideMoney(std::int64_t money, std::string_view currencyId) = 0;
    // True when the balance covered the cost and was charged; otherwise nothing changes.
    virtual bool Purchase(std::int64_t cost, std::string_view description, std::string_view currencyId) = 0;
    [[nodiscard]] virtual std::int64_t FetchCurrentMoney(std::string_view currencyId) = 0;
    // Keeps the delegate and listens to game starts and balance changes until Dispose.
    virtual void InitialiseBank(IDelegate* del);
    virtual void Dispose();
    [[nodiscard]] virtual bool CanAfford(std::int64_t cost, std::string_view currencyId);

    // The delegate's reward currency and tracked currencies; none without a (live) delegate.
    [[nodiscard]] std::string GetGameRewardCurrencyID() const;
    [[nodiscard]] std::vector<std::string> GetGameCurrenciesPelto() const;
    // Records the balance of the currency ("" when none is given) as the stage's starting money.
    void SetStageStartingMoney(std::string_view currencyId = {});
    // What the currency gained since the stage started; 0 when either balance is unknown.
    [[nodiscard]] std::int64_t GetMoneyEarnedOnCurrentStage(std::string_view currencyId) const;

protected:
    [[nodiscard]] IDelegate* Delegate() const;
    // Posts "bank_transaction" when the settings ask for bank analytics.
    static void SendBankAnalytics(std::string_view eventType, std::int64_t money, std::int64_t total,
                                  std::string_view context, std::string_view rewardType);

private:
    void HandleGameStarted();
    void HandleBankValueChanged(std::int64_t newValue, const std::string& currencyId,
                                std::int64_t diffAmount);
    void RecordMoney(std::string_view currencyId, std::map<std::string, std::int64_t, std::less<>>& table);

    IDelegate* m_bankDelegate = nullptr;
    // Set when the delegate is a scene component: tells whether m_bankDelegate is still alive.
    eng::Handle<eng::Component> m_delegateComponent;
    std::map<std::string, std::int64_t, std::less<>> m_moneyAtStartOfStage;
    std::map<std::string, std::int64_t, std::less<>> m_newBankValue;
    bool m_subscribed = false;
};

} // namespace ZVGameCore
