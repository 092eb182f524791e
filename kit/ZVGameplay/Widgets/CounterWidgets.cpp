/*
 * Counters and a progress bar that roll from a displayed value towards a target. Change events and
 * initial reads set the target, m_value, while a routine moves m_followValue closer after each
 * delay and redraws; what is drawn is m_followValue. Each widget subscribes before it reads its
 * starting value, sets both values to it so that nothing rolls at the start, then launches the
 * routine. The tokens from subscribing are handed back on destruction.
 */
#include "kit/ZVGameplay/Widgets/CounterWidgets.hpp"

#include "engine/time/Time.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameplay/State/Experience.hpp"
#include "kit/ZVGameplay/State/ResourcesManager.hpp"

#include <algorithm>
#include <cmath>

namespace ZVGameplay {
namespace {

bool Approximately(float a, float b) {
    // The tolerance is a millionth of the larger magnitude but at least 1e-6, so values near zero
    // can still compare equal: at 10 it is 1e-5, at 0.5 it is 1e-6.
    return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

void SetText(const eng::Handle<eng::UIText>& text, std::string value) {
    if (eng::UIText* target = text.Get()) target->SetText(std::move(value));
}

} // namespace

std::string GroupedNumber(std::int64_t value) {
    const bool negative = value < 0;
    // Through unsigned so the smallest value has a magnitude too.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever the digits left form whole groups of three: 1234567 has seven
        // digits, so commas precede indices 1 and 4, giving 1,234,567. The sign is added
        // afterwards and does not count as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

// Replaces everything from the first to the last # or 0 with the number and keeps the text around
// it: 1234 with "$#,##0 left" gives "$1,234 left". A comma inside that span asks for grouping. The
// span sets no digit count or decimals, so 12 with "0.00" gives 12.
std::string FormatNumber(std::int64_t value, std::string_view format) {
    const std::size_t first = format.find_first_of("#0");
    // Without a placeholder the bare number is returned and the format's text is dropped.
    if (first == std::string_view::npos) return std::to_string(value);
    const std::size_t last = format.find_last_of("#0");
    const bool grouped = format.substr(first, last - first + 1).find(',') != std::string_view::npos;
    return std::string(format.substr(0, first)) + (grouped ? GroupedNumber(value) : std::to_string(value)) +
           std::string(format.substr(last + 1));
}

// ---- RollingCounter ----

void RollingCounter::SetValue(std::int64_t newValue, bool animate) {
    if (animate) {
        // A new target first completes the previous roll: showing 40 on the way to 100, a change
        // to 150 jumps to 100 and rolls on from there. Repeating the same target leaves the
        // current roll undisturbed.
        if (newValue != m_value) m_followValue = m_value;
    } else {
        m_followValue = newValue;
    }
    m_value = newValue;
    RefreshText();
}

void RollingCounter::StartRolling() {
    StartRoutine(Roll());
}

eng::Routine RollingCounter::Roll() {
    while (true) {
        co_await eng::WaitSeconds(m_valueDelay);
        if (m_followValue == m_value) continue;
        // At least 1, since it divides the gap below.
        const std::int64_t speed = std::max(m_valueInterpSpeed, 1);
        std::int64_t gap = 0;
        if (__builtin_sub_overflow(m_value, m_followValue, &gap)) {
            // A gap wider than the integers hold: show the target at once.
            m_followValue = m_value;
        } else {
            std::int64_t step = gap / speed;
            // Integer division gives 0 once the gap is smaller than the speed, and the counter
            // would stall short of its target. With speed 10, a gap of 100 moves by 10, then 9,
            // and a gap of 7 moves by 1. No step exceeds the gap, so the target is not overshot.
            if (step == 0) step = gap > 0 ? 1 : -1;
            m_followValue += step;
        }
        HapticTick();
        RefreshText();
    }
}

void RollingCounter::HapticTick() {
    if (!m_hapticsEnabled) return;
    m_hapticTimer += eng::Time::DeltaTime();
    if (m_hapticTimer >= m_timeBetweenHaptics) {
        ZVCore::Zorvel::TriggerHaptics(m_hapticType);
        // Subtracting instead of resetting carries the excess over: 0.12 against an interval of
        // 0.1 leaves 0.02.
        m_hapticTimer -= m_timeBetweenHaptics;
    }
}

// ---- CoinWidget ----

void CoinWidget::OnFirstFrame() {
    m_token = ZVGameCore::GameCoreEvents::MoneyValueChanged.Subscribe(this, &CoinWidget::HandleMoneyEarned);
    // Subscribing waits for the first frame, so this flag tells OnDestroy whether there is a token
    // to give back.
    m_subscribed = true;
    // Stays 0 if the core, the bank or the wallet is absent.
    std::int64_t balance = 0;
    if (ZVCore::Umbrella::GameCoreAccess* core = ZVCore::Umbrella::GameCore())
        if (ZVCore::Umbrella::GameCoreAccess::BankAccess* bank = core->Bank())
            if (ZVGameCore::BaseBank* wallet = bank->BaseBank()) balance = wallet->FetchCurrentMoney({});
    m_value = m_followValue = balance;
    if (m_valueInterpSpeed < 2) m_valueInterpSpeed = 1;
    RefreshText();
    StartRolling();
}

void CoinWidget::OnDestroy() {
    if (m_subscribed) ZVGameCore::GameCoreEvents::MoneyValueChanged.Unsubscribe(m_token);
}

void CoinWidget::HandleMoneyEarned(std::int64_t rewardAmount, const std::string& /*currencyID*/,
                                   std::int64_t /*diffAmount*/) {
    // The first argument is taken as the new balance to roll to, not as an amount to add.
    SetValue(rewardAmount, true);
}

void CoinWidget::RefreshText() {
    // The localised form takes grouping and surrounding text from the translated format; the plain
    // one prints ungrouped digits between prefix and suffix.
    if (m_localised)
        SetText(m_currentMoney, FormatNumber(m_followValue, ZVCore::Zorvel::GetLocalisedText(MONEY_FORMAT)));
    else
        SetText(m_currentMoney, m_currencyPrefix + std::to_string(m_followValue) + m_currencySuffix);
}

// ---- ResourcesWidget ----

void ResourcesWidget::OnCreate() {
    m_token = ResourcesManager::ResourceValueChanged.Subscribe(this, &ResourcesWidget::HandleResourceChanged);
    Init();
    StartRolling();
}

void ResourcesWidget::OnDestroy() {
    ResourcesManager::ResourceValueChanged.Unsubscribe(m_token);
}

void ResourcesWidget::Init() {
    const ResourcesManager* resources = ResourcesManager::Instance();
    m_value = m_followValue = resources ? resources->GetResource(m_resource) : 0;
    RefreshText();
}

void ResourcesWidget::HandleResourceChanged(const std::string& resource, std::int64_t newAmmount) {
    // The event is shared by all resources, so changes to others are ignored here.
    if (resource == m_resource) SetValue(newAmmount, true);
}

void ResourcesWidget::RefreshText() {
    SetText(m_currentValue, m_resourcePrefix + GroupedNumber(m_followValue) + m_resourceSuffix);
}

// ---- ExperienceWidget ----

void ExperienceWidget::OnCreate() {
    m_xpToken = ExperienceManager::XPChanged.Subscribe(this, &ExperienceWidget::HandleXPChanged);
    m_levelToken = ExperienceManager::LevelUp.Subscribe(this, &ExperienceWidget::HandleLevelUp);
    Init();
    StartRoutine(Roll());
}

void ExperienceWidget::OnDestroy() {
    ExperienceManager::XPChanged.Unsubscribe(m_xpToken);
    ExperienceManager::LevelUp.Unsubscribe(m_levelToken);
}

void ExperienceWidget::Init() {
    const ExperienceManager* experience = ExperienceManager::ExistingInstance();
    const int level = experience ? experience->Level() : 0;
    // Levels count from 0 internally and from 1 on screen: level 0 shows 1 here and 2 as the next.
    SetText(m_levelText, m_prefix + " " + std::to_string(level + 1) + " " + m_suffix);
    SetText(m_nextLevelText, m_prefix + " " + std::to_string(level + 2) + " " + m_suffix);
    // Set without animation, so the bar takes up the current fraction at once, also after a
    // level-up.
    SetValue(experience ? experience->CurrentXPNormalized() : 0.0f, false);
}

void ExperienceWidget::HandleLevelUp(int /*level*/, int /*reward*/) {
    // Reads everything again from the manager, so the event's arguments are not needed.
    Init();
}

void ExperienceWidget::SetValue(float newValue, bool animate) {
    if (animate) {
        if (!Approximately(newValue, m_value)) m_followValue = m_value;
    } else {
        m_followValue = newValue;
    }
    m_value = newValue;
    RefreshFill();
}

void ExperienceWidget::RefreshFill() {
    if (eng::UIImage* image = m_progressImage.Get()) image->SetFillAmount(m_followValue);
}

eng::Routine ExperienceWidget::Roll() {
    while (true) {
        co_await eng::WaitSeconds(m_valueDelay);
        if (Approximately(m_value, m_followValue)) continue;
        const float gap = m_value - m_followValue;
        // Also true for a negative gap, so a falling value is shown at once and only a rising one
        // rolls.
        if (gap < m_stepValue)
            m_followValue = m_value;
        else
            m_followValue += std::max(gap / static_cast<float>(std::max(m_valueInterpSpeed, 1)), m_stepValue);
        RefreshFill();
    }
}

} // namespace ZVGameplay
