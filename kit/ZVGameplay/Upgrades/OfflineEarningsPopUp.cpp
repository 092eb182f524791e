/*
 * Works out the money earned while the player was away, shows it and pays it out once. Configure
 * sets the amount and hands the reward buttons two callbacks; the success callback and the
 * continue button both end in OnVideoSuccess, which pays, reports and closes. A static flag
 * records that a popup is up, and UpgradeManager reads it before it opens another.
 */
#include "kit/ZVGameplay/Upgrades/OfflineEarningsPopUp.hpp"

#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeSchemas.hpp"
#include "kit/ZVGameplay/Utils/NumberFormat.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZVGameplay {

bool OfflineEarningsPopUp::s_isShowing = false;
// The flag is static and outlives a popup, so the reset hook has to put it back to false.
const eng::ResetHookId OfflineEarningsPopUp::s_resetHook =
    eng::StaticRegistry::Register("OfflineEarningsPopUp", [] { s_isShowing = false; });

namespace {

using Action = ZVAnalytics::Analytics::PlayerInteractionSchema::InteractionAction;

Action ActionOf(VideoEarningsButtons::ButtonTypePressed button) {
    switch (button) {
    case VideoEarningsButtons::ButtonTypePressed::DOUBLE:
        return Action::DOUBLE;
    case VideoEarningsButtons::ButtonTypePressed::TRIPLE:
        return Action::TRIPLE;
    default:
        return Action::COLLECT;
    }
}

std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::int32_t OfflineEarningsPopUp::Earnings(std::int64_t seconds, float earningsPerMinute) {
    // Written as a negated comparison so that NaN also ends here and never reaches the integer
    // cast below.
    if (seconds <= 0 || !(earningsPerMinute > 0.0f)) return 0;
    const float rounded = std::nearbyint(earningsPerMinute);
    // As a float the bound is 2^31, so larger rates and infinity become the 32-bit maximum before
    // the cast.
    const std::int64_t perMinute = rounded >= 2147483647.0f ? std::numeric_limits<std::int32_t>::max()
                                                            : static_cast<std::int64_t>(rounded);
    std::int64_t amount = 0;
    // The division drops a started minute: 150 seconds at 2.6 per minute pays 3 * 2 = 6. Both
    // factors are non-negative here, so an overflow can only mean too large.
    if (__builtin_mul_overflow(perMinute, seconds / 60, &amount))
        return std::numeric_limits<std::int32_t>::max();
    return Clamp32(amount);
}

void OfflineEarningsPopUp::OnCreate() {
    PopUpBase::OnCreate();
    s_isShowing = true;
}

void OfflineEarningsPopUp::Configure(std::int64_t time, float earningsPerMinute,
                                     std::shared_ptr<const Settings> settings) {
    m_amount = Earnings(time, earningsPerMinute);
    if (eng::UIText* text = m_amountUI.Get())
        text->SetText(m_symbol + FormatWholeNumber(m_amount, m_earnedAmountFormat));
    s_isShowing = true;
    VideoEarningsButtons* buttons = m_earningsButtons.Get();
    // Without buttons or settings the amount still shows, and the continue button can still pay
    // it.
    if (!buttons || !settings) return;
    // The callbacks hold a handle rather than `this`, because an ad can end after the popup is
    // gone.
    const eng::Handle<OfflineEarningsPopUp> self(*this);
    buttons->Config(
        m_amount, std::move(settings),
        [self](VideoEarningsButtons::ButtonTypePressed button) {
            if (OfflineEarningsPopUp* popup = self.Get()) popup->OnButtonSelection(button);
        },
        [self](VideoEarningsButtons::ButtonTypePressed button, int multiplier) {
            if (OfflineEarningsPopUp* popup = self.Get()) popup->OnVideoSuccess(button, multiplier);
        },
        false, nullptr, 0.0f);
}

void OfflineEarningsPopUp::Pay(std::int64_t amount) {
    ZVCore::Umbrella::GameCoreAccess* core = ZVCore::Umbrella::GameCore();
    ZVCore::Umbrella::GameCoreAccess::BankAccess* bank = core ? core->Bank() : nullptr;
    if (ZVGameCore::BaseBank* wallet = bank ? bank->BaseBank() : nullptr)
        wallet->AddMoney(amount, "none", "collect", {});
}

void OfflineEarningsPopUp::OnButtonSelection(VideoEarningsButtons::ButtonTypePressed) {
    // Nothing is paid on the press itself: a double or triple pays once its ad was watched, so the
    // popup stays open (and pays nothing twice) while the ad runs or after it failed or was skipped.
}

void OfflineEarningsPopUp::OnVideoSuccess(VideoEarningsButtons::ButtonTypePressed button, int multiplier) {
    // Continue and an ad's success can both arrive for the same popup; the first one sets the flag
    // and later ones do nothing.
    if (m_paid) return;
    m_paid = true;
    // Widened before multiplying: 2,000,000,000 tripled is 6,000,000,000, which 32 bits can't
    // hold. A multiplier below 1 counts as 1.
    const std::int64_t total = static_cast<std::int64_t>(m_amount) * std::max(multiplier, 1);
    // Moves the time stamp to now, so the absence being paid isn't counted again by the next
    // check.
    UpgradeManager::ResetOfflineTime();
    Pay(total);
    // The wallet gets the full total; the reported figure is cut to 32 bits.
    PostInteraction(EARNINGS_CONTEXT, ActionOf(button), Clamp32(total));
    s_isShowing = false;
    Close(true);
}

void OfflineEarningsPopUp::OnContinueButtonPressed() {
    OnVideoSuccess(VideoEarningsButtons::ButtonTypePressed::COLLECT, 1);
}

void OfflineEarningsPopUp::OnDestroy() {
    PopUpBase::OnDestroy();
    // Covers a popup that goes away without having paid; otherwise no later popup could open.
    s_isShowing = false;
}

} // namespace ZVGameplay
