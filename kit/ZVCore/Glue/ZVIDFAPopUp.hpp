// The ad-tracking consent popup (nothing opens it on Android): accept, decline, or the alternative decline
// button when the settings ask for it, with the answer as the popup event's close type. Needs eng_ui and
// the core facade (settings, localisation).
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"

#include "engine/core/Handle.hpp"

namespace eng {
class UIText;
}

namespace ZVCore {

class ZVIDFAPopUp : public PopUpBase {
public:
    // Editor-set.
    eng::Handle<eng::Object> m_declineButton;
    eng::Handle<eng::Object> m_fakeDeclineButton;
    eng::Handle<eng::UIText> m_titleText;
    eng::Handle<eng::UIText> m_descriptionText;
    eng::Handle<eng::UIText> m_declineText;
    eng::Handle<eng::UIText> m_declineFakeText;
    eng::Handle<eng::UIText> m_acceptText;

    // "app_action_value": 0 for the placement popup, 1 otherwise.
    void Init(bool placement);
    void OnDeclinePressed();
    void OnAcceptPressed();
    void SoftPopupClosed();

protected:
    void OnCreate() override;
};

} // namespace ZVCore
