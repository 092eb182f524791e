/*
 * Shows the player's sound, music, haptics and privacy options and applies each press at once. The
 * first frame sets every toggle to its resting pose from the facade's areas; a press then flips
 * the state in its area and slides the toggle to match. No setting is cached in the popup, so the
 * areas remain the one source of truth. Each area may be absent, and its pointer is tested before
 * use.
 */
#include "kit/ZVUserInterface/PopUpSettings.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GDPRAccess.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/SoundListClip.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettings/CoreSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVUserInterface/FeedbackEmail.hpp"

namespace ZVUserInterface {
namespace {

using ZVCore::Umbrella;
using ZVCore::Zorvel;

void PlayPositive() {
    ZVCore::PlaySoundListClip(&ZVAudio::AudioSoundList::ButtonPositive);
}

void PlayNegative() {
    ZVCore::PlaySoundListClip(&ZVAudio::AudioSoundList::ButtonNegative);
}

// Puts a toggle in its resting pose without sound, unlike Slide, which answers a press. A toggle
// that is not set in the editor is skipped.
void Show(const eng::Handle<ZVCore::UIAnimator>& toggle, bool active, bool on) {
    ZVCore::UIAnimator* animator = toggle.Get();
    if (!animator) return;
    animator->Owner().SetActive(active);
    // The object is activated first, and a hidden toggle gets no animation.
    if (active) animator->PlayAnimation(on ? PopUpSettings::ANIM_ON : PopUpSettings::ANIM_OFF);
}

// A toggle pressed: the new state slides in and its sound plays.
void Slide(const eng::Handle<ZVCore::UIAnimator>& toggle, bool on) {
    if (ZVCore::UIAnimator* animator = toggle.Get())
        animator->PlayAnimation(on ? PopUpSettings::ANIM_SLIDEON : PopUpSettings::ANIM_SLIDEOFF);
    // The sound follows the new state even when the toggle has no animator.
    if (on)
        PlayPositive();
    else
        PlayNegative();
}

bool Online() {
    return eng::Device::Profile().reachability != eng::Reachability::None;
}

} // namespace

void PopUpSettings::OnFirstFrame() {
    ConfigureSound();
    ConfigureHaptic();
    ConfigurePrivacy();
    PlayPositive();
}

// Visibility and pose have separate sources: the remote settings decide whether a toggle appears,
// the audio area whether it reads on. With settings but no audio area, an enabled toggle appears
// in the off pose; with no settings both are hidden.
void PopUpSettings::ConfigureSound() {
    const auto settings = Zorvel::GetGameSettings();
    const auto* audioSettings = settings ? settings->audioSettings.get() : nullptr;
    Umbrella::AudioAccess* audio = Umbrella::Audio();
    Show(m_soundToggle, audioSettings && audioSettings->enableSFX, audio && audio->SFXEnabled());
    Show(m_musicToggle, audioSettings && audioSettings->enableMusic, audio && audio->MusicEnabled());
}

void PopUpSettings::ConfigureHaptic() {
    // Haptics are supported where the haptics area runs.
    Umbrella::HapticsAccess* haptics = Umbrella::Haptics();
    // The group is switched before the toggle is tested, because ActiveInHierarchy below also
    // depends on the toggle's parents.
    if (eng::Object* group = m_hapticToggleGroup.Get()) group->SetActive(haptics != nullptr);
    ZVCore::UIAnimator* toggle = m_hapticToggle.Get();
    if (toggle && toggle->Owner().ActiveInHierarchy())
        toggle->PlayAnimation(haptics && haptics->GetEnabled() ? ANIM_ON : ANIM_OFF);
}

void PopUpSettings::ConfigurePrivacy() {
    eng::Object* button = m_privacyPolicyButton.Get();
    if (!button) return;
    Umbrella::GDPRAccess* gdpr = Umbrella::GDPR();
    eng::UIText* text = nullptr;
    // Takes the label from the first direct child that has a UIText. The assignment inside the
    // condition leaves text null when no child matches, and the label is then left alone.
    for (eng::Object* child : button->Children())
        if ((text = child->GetComponent<eng::UIText>())) break;
    // Without a consent area the label is blanked, but the button itself stays visible.
    if (text) text->SetText(gdpr ? gdpr->GetPrivacyButtonText() : std::string());
}

void PopUpSettings::OnSoundTogglePressed() {
    Umbrella::AudioAccess* audio = Umbrella::Audio();
    if (!audio) return;
    audio->SetSFXEnabled(!audio->SFXEnabled());
    // The state is read back after the change, so the toggle shows what the audio area now holds,
    // not what was asked for. The music and haptics handlers do the same.
    Slide(m_soundToggle, audio->SFXEnabled());
}

void PopUpSettings::OnMusicTogglePressed() {
    Umbrella::AudioAccess* audio = Umbrella::Audio();
    if (!audio) return;
    audio->SetMusicEnabled(!audio->MusicEnabled());
    Slide(m_musicToggle, audio->MusicEnabled());
}

void PopUpSettings::OnHapticTogglePressed() {
    Umbrella::HapticsAccess* haptics = Umbrella::Haptics();
    if (!haptics) return;
    haptics->SetEnabled(!haptics->GetEnabled());
    Slide(m_hapticToggle, haptics->GetEnabled());
}

void PopUpSettings::OnEmailPressed() {
    // Offline, an info popup and the negative sound replace the e-mail, and no link is built.
    if (!Online()) {
        Zorvel::ShowPopUpInfo(nullptr, {});
        PlayNegative();
        return;
    }
    // The game name is looked up first because it fills the subject text. The body text takes the
    // player id, which is empty without a server area.
    const std::string gameName = Zorvel::GetLocalisedText(TEXT_GAMENAME);
    OpenFeedbackEmail(Zorvel::GetLocalisedText(TEXT_EMAIL_RECIPIENT),
                      Zorvel::GetLocalisedText(TEXT_EMAIL_SUBJECT, {gameName}),
                      Zorvel::GetLocalisedText(TEXT_EMAIL_BODY, {BackendPlayerId()}));
    PlayPositive();
}

void PopUpSettings::OnPrivacyPolicyPressed() {
    if (Umbrella::GDPRAccess* gdpr = Umbrella::GDPR()) gdpr->OnPrivacyButtonClicked();
}

void PopUpSettings::OnClosePressed() {
    Close(true);
    PlayNegative();
}

void SettingsButton::OnPress() {
    // A null result means no popup was made; the press then has no effect beyond the log entry.
    if (!ZVCore::PopUpBase::ShowPopup<PopUpSettings>(PopUpSettings::POPUP_PATH, nullptr))
        eng::Log(eng::LogLevel::Error, "SettingsButton",
                 std::string("no popup template at ") + PopUpSettings::POPUP_PATH);
}

} // namespace ZVUserInterface
