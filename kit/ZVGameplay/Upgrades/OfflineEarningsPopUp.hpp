// The popup that pays offline earnings: the earnings per minute (rounded) times the whole minutes away.
// Collect (or continue) pays the amount and closes; a double or triple pays two or three times the amount
// once its ad was watched and then closes; a failed or skipped ad pays nothing and leaves the popup open.
// Needs the popup base, the facade's wallet and the reward buttons.
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"
#include "kit/ZVGameSettings/Gameplay/VideoRewardButtonSettings.hpp"
#include "kit/ZVGameplay/Upgrades/VideoEarningsButtons.hpp"

#include "engine/core/Handle.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace eng {
class UIText;
}

namespace ZVGameplay {

class OfflineEarningsPopUp : public ZVCore::PopUpBase {
public:
    using Settings = ZVGameSettings::GameSettings::GameSettings::VideoRewardButtonSettings;
    static constexpr const char* EARNINGS_CONTEXT = "reward_offline_earnings";

    // Editor-set.
    eng::Handle<eng::UIText> m_amountUI;
    std::string m_earnedAmountFormat = "#,##0";
    eng::Handle<VideoEarningsButtons> m_earningsButtons;
    std::string m_symbol = "$";

    // `time` in seconds; the amount is never negative and saturates at the 32-bit maximum.
    void Configure(std::int64_t time, float earningsPerMinute, std::shared_ptr<const Settings> settings);
    void OnContinueButtonPressed();

    [[nodiscard]] static bool IsShowing() noexcept { return s_isShowing; }
    [[nodiscard]] std::int32_t Amount() const noexcept { return m_amount; }
    // The amount for a time away and a per-minute value.
    [[nodiscard]] static std::int32_t Earnings(std::int64_t seconds, float earningsPerMinute);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnButtonSelection(VideoEarningsButtons::ButtonTypePressed button);
    void OnVideoSuccess(VideoEarningsButtons::ButtonTypePressed button, int multiplier);
    static void Pay(std::int64_t amount);

    std::int32_t m_amount = 0;
    bool m_paid = false;
    static bool s_isShowing;
    static const eng::ResetHookId s_resetHook;
};

} // namespace ZVGameplay
