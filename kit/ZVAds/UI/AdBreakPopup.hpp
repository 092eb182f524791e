// The popup shown before an interstitial at locations that enable it: it pays coins for watching the
// interstitial (autoplay, collect or "no thanks"), or offers a rewarded video instead, whose result ends
// the interstitial request without an interstitial. Settings come from "adSettings.adBreakPopupSettings"
// when the document has them. Needs the popup base, the facade (wallet, localisation, ads, core).
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ZVAds::UI {

class AdBreakPopup : public ZVCore::PopUpBase {
public:
    using Callback = std::function<void()>;

    static constexpr const char* AD_BREAK_RV_LOCATION = "ad_break_popup";
    static constexpr const char* REWARD_EARNED_CONTEXT = "ad_break_popup";
    static constexpr const char* TEXT_COLLECT = "AdBreakPopup.CollectButton";
    static constexpr const char* TEXT_CONTINUE = "AdBreakPopup.ContinueButton";

    // Editor-set references.
    eng::Handle<eng::Object> m_rewardButton;
    eng::Handle<eng::Object> m_noThanksButton;
    eng::Handle<eng::Object> m_interstitialRewardCoinDisplayUI;
    eng::Handle<eng::Object> m_collectButton;
    eng::Handle<eng::UIText> m_interstitialRewardText;
    eng::Handle<eng::UIText> m_rvRewardText;
    eng::Handle<eng::UIText> m_noThanksRewardText;
    eng::Handle<eng::UIText> m_collectButtonText;
    eng::Handle<eng::UIImage> m_adBreakPopUpBackgroundImage;
    // Editor values, replaced by the settings when the document has them.
    std::string m_backgroundColorHexCode;
    bool m_enableRVOption = false;
    bool m_isCollectButtonEnabled = false;
    bool m_noRewardOffered = false;
    std::int32_t m_minRewardAmountInt = 0;
    std::int32_t m_minRewardAmountRV = 0;
    std::int32_t m_backgroundTransparency = 100;
    float m_rewardPercentageInt = 0.0f;
    float m_rewardPercentageRV = 0.0f;
    std::int64_t m_autoplayIntAfterMs = 0;
    std::int64_t m_delayUntilNoThanksMs = 0;

    void Initialize(Callback interstitialAdShowHandler, Callback rewardAdCallback);
    void OnCollectButtonPressed();
    void OnRewardAdButtonPressed();
    void OnNoThanksButtonPressed();

    [[nodiscard]] float MoneyEarnedInt() const noexcept { return m_moneyEarnedInt; }
    [[nodiscard]] float MoneyEarnedRV() const noexcept { return m_moneyEarnedRV; }
    // "#RRGGBB" or "#RRGGBBAA" (also "#RGB"); none when it does not parse.
    [[nodiscard]] static std::optional<eng::Colour> ParseHtmlColour(const std::string& text);
    // 10 x the nearest integer (halves to even) of percentage x balance / 1000, raised to the minimum.
    [[nodiscard]] static float RewardAmount(float percentage, std::int64_t balance, std::int32_t minimum);

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    void SetupBackground();
    void ComputeAmounts();
    void SetupRewardOption();
    void Autoplay();
    eng::Routine WaitThenShowNoThanks();
    eng::Routine WaitThenAutoplay();
    void RunShowHandler();
    void GiveAdWatchedReward();
    void Finish();

    eng::RoutineHandle m_noThanksDelayCoroutine;
    eng::RoutineHandle m_showIntCoroutine;
    Callback m_interstitialAdShowHandler;
    Callback m_rewardAdCallback;
    float m_moneyEarnedInt = 0.0f;
    float m_moneyEarnedRV = 0.0f;
    bool m_done = false;
    bool m_showHandlerRan = false;
};

} // namespace ZVAds::UI
