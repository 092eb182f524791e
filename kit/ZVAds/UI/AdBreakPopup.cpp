/*
 * Runs a popup that offers a share of the player's balance around an ad break. OnEnable copies the
 * settings, which Initialize then reads to compute the amounts and set up the buttons, or to start
 * a timed autoplay when neither button option is on. The collect, no-thanks and autoplay paths run
 * the interstitial handler, pay and close at once, while the rewarded path waits for the ad's
 * result. m_done lets one button answer through, and OnDestroy settles a callback that is still
 * pending.
 */
#include "kit/ZVAds/UI/AdBreakPopup.hpp"

#include "engine/core/Object.hpp"
#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVAds/AdsSettings.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"

#include <cmath>
#include <utility>

namespace ZVAds::UI {

using ZVCore::Umbrella;

namespace {

ZVGameCore::BaseBank* Bank() {
    Umbrella::GameCoreAccess* gameCore = Umbrella::GameCore();
    Umbrella::GameCoreAccess::BankAccess* bank = gameCore ? gameCore->Bank() : nullptr;
    return bank ? bank->BaseBank() : nullptr;
}

void SetActive(const eng::Handle<eng::Object>& object, bool active) {
    if (eng::Object* target = object.Get()) target->SetActive(active);
}

void SetText(const eng::Handle<eng::UIText>& text, const std::string& value) {
    if (eng::UIText* target = text.Get()) target->SetText(value);
}

// Drops any fraction, as the cast in GiveAdWatchedReward does, so text and payout agree.
std::string Plain(float amount) {
    return std::to_string(static_cast<std::int64_t>(amount));
}

void StopOn(eng::RoutineHandle& handle) {
    if (handle.IsRunning())
        if (ZVCore::CoroutineHelper* runner = ZVCore::CoroutineHelper::ExistingInstance())
            runner->Stop(handle);
    handle = {};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Takes 3, 4, 6 or 8 hex digits after the hash sign. Short forms double each digit, so #f80
// becomes ff8800 and gives red 1, green 136/255 and blue 0. Alpha stays 1 when not given, and a
// wrong length or a non-hex character yields no colour.
std::optional<eng::Colour> AdBreakPopup::ParseHtmlColour(const std::string& text) {
    if (text.size() < 2 || text.front() != '#') return std::nullopt;
    std::string hex = text.substr(1);
    if (hex.size() == 3 || hex.size() == 4) {
        std::string wide;
        for (char c : hex)
            wide += std::string(2, c);
        hex = wide;
    }
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return eng::Colour{channels[0], channels[1], channels[2], channels[3]};
}

// Rounds the share to tens by rounding a tenth of it and scaling back: 5 percent of 1234 is 61.7,
// so 6.17 becomes 6 and the result 60. The minimum is applied last and is not rounded, so a
// minimum of 75 gives 75 here.
float AdBreakPopup::RewardAmount(float percentage, std::int64_t balance, std::int32_t minimum) {
    const float raw = percentage * static_cast<float>(balance) / 100.0f / 10.0f;
    float amount = std::isfinite(raw) ? 10.0f * std::nearbyint(raw) : 0.0f;
    if (amount < static_cast<float>(minimum)) amount = static_cast<float>(minimum);
    return amount;
}

void AdBreakPopup::OnEnable() {
    const auto adSettings = CurrentAdSettings();
    if (!adSettings || !adSettings->adBreakPopupSettings) return;
    const auto& s = *adSettings->adBreakPopupSettings;
    m_minRewardAmountInt = s.minRewardAmountInt;
    m_minRewardAmountRV = s.minRewardAmountRV;
    m_backgroundTransparency = s.backgroundTransparency;
    m_rewardPercentageInt = s.rewardPercentageInt;
    m_rewardPercentageRV = s.rewardPercentageRV;
    m_enableRVOption = s.enableRVOption;
    m_noRewardOffered = s.noRewardOffered;
    m_isCollectButtonEnabled = s.enableCollectButton;
    m_autoplayIntAfterMs = s.autoplayIntAfterMs;
    m_delayUntilNoThanksMs = s.delayUntilNoThanksMs;
    if (s.backgroundColorHexCode) m_backgroundColorHexCode = *s.backgroundColorHexCode;
}

void AdBreakPopup::Initialize(Callback interstitialAdShowHandler, Callback rewardAdCallback) {
    m_interstitialAdShowHandler = std::move(interstitialAdShowHandler);
    m_rewardAdCallback = std::move(rewardAdCallback);
    SetupBackground();
    ComputeAmounts();
    if (!m_isCollectButtonEnabled && !m_enableRVOption) {
        Autoplay();
        return;
    }
    SetActive(m_collectButton, m_isCollectButtonEnabled && !m_enableRVOption);
    if (Umbrella::LocalisationAccess* localisation = Umbrella::Localisation())
        SetText(m_collectButtonText,
                localisation->GetLocalisedString(m_noRewardOffered ? TEXT_CONTINUE : TEXT_COLLECT));
    SetupRewardOption();
}

void AdBreakPopup::SetupBackground() {
    const std::optional<eng::Colour> colour = ParseHtmlColour("#" + m_backgroundColorHexCode);
    eng::UIImage* image = m_adBreakPopUpBackgroundImage.Get();
    if (!colour || !image) return;
    eng::Colour c = *colour;
    // The percentage replaces any alpha parsed from the hex code: 80 gives 0.8.
    c.a = static_cast<float>(m_backgroundTransparency) / 100.0f;
    image->SetColour(c);
}

// Fixes the amounts up front, so the later payout matches the text shown even if the balance
// changes meanwhile. Without a bank the balance counts as 0 and the minimums decide.
void AdBreakPopup::ComputeAmounts() {
    if (m_noRewardOffered) {
        SetActive(m_interstitialRewardCoinDisplayUI, false);
        return;
    }
    ZVGameCore::BaseBank* bank = Bank();
    const std::int64_t balance = bank ? bank->FetchCurrentMoney(bank->GetGameRewardCurrencyID()) : 0;
    m_moneyEarnedInt = RewardAmount(m_rewardPercentageInt, balance, m_minRewardAmountInt);
    m_moneyEarnedRV = RewardAmount(m_rewardPercentageRV, balance, m_minRewardAmountRV);
    SetText(m_interstitialRewardText, Plain(m_moneyEarnedInt));
    if (m_enableRVOption) {
        SetText(m_rvRewardText, Plain(m_moneyEarnedRV));
        SetText(m_noThanksRewardText, Plain(m_moneyEarnedInt));
    }
}

void AdBreakPopup::SetupRewardOption() {
    if (!m_enableRVOption || m_noRewardOffered) return;
    SetActive(m_interstitialRewardCoinDisplayUI, false);
    SetActive(m_rewardButton, true);
    // A repeated Initialize during the delay must not start a second routine.
    if (m_noThanksDelayCoroutine.IsRunning()) return;
    if (ZVCore::CoroutineHelper* runner = ZVCore::CoroutineHelper::Instance())
        m_noThanksDelayCoroutine = runner->Run(WaitThenShowNoThanks());
}

eng::Routine AdBreakPopup::WaitThenShowNoThanks() {
    // The setting is in milliseconds and the wait in seconds, so 1500 becomes 1.5.
    co_await eng::WaitRealSeconds(static_cast<double>(m_delayUntilNoThanksMs) / 1000.0);
    SetActive(m_noThanksButton, true);
}

void AdBreakPopup::Autoplay() {
    StopOn(m_showIntCoroutine);
    if (ZVCore::CoroutineHelper* runner = ZVCore::CoroutineHelper::Instance())
        m_showIntCoroutine = runner->Run(WaitThenAutoplay());
}

eng::Routine AdBreakPopup::WaitThenAutoplay() {
    co_await eng::WaitRealSeconds(static_cast<double>(m_autoplayIntAfterMs) / 1000.0);
    // Cleared first, since Finish may lead to OnDestroy, where StopOn would otherwise act on the
    // routine that is still executing this code.
    m_showIntCoroutine = {};
    RunShowHandler();
    GiveAdWatchedReward();
    Finish();
}

// m_done is set before the handler runs, so a press arriving from inside it is ignored, and the
// exchange empties the member so that it cannot run twice. m_showHandlerRan tells OnDestroy not to
// call the reward callback as well.
void AdBreakPopup::RunShowHandler() {
    if (m_done) return;
    m_done = true;
    m_showHandlerRan = true;
    if (Callback handler = std::exchange(m_interstitialAdShowHandler, nullptr)) handler();
}

void AdBreakPopup::OnCollectButtonPressed() {
    if (m_done) return;
    StopOn(m_showIntCoroutine);
    RunShowHandler();
    GiveAdWatchedReward();
    Finish();
}

void AdBreakPopup::OnNoThanksButtonPressed() {
    if (m_done) return;
    // GiveAdWatchedReward picks the amount by this flag. SetupRewardOption shows this button with
    // the flag on, so the flip turns it off and the interstitial amount is paid instead of the
    // rewarded one.
    m_enableRVOption = !m_enableRVOption;
    RunShowHandler();
    GiveAdWatchedReward();
    Finish();
}

void AdBreakPopup::OnRewardAdButtonPressed() {
    if (m_done) return;
    // Set without m_showHandlerRan, so OnDestroy still calls the reward callback if the popup goes
    // away before the ad answers.
    m_done = true;
    StopOn(m_showIntCoroutine);
    Umbrella::AdsAccess* ads = Umbrella::Ads();
    // The answer may arrive after the popup is destroyed; the null check then ends the lambda, as
    // OnDestroy has already settled the callback.
    const eng::Handle<AdBreakPopup> self(*this);
    auto answered = [self](ZVCore::AdVideoResult result) {
        AdBreakPopup* popup = self.Get();
        if (!popup) return;
        switch (result) {
        case ZVCore::AdVideoResult::Finished:
            popup->GiveAdWatchedReward();
            break;
        case ZVCore::AdVideoResult::Skipped:
            break;
        case ZVCore::AdVideoResult::FailedNoInternet:
            if (Umbrella::CoreAccess* core = Umbrella::Core()) core->ShowPopUpInfo(nullptr, {});
            break;
        case ZVCore::AdVideoResult::Failed:
        default:
            if (Umbrella::CoreAccess* core = Umbrella::Core()) {
                Umbrella::LocalisationAccess* localisation = Umbrella::Localisation();
                core->ShowPopUpInfo(
                    nullptr, localisation ? localisation->GetLocalisedString("PopupNoConnection.NoAdToShow")
                                          : std::string());
            }
            break;
        }
        // Each result ends the request and closes the popup, but only Finished pays. Emptying the
        // member first keeps OnDestroy from calling it again.
        if (Callback callback = std::exchange(popup->m_rewardAdCallback, nullptr)) callback();
        popup->Finish();
    };
    if (!ads) {
        answered(ZVCore::AdVideoResult::Failed);
        return;
    }
    ads->ShowRewardAd(AD_BREAK_RV_LOCATION, answered);
}

void AdBreakPopup::GiveAdWatchedReward() {
    if (m_noRewardOffered) return;
    const auto amount = static_cast<std::int64_t>(m_enableRVOption ? m_moneyEarnedRV : m_moneyEarnedInt);
    AdEvents::SendAdBreakFinished(amount);
    if (ZVGameCore::BaseBank* bank = Bank())
        bank->AddMoney(amount, REWARD_EARNED_CONTEXT, "collect", bank->GetGameRewardCurrencyID());
}

void AdBreakPopup::Finish() {
    Close(true);
}

void AdBreakPopup::OnDestroy() {
    PopUpBase::OnDestroy();
    // Both routines use this object after their wait, so they must not outlive it.
    StopOn(m_noThanksDelayCoroutine);
    StopOn(m_showIntCoroutine);
    // Gone without an answer (destroyed from outside): the interstitial request still ends.
    m_interstitialAdShowHandler = nullptr;
    // Already empty when an ad result has called it; after collect, no thanks or autoplay,
    // m_showHandlerRan blocks the call.
    if (Callback callback = std::exchange(m_rewardAdCallback, nullptr); callback && !m_showHandlerRan)
        callback();
}

} // namespace ZVAds::UI
