/*
 * Keeps the balances in the core area's save data and holds no copy, so each query reads the
 * stored value. A change reads the old balance, works out the new one, stores it and only then
 * raises the money event, so a listener that asks for the balance gets the new one. Initialisation
 * runs the base class, then the legacy move, then announces the default balance. Without a core
 * area, reads give 0 and stores are dropped.
 */
#include "kit/ZVGameCore/LocalBank.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"

#include <limits>

namespace ZVGameCore {
namespace {

// Sums that would leave the 64-bit range stay at its end instead of wrapping.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum can only overflow when both operands have the same sign, so the sign of b tells which
    // end was passed: the maximum plus 1 stays the maximum.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

} // namespace

void LocalBank::InitialiseBank(IDelegate* del) {
    BaseBank::InitialiseBank(del);
    // Must come before the event below, or listeners would hear the balance without the legacy
    // money.
    MigrateLegacyBalance();
    GameCoreEvents::SendMoneyValueChanged(FetchCurrentMoney({}), {}, 0);
}

void LocalBank::MigrateLegacyBalance() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    if (!core || !core->BucketKeyExists(OLD_SIMPLE_BANK_KEY)) return;
    const std::int64_t legacy = core->GetLong(OLD_SIMPLE_BANK_KEY, 0);
    // A moved balance was set to 0, so later starts stop here even if the key still exists. With
    // 30 in the wallet and 200 in the legacy key, the first start stores 230.
    if (legacy <= 0) return;
    // Into the balance the wallet reads for the default currency, on top of what is there; the legacy
    // value is cleared in the same save so the move happens once.
    const std::int64_t balance = SaturatingAdd(FetchCurrentMoney({}), legacy);
    StoreBalance(balance, {});
    core->SetLong(OLD_SIMPLE_BANK_KEY, 0);
    eng::Log(eng::LogLevel::Info, "LocalBank", "moved a legacy balance of " + std::to_string(legacy));
}

std::int64_t LocalBank::FetchCurrentMoney(std::string_view currencyId) {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    return core ? core->GetLong(BANK_KEY, 0, currencyId) : 0;
}

void LocalBank::StoreBalance(std::int64_t balance, std::string_view currencyId) {
    if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core())
        core->SetLong(BANK_KEY, balance, currencyId);
}

void LocalBank::AddMoney(std::int64_t money, std::string_view context, std::string_view rewardType,
                         std::string_view currencyId) {
    const std::int64_t balance = SaturatingAdd(FetchCurrentMoney(currencyId), money);
    StoreBalance(balance, currencyId);
    SendBankAnalytics(EARNED_CONTEXT, money, balance, context, rewardType);
    GameCoreEvents::SendMoneyValueChanged(balance, currencyId, money);
}

void LocalBank::OverrideMoney(std::int64_t money, std::string_view currencyId) {
    // Read before the store, or the reported difference would be 0. Overriding 100 with 40 reports
    // -60.
    const std::int64_t old = FetchCurrentMoney(currencyId);
    SendBankAnalytics(OVERRIDE_CONTEXT, money, money, OVERRIDE_CONTEXT, "");
    StoreBalance(money, currencyId);
    GameCoreEvents::SendMoneyValueChanged(money, currencyId, money - old);
}

bool LocalBank::Purchase(std::int64_t cost, std::string_view /*description*/, std::string_view currencyId) {
    const std::int64_t balance = FetchCurrentMoney(currencyId);
    if (cost < 0) {
        // A negative price would pay the buyer.
        eng::Log(eng::LogLevel::Error, "LocalBank", "refused a purchase with a negative cost");
        return false;
    }
    // A cost equal to the balance is accepted: 50 of 50 leaves 0. As the cost is not negative here
    // and not above the balance, the subtraction below cannot overflow.
    if (balance < cost) return false;
    const std::int64_t remaining = balance - cost;
    // Spending is reported as a negative amount: a cost of 30 from 100 sends -30 with a total of
    // 70.
    SendBankAnalytics(PURCHASE_CONTEXT, -cost, remaining, "", "");
    StoreBalance(remaining, currencyId);
    GameCoreEvents::SendMoneyValueChanged(remaining, currencyId, -cost);
    return true;
}

} // namespace ZVGameCore
