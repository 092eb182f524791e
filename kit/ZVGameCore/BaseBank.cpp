#include "kit/ZVGameCore/BaseBank.hpp"

#include "engine/core/Component.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"

namespace ZVGameCore {

BaseBank::~BaseBank() {
    Dispose();
}

void BaseBank::InitialiseBank(IDelegate* del) {
    m_bankDelegate = del;
    m_delegateComponent = dynamic_cast<eng::Component*>(del);
    if (m_subscribed) return;
    m_subscribed = true;
    GameCoreEvents::GameStarted.Subscribe(this, &BaseBank::HandleGameStarted);
    GameCoreEvents::MoneyValueChanged.Subscribe(this, &BaseBank::HandleMoneyValueChanged);
}

void BaseBank::Dispose() {
    if (!m_subscribed) return;
    m_subscribed = false;
    GameCoreEvents::GameStarted.Unsubscribe(this, &BaseBank::HandleGameStarted);
    GameCoreEvents::MoneyValueChanged.Unsubscribe(this, &BaseBank::HandleMoneyValueChanged);
}

bool BaseBank::CanAfford(std::int64_t cost, std::string_view currencyId) {
    return FetchCurrentMoney(currencyId) >= cost;
}

BaseBank::IDelegate* BaseBank::Delegate() const {
    if (m_delegateComponent.Id().generation != 0 && !m_delegateComponent) return nullptr;
    return m_bankDelegate;
}

std::string BaseBank::GetGameRewardCurrencyID() const {
    IDelegate* del = Delegate();
    return del ? del->GetGameRewardCurrencyID() : std::string();
}

void BaseBank::SetStageStartingMoney(std::string_view currencyId) {
    const std::int64_t money = FetchCurrentMoney(currencyId);
    m_moneyAtStartOfStage[std::string(currencyId)] = money;
    m_newBankValue[std::string(currencyId)] = money;
}

std::int64_t BaseBank::GetMoneyEarnedOnCurrentStage(std::string_view currencyId) {
    const auto start = m_moneyAtStartOfStage.find(currencyId);
    return FetchCurrentMoney(currencyId) - (start != m_moneyAtStartOfStage.end() ? start->second : 0);
}

void BaseBank::HandleGameStarted() {
    SetStageStartingMoney();
}

void BaseBank::HandleMoneyValueChanged(std::int64_t newValue, const std::string& currencyId,
                                       std::int64_t /*diffAmount*/) {
    m_newBankValue[currencyId] = newValue;
}

} // namespace ZVGameCore
