// The kit's settings popup: sound, music and haptics toggles, the feedback e-mail and the privacy
// button. Sound and music toggles show only when the remote settings enable them; the haptics group only
// with a haptics area. Needs the popup base and the facade (audio, haptics, consent, localisation).
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"

#include "engine/core/Handle.hpp"

namespace eng {
class UIText;
}
namespace ZVCore {
class UIAnimator;
}

namespace ZVUserInterface {

class PopUpSettings : public ZVCore::PopUpBase {
public:
    static constexpr const char* POPUP_PATH = "Prefabs/Popups/PopUpSettings";
    static constexpr const char* ANIM_ON = "On";
    static constexpr const char* ANIM_OFF = "Off";
    static constexpr const char* ANIM_SLIDEON = "SlideOn";
    static constexpr const char* ANIM_SLIDEOFF = "SlideOff";
    static constexpr const char* TEXT_EMAIL_RECIPIENT = "SettingsScreen.EmailRecipient";
    static constexpr const char* TEXT_EMAIL_SUBJECT = "SettingsScreen.EmailSubject";
    static constexpr const char* TEXT_EMAIL_BODY = "SettingsScreen.EmailBody";
    static constexpr const char* TEXT_GAMENAME = "Generic.GameName";

    // Editor-set.
    eng::Handle<ZVCore::UIAnimator> m_soundToggle;
    eng::Handle<ZVCore::UIAnimator> m_musicToggle;
    eng::Handle<ZVCore::UIAnimator> m_hapticToggle;
    eng::Handle<eng::Object> m_hapticToggleGroup;
    eng::Handle<eng::Object> m_feedbackButton;
    eng::Handle<eng::Object> m_privacyPolicyButton;

    void OnSoundTogglePressed();
    void OnMusicTogglePressed();
    void OnHapticTogglePressed();
    void OnEmailPressed();
    void OnPrivacyPolicyPressed();
    void OnClosePressed();
    void ConfigureSound();
    void ConfigureHaptic();

protected:
    void OnFirstFrame() override;

private:
    void ConfigurePrivacy();
};

// Opens the settings popup.
class SettingsButton : public eng::Component {
public:
    void OnPress();
};

} // namespace ZVUserInterface
