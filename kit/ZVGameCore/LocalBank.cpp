#include "kit/ZVGameCore/LocalBank.hpp"

#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"

namespace ZVGameCore {

void LocalBank::AddMoney(std::int64_t amount, std::string_view /*context*/, std::string_view /*rewardType*/,
                         std::string_view currencyId) {
    StoreBalance(FetchCurrentMoney(currencyId) + amount, currencyId, amount);
}

void LocalBank::OverrideMoney(std::int64_t money, std::string_view currencyId) {
    StoreBalance(money, currencyId, money - FetchCurrentMoney(currencyId));
}

bool LocalBank::Purchase(std::int64_t cost, std::string_view /*description*/, std::string_view currencyId) {
    const std::int64_t balance = FetchCurrentMoney(currencyId);
    if (balance < cost) return false;
    StoreBalance(balance - cost, currencyId, -cost);
    return true;
}

std::int64_t LocalBank::FetchCurrentMoney(std::string_view currencyId) {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    return core ? core->GetLong(BANK_KEY, 0, currencyId) : 0;
}

void LocalBank::StoreBalance(std::int64_t balance, std::string_view currencyId, std::int64_t change) {
    if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core())
        core->SetLong(BANK_KEY, balance, currencyId);
    GameCoreEvents::SendMoneyValueChanged(balance, currencyId, change);
}

} // namespace ZVGameCore
