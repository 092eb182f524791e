/*
 * Runs one earnings offer at a time. Config stores the amount, settings and callbacks and starts
 * two independent waits: one shows collect, the other picks and shows double or triple. Collect
 * ends at once in Finish, while double and triple first need a watched ad. Finish updates the
 * saved ignore count and then reports the multiplier. That count links one offer to the next,
 * because Reveal reads it to choose the button, so reads and writes must use the same earnings
 * type.
 */
#include "kit/ZVGameplay/Upgrades/VideoEarningsButtons.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVCore/Zorvel/SoundListClip.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/Gameplay/SettingsGuards.hpp"

namespace ZVGameplay {

using ZVCore::Zorvel;

// Like the other helpers here, does nothing when its handle is empty or its object is gone, so a
// button may lack some of its parts.
void VideoEarningsButtons::ButtonConfig::PlayAnimation(std::string_view anim) const {
    if (ZVCore::UIAnimator* animator = m_anim.Get()) animator->PlayAnimation(anim);
}

void VideoEarningsButtons::ButtonConfig::SetActive(bool active) const {
    if (eng::Object* visual = m_visual.Get()) visual->SetActive(active);
}

bool VideoEarningsButtons::ButtonConfig::IsActive() const {
    const eng::Object* visual = m_visual.Get();
    return visual && visual->ActiveSelf();
}

void VideoEarningsButtons::ButtonConfig::SetButtonText(std::string text) const {
    if (eng::UIText* label = m_text.Get()) label->SetText(std::move(text));
}

void VideoEarningsButtons::ButtonConfig::SetButtonInteractable(bool interactable) const {
    if (eng::UIButton* button = m_button.Get()) button->SetInteractable(interactable);
}

void VideoEarningsButtons::Config(std::int64_t amount, std::shared_ptr<const Settings> settings,
                                  ClickCallback onButtonClicked, SuccessCallback onVideoSuccess,
                                  bool forceTriple, FailCallback onAdFailed,
                                  float claimDelayOverrideSeconds) {
    m_amount = amount;
    m_settings = std::move(settings);
    m_onButtonClicked = std::move(onButtonClicked);
    m_videoSuccess = std::move(onVideoSuccess);
    m_onAdFailed = std::move(onAdFailed);
    m_rewardPressed = ButtonTypePressed::NONE;
    // Config may be called again while waits are pending; stopping them keeps an old delay from
    // revealing buttons early for the new offer.
    StopRoutine(m_reveal);
    StopRoutine(m_collectButtonDelay);
    const std::int64_t revealSeconds = m_settings ? m_settings->GetDoubleTripleButtonDelaySeconds() : 0;
    m_reveal = StartRoutine(Reveal(revealSeconds, forceTriple));
    // Collect's setting counts seconds, not milliseconds.
    const double collectDelay =
        claimDelayOverrideSeconds > 0.0f
            ? static_cast<double>(claimDelayOverrideSeconds)
            : static_cast<double>(m_settings ? m_settings->GetCollectButtonDelaySeconds() : 0);
    // Hidden before the routine starts, so the routine's switch to visible is the later of the
    // two.
    m_collectButton.SetActive(false);
    m_collectButtonDelay = StartRoutine(CollectDelay(collectDelay));
    m_collectButton.SetButtonText(Zorvel::GetLocalisedText(TEXT_COLLECT, {amount}));
}

eng::Routine VideoEarningsButtons::CollectDelay(double seconds) {
    co_await eng::WaitSeconds(seconds);
    m_collectButton.SetActive(true);
}

// The label uses m_amount after the wait, so an UpdateAmount during the delay still reaches it;
// collect's text was already set in Config.
eng::Routine VideoEarningsButtons::Reveal(std::int64_t seconds, bool forceTriple) {
    m_doubleButton.SetActive(false);
    m_tripleButton.SetActive(false);
    co_await eng::WaitSeconds(static_cast<double>(seconds));
    const int target = m_settings ? m_settings->ignoreDoubleTargetShowTriple : 0;
    // With a target of 3, a count of 2 offers double and 3 offers triple. Without settings the
    // target is 0, which a fresh count of 0 already meets, so triple is offered.
    const bool triple = forceTriple || Zorvel::GetInt(IGNORE_COUNT_KEY, 0, EarningsType()) >= target;
    m_videoRewardTryingToShow = triple ? ButtonTypePressed::TRIPLE : ButtonTypePressed::DOUBLE;
    const ButtonConfig& shown = triple ? m_tripleButton : m_doubleButton;
    const ButtonConfig& hidden = triple ? m_doubleButton : m_tripleButton;
    Zorvel::IncreaseRewardAdOfferedCount();
    shown.SetActive(true);
    hidden.SetActive(false);
    shown.SetButtonText(Zorvel::GetLocalisedText(triple ? TEXT_TRIPLE : TEXT_DOUBLE, {m_amount}));
    shown.SetButtonInteractable(true);
}

std::string VideoEarningsButtons::EarningsType() const {
    return m_settings ? m_settings->earningsType.value_or("") : std::string();
}

void VideoEarningsButtons::OnButtonPressed(ButtonTypePressed button) {
    if (button == ButtonTypePressed::NONE) return;
    if (m_onButtonClicked) m_onButtonClicked(button);
    ZVCore::PlaySoundListClip(&ZVAudio::AudioSoundList::ButtonPositive, true);
    // Must be set before Finish runs, since Finish takes the multiplier and the count update from
    // it.
    m_rewardPressed = button;
    if (button == ButtonTypePressed::COLLECT) {
        Finish();
        return;
    }
    const bool triple = button == ButtonTypePressed::TRIPLE;
    std::string location;
    if (m_settings)
        location = (triple ? m_settings->adLocationTriple : m_settings->adLocationDouble).value_or("");
    // The ad can end after this component is destroyed, so the handlers hold a handle instead of a
    // bare pointer.
    const eng::Handle<VideoEarningsButtons> self(*this);
    // A skipped ad answers neither handler: the buttons stay as they are and can be pressed again.
    Zorvel::ShowRewardAd(
        location,
        [self] {
            if (VideoEarningsButtons* buttons = self.Get()) buttons->Finish();
        },
        [self] {
            VideoEarningsButtons* buttons = self.Get();
            if (buttons && buttons->m_onAdFailed) buttons->m_onAdFailed();
        });
    // The handle is asked again because a handler may have run inside ShowRewardAd and destroyed
    // this component.
    if (triple && self.Get()) Zorvel::SetInt(IGNORE_COUNT_KEY, 0, EarningsType());
}

// Offline, it returns before the click callback, the sound and m_rewardPressed are touched.
// Collect goes straight to OnButtonPressed and needs no connection.
void VideoEarningsButtons::OnRewardAdPressed(ButtonTypePressed button) {
    if (eng::Device::Profile().reachability == eng::Reachability::None) {
        Zorvel::ShowPopUpInfo(nullptr, {});
        return;
    }
    OnButtonPressed(button);
}

void VideoEarningsButtons::Finish() {
    const std::string type = EarningsType();
    if (m_rewardPressed != ButtonTypePressed::DOUBLE) Zorvel::IncrementAndSetInt(IGNORE_COUNT_KEY, 1, type);
    // Comes after the increment so that the reset wins: once a triple offer is completed, by
    // collect or by ad, counting starts again from 0.
    if (m_videoRewardTryingToShow == ButtonTypePressed::TRIPLE && m_settings &&
        m_settings->resetDoubleIgnoreCount)
        Zorvel::SetInt(IGNORE_COUNT_KEY, 0, type);
    // The enum value doubles as the multiplier, so TRIPLE passes 3. The callback runs last, when
    // the saved count is already final.
    const ButtonTypePressed pressed = m_rewardPressed;
    if (m_videoSuccess) m_videoSuccess(pressed, static_cast<int>(pressed));
}

// Both routines use this component's members after their waits, so they must not resume once it is
// gone.
void VideoEarningsButtons::OnDestroy() {
    StopRoutine(m_collectButtonDelay);
    StopRoutine(m_reveal);
}

} // namespace ZVGameplay
