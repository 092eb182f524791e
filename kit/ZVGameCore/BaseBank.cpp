/*
 * Measures how much money each currency gained during a stage. The game-started event stores the
 * balance as the stage's start, each money event stores the latest balance, and the earned amount
 * is the difference of the two. InitialiseBank starts listening and Dispose ends it; m_subscribed
 * keeps the two in step, so repeated calls neither subscribe nor unsubscribe twice. Analytics are
 * sent separately, and only if the settings switch them on.
 */
#include "kit/ZVGameCore/BaseBank.hpp"

#include "engine/core/Component.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameSettings/GameSettings/CoreSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <limits>
#include <memory>

namespace ZVGameCore {
namespace {

// Clamps instead of wrapping: 3,000,000,000 becomes 2,147,483,647, where a plain cast would give a
// negative amount.
std::int32_t Saturate32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace

BaseBank::~BaseBank() {
    Dispose();
}

void BaseBank::InitialiseBank(IDelegate* del) {
    m_bankDelegate = del;
    // Null when the delegate is not a component. The delegate is replaced on every call, even when
    // the events are already subscribed.
    m_delegateComponent = dynamic_cast<eng::Component*>(del);
    if (m_subscribed) return;
    m_subscribed = true;
    GameCoreEvents::GameStarted.Subscribe(this, &BaseBank::HandleGameStarted);
    GameCoreEvents::MoneyValueChanged.Subscribe(this, &BaseBank::HandleBankValueChanged);
}

void BaseBank::Dispose() {
    if (!m_subscribed) return;
    m_subscribed = false;
    GameCoreEvents::GameStarted.Unsubscribe(this, &BaseBank::HandleGameStarted);
    GameCoreEvents::MoneyValueChanged.Unsubscribe(this, &BaseBank::HandleBankValueChanged);
}

bool BaseBank::CanAfford(std::int64_t cost, std::string_view currencyId) {
    return FetchCurrentMoney(currencyId) >= cost;
}

BaseBank::IDelegate* BaseBank::Delegate() const {
    // A nonzero generation means a component was stored, so an empty handle now means it was
    // destroyed and the raw pointer is stale. A delegate that is not a component has no such check
    // and must outlive its use here.
    if (m_delegateComponent.Id().generation != 0 && !m_delegateComponent) return nullptr;
    return m_bankDelegate;
}

std::string BaseBank::GetGameRewardCurrencyID() const {
    IDelegate* del = Delegate();
    return del ? del->GetGameRewardCurrencyID() : std::string();
}

std::vector<std::string> BaseBank::GetGameCurrenciesPelto() const {
    IDelegate* del = Delegate();
    return del ? del->GetGameCurrenciesPelto() : std::vector<std::string>();
}

void BaseBank::RecordMoney(std::string_view currencyId,
                           std::map<std::string, std::int64_t, std::less<>>& table) {
    table[std::string(currencyId)] = FetchCurrentMoney(currencyId);
}

void BaseBank::SetStageStartingMoney(std::string_view currencyId) {
    RecordMoney(currencyId, m_moneyAtStartOfStage);
    // Copies the whole table, so the latest values of the other currencies also return to their
    // recorded starts.
    m_newBankValue = m_moneyAtStartOfStage;
}

std::int64_t BaseBank::GetMoneyEarnedOnCurrentStage(std::string_view currencyId) const {
    const auto start = m_moneyAtStartOfStage.find(currencyId);
    const auto latest = m_newBankValue.find(currencyId);
    // A currency without a recorded start counts as 0 earned, even if its balance changed.
    // Otherwise a start of 100 and a latest of 140 give 40, and spending can make the result
    // negative.
    if (start == m_moneyAtStartOfStage.end() || latest == m_newBankValue.end()) return 0;
    return latest->second - start->second;
}

void BaseBank::HandleGameStarted() {
    SetStageStartingMoney();
}

void BaseBank::HandleBankValueChanged(std::int64_t /*newValue*/, const std::string& currencyId,
                                      std::int64_t /*diffAmount*/) {
    // The balance is fetched again, so the stored value comes from the bank and not from the
    // event's arguments.
    RecordMoney(currencyId, m_newBankValue);
}

void BaseBank::SendBankAnalytics(std::string_view eventType, std::int64_t money, std::int64_t total,
                                 std::string_view context, std::string_view rewardType) {
    ZVCore::Umbrella::GameSettingsAccess* settingsAccess = ZVCore::Umbrella::GameSettings();
    const auto settings = settingsAccess ? settingsAccess->GetGameSettings() : nullptr;
    if (!settings || !settings->gameCoreSettings || !settings->gameCoreSettings->enableBankAnalytics) return;
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::make_shared<ZVAnalytics::Analytics::BankTransactionSchema>(
            eventType, Saturate32(money), total, context, rewardType));
}

} // namespace ZVGameCore
