// The kit's own consent popup: title and body texts (with their links) from the consent data, a tick that
// enables OK, an optional refusal, and after agreeing the revoke information until the player closes it.
// The answer goes to save data and the backend at once. Needs eng_ui and the core facade.
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"
#include "kit/ZVGDPR/GDPRData.hpp"

#include "engine/core/Handle.hpp"
#include "engine/render/Colour.hpp"

#include <string>
#include <vector>

namespace eng {
class UIButton;
class UIText;
} // namespace eng

namespace ZVGDPR {

class PopUpGDPR : public ZVCore::PopUpBase {
public:
    // Editor-set.
    eng::Handle<eng::UIText> m_title;
    eng::Handle<eng::UIText> m_body;
    eng::Handle<eng::UIText> m_link;
    eng::Handle<eng::UIText> m_footer;
    eng::Handle<eng::UIText> m_selectAcceptCheck;
    eng::Handle<eng::Object> m_textGroup;
    eng::Handle<eng::Object> m_tick;
    eng::Handle<eng::UIButton> m_ok;
    eng::Handle<eng::UIText> m_textOk;
    eng::Handle<eng::Object> m_acceptGroup;
    eng::Handle<eng::Object> m_revokeGroup;
    eng::Handle<eng::Object> m_noThanks;

    void Configure(const GDPRData& data);
    void OnTickPressed();
    void OnAgreePressed(bool agreed);
    // Every link opens the settings' privacy policy.
    void OnLinkPressed(const std::string& link);

    // The copies of the body and link texts made for the later body links.
    [[nodiscard]] const std::vector<eng::Handle<eng::Object>>& GetExtraTexts() const noexcept {
        return m_extraTexts;
    }

protected:
    void OnCreate() override;

private:
    void SetOkInteractable(bool interactable);

    GDPRData m_data;
    eng::Colour m_okStartColour{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<eng::Handle<eng::Object>> m_extraTexts;
};

} // namespace ZVGDPR
