// The reward multiplier buttons: collect pays the amount, double or triple pays it after a rewarded ad.
// Collect appears after its delay; after the reveal delay the double button (or, once the double offer
// was ignored often enough, the triple) appears. The completion callback runs once per collect or
// watched ad; an ad that fails calls the failure callback; a skipped ad leaves the buttons as they are.
// Needs eng_ui, zv_core (Zorvel, UIAnimator) and the settings classes.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVGameSettings/Gameplay/VideoRewardButtonSettings.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace eng {
class Object;
class UIButton;
class UIText;
} // namespace eng
namespace ZVCore {
class UIAnimator;
}

namespace ZVGameplay {

class VideoEarningsButtons : public eng::Component {
public:
    using Settings = ZVGameSettings::GameSettings::GameSettings::VideoRewardButtonSettings;

    // The value is the reward multiplier.
    enum class ButtonTypePressed { NONE = 0, COLLECT = 1, DOUBLE = 2, TRIPLE = 3 };

    struct ButtonConfig {
        eng::Handle<ZVCore::UIAnimator> m_anim;
        eng::Handle<eng::UIText> m_text;
        eng::Handle<eng::UIButton> m_button;
        eng::Handle<eng::Object> m_visual;

        void PlayAnimation(std::string_view anim) const;
        void SetActive(bool active) const;
        void SetButtonText(std::string text) const;
        void SetButtonInteractable(bool interactable) const;
        [[nodiscard]] bool IsActive() const;
    };

    using ClickCallback = std::function<void(ButtonTypePressed)>;
    using SuccessCallback = std::function<void(ButtonTypePressed, int multiplier)>;
    using FailCallback = std::function<void()>;

    static constexpr const char* TEXT_COLLECT = "Generic.CollectButton";
    static constexpr const char* TEXT_DOUBLE = "Generic.DoubleButton";
    static constexpr const char* TEXT_TRIPLE = "Generic.TripleButton";
    static constexpr const char* IGNORE_COUNT_KEY = "double_button_ignore_count";

    // Editor-set.
    ButtonConfig m_doubleButton;
    ButtonConfig m_tripleButton;
    ButtonConfig m_collectButton;

    void Config(std::int64_t amount, std::shared_ptr<const Settings> settings, ClickCallback onButtonClicked,
                SuccessCallback onVideoSuccess, bool forceTriple, FailCallback onAdFailed,
                float claimDelayOverrideSeconds);
    void OnCollectPressed() { OnButtonPressed(ButtonTypePressed::COLLECT); }
    void OnDoublePressed() { OnRewardAdPressed(ButtonTypePressed::DOUBLE); }
    void OnTriplePressed() { OnRewardAdPressed(ButtonTypePressed::TRIPLE); }
    void OnButtonPressed(ButtonTypePressed button);
    // Needs a connection; without one the no-connection popup shows and nothing else happens.
    void OnRewardAdPressed(ButtonTypePressed button);
    // Stores the amount; the texts are not refreshed.
    void UpdateAmount(std::int64_t amount) noexcept { m_amount = amount; }

    [[nodiscard]] std::int64_t Amount() const noexcept { return m_amount; }
    [[nodiscard]] ButtonTypePressed Offering() const noexcept { return m_videoRewardTryingToShow; }

protected:
    void OnDestroy() override;

private:
    eng::Routine CollectDelay(double seconds);
    eng::Routine Reveal(std::int64_t seconds, bool forceTriple);
    void Finish();
    [[nodiscard]] std::string EarningsType() const;

    std::int64_t m_amount = 0;
    ButtonTypePressed m_rewardPressed = ButtonTypePressed::NONE;
    ButtonTypePressed m_videoRewardTryingToShow = ButtonTypePressed::NONE;
    SuccessCallback m_videoSuccess;
    FailCallback m_onAdFailed;
    ClickCallback m_onButtonClicked;
    eng::RoutineHandle m_collectButtonDelay;
    eng::RoutineHandle m_reveal;
    std::shared_ptr<const Settings> m_settings;
};

} // namespace ZVGameplay
