/*
 * Keeps balances in the market and remembers the last one seen for each tracked currency. The
 * wallet's own changes go through Transact, which makes the market transaction, and then
 * ReportChange, which raises the money event and updates the remembered balance. Changes from
 * elsewhere arrive through the market's update event and are found by comparing balances. A flag
 * held during own transactions keeps the two paths from reporting the same change twice.
 */
#include "kit/ZVGameCore/PeltoBank.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/Umbrella/MarketAccess.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"

#include <algorithm>
#include <limits>

namespace ZVGameCore {
namespace {

constexpr std::string_view LOG_CATEGORY = "PeltoBank";

// Both ends count as fitting. Purchase passes a negated cost, so a cost of 2147483648 still fits,
// as -2147483648.
bool Fits32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

void PeltoBank::InitialiseBank(IDelegate* del) {
    // Must run first: the currency getters used below read through the delegate that the base
    // class keeps.
    BaseBank::InitialiseBank(del);
    ZVCore::Umbrella::MarketAccess* market = ZVCore::Umbrella::Market();
    if (!market) eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "no market: every balance reads 0");
    // The flag prevents a second subscription when initialisation is repeated, and lets a later
    // call subscribe if there was no market the first time.
    if (market && !m_listening) {
        market->CurrencyUpdated().Subscribe(this, &PeltoBank::MarketEventsOnCurrencyUpdated);
        m_listening = true;
    }
    m_defaultCurrency = GetGameRewardCurrencyID();
    m_currencies = GetGameCurrenciesPelto();
    // With "gems" tracked and "coins" as the reward currency, the list becomes "gems", "coins".
    // The reward currency has to be in it, or backend changes to the default balance would go
    // unnoticed.
    if (std::find(m_currencies.begin(), m_currencies.end(), m_defaultCurrency) == m_currencies.end())
        m_currencies.push_back(m_defaultCurrency);
    // Runs parallel to m_currencies: the same index means the same currency, so the two must
    // change together.
    m_prevMoney.assign(m_currencies.size(), 0);
    for (size_t i = 0; i < m_currencies.size(); ++i) {
        m_prevMoney[i] = FetchCurrentMoney(m_currencies[i]);
        // The whole balance is reported as the change, so a starting balance of 120 arrives as 120
        // with a change of 120.
        GameCoreEvents::SendMoneyValueChanged(m_prevMoney[i], m_currencies[i], m_prevMoney[i]);
    }
}

void PeltoBank::Dispose() {
    BaseBank::Dispose();
    if (!m_listening) return;
    // Cleared before the market is looked up, so the wallet counts as not listening even if the
    // market has gone.
    m_listening = false;
    if (ZVCore::Umbrella::MarketAccess* market = ZVCore::Umbrella::Market())
        market->CurrencyUpdated().Unsubscribe(this, &PeltoBank::MarketEventsOnCurrencyUpdated);
}

// Turns the empty id into the reward currency, so this wallet's events carry that currency's own
// id.
std::string PeltoBank::Resolve(std::string_view currencyId) const {
    return currencyId.empty() ? m_defaultCurrency : std::string(currencyId);
}

std::int64_t PeltoBank::FetchCurrentMoney(std::string_view currencyId) {
    ZVCore::Umbrella::MarketAccess* market = ZVCore::Umbrella::Market();
    return market ? market->GetBalanceForCurrency(Resolve(currencyId)) : 0;
}

bool PeltoBank::Transact(const std::string& currency, std::int64_t amount, std::string_view description) {
    ZVCore::Umbrella::MarketAccess* market = ZVCore::Umbrella::Market();
    if (!market) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "no market: the change of " + currency + " is dropped");
        return false;
    }
    if (!Fits32(amount)) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                 "refused a change of " + std::to_string(amount) + " " + currency + ": beyond 32 bits");
        return false;
    }
    // If the market raises its update event inside this call, the handler returns at once and
    // leaves the report to ReportChange.
    m_inOwnTransaction = true;
    market->DoCurrencyTransaction(currency, static_cast<std::int32_t>(amount), description);
    m_inOwnTransaction = false;
    return true;
}

void PeltoBank::ReportChange(const std::string& currency, std::int64_t diff) {
    const std::int64_t balance = FetchCurrentMoney(currency);
    GameCoreEvents::SendMoneyValueChanged(balance, currency, diff);
    const auto tracked = std::find(m_currencies.begin(), m_currencies.end(), currency);
    // An untracked currency still gets its event above, but no balance is remembered for it, so
    // later backend changes to it are not reported.
    if (tracked == m_currencies.end()) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                 "CurrencyID not found in the m_currencies array. Make sure to include all currencies used.");
        return;
    }
    // Without this the next market update would see the wallet's own change as a new difference
    // and report it again.
    m_prevMoney[static_cast<size_t>(tracked - m_currencies.begin())] = balance;
}

void PeltoBank::MarketEventsOnCurrencyUpdated() {
    if (m_inOwnTransaction) return;
    // The update does not say which currency changed, so each tracked one is compared. A
    // remembered 100 that now reads 130 sends 130 with a change of 30.
    for (size_t i = 0; i < m_currencies.size(); ++i) {
        const std::int64_t balance = FetchCurrentMoney(m_currencies[i]);
        if (balance == m_prevMoney[i]) continue;
        const std::int64_t diff = balance - m_prevMoney[i];
        // Stored before the event, so an update raised from within a listener does not find the
        // same difference again.
        m_prevMoney[i] = balance;
        GameCoreEvents::SendMoneyValueChanged(balance, m_currencies[i], diff);
    }
}

void PeltoBank::AddMoney(std::int64_t money, std::string_view context, std::string_view rewardType,
                         std::string_view currencyId) {
    const std::string currency = Resolve(currencyId);
    // A refused change sends neither analytics nor an event.
    if (!Transact(currency, money, context)) return;
    SendBankAnalytics(EARNED_CONTEXT, money, FetchCurrentMoney(currency), context, rewardType);
    ReportChange(currency, money);
}

void PeltoBank::OverrideMoney(std::int64_t money, std::string_view currencyId) {
    const std::string currency = Resolve(currencyId);
    // Checked before the old balance is taken out: a refusal of the second transaction alone would
    // leave the currency at 0.
    if (!Fits32(money)) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "refused an override beyond 32 bits");
        return;
    }
    const std::int64_t old = FetchCurrentMoney(currency);
    // An override is two transactions: going from 100 to 40 logs -100 and then 40. If the first is
    // refused, the balance stays as it was.
    if (!Transact(currency, -old, OVERRIDE_MONEY_DESCRIPTION)) return;
    (void)Transact(currency, money, OVERRIDE_MONEY_DESCRIPTION);
    SendBankAnalytics(OVERRIDE_CONTEXT, money, money, "", "");
    // The difference reported is the new balance.
    ReportChange(currency, money);
}

bool PeltoBank::Purchase(std::int64_t cost, std::string_view description, std::string_view currencyId) {
    const std::string currency = Resolve(currencyId);
    if (cost < 0) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "refused a purchase with a negative cost");
        return false;
    }
    const std::int64_t balance = FetchCurrentMoney(currency);
    if (balance < cost) return false;
    SendBankAnalytics(PURCHASE_CONTEXT, -cost, balance - cost, "", "");
    if (!Transact(currency, -cost, description)) return false;
    ReportChange(currency, -cost);
    return true;
}

} // namespace ZVGameCore
