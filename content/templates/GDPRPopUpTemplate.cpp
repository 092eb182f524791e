// The kit's consent popup: title, body and privacy link, the footer, a tick box that enables OK, the
// refusal button and, once agreed, the revoke information with its close button. The consent data
// fills the title, body, link and footer; the fixed labels look their keys up themselves.
#include "content/templates/KitTemplates.hpp"
#include "content/templates/PopupParts.hpp"

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIColumnLayout.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVGDPR/PopUpGDPR.hpp"
#include "kit/ZVLocalisation/Localisation/UITextLookup.hpp"

#include <functional>

namespace content {
namespace {

using ZVGDPR::PopUpGDPR;

// The action is a plain function pointer, so only lambdas without captures fit; the popup comes in
// as the argument instead. A press after the popup is destroyed is dropped.
std::function<void()> On(PopUpGDPR& popup, void (*action)(PopUpGDPR&)) {
    const eng::Handle<PopUpGDPR> target(popup);
    return [target, action] {
        if (PopUpGDPR* live = target.Get()) action(*live);
    };
}

// Sets the look but not the place: the caller positions the text, through AddBand, through the
// column layout, or by hand.
eng::UIText& AddText(eng::Object& parent, const char* name, float fontSize) {
    eng::Object& object = eng::Object::Create(name, &parent);
    auto& text = object.AddComponent<eng::UIText>();
    text.SetFontSize(fontSize);
    text.SetAlignment(eng::HorizontalAlign::Centre, eng::VerticalAlign::Middle);
    text.SetColour({0.95f, 0.95f, 0.95f, 1.0f});
    text.SetWrap(true);
    return text;
}

// A text band across the panel, `top` and `height` in pixels from the panel's top.
eng::UIText& AddBand(eng::Object& parent, const char* name, float top, float height, float fontSize) {
    eng::UIText& text = AddText(parent, name, fontSize);
    eng::UIRect& rect = eng::UIRect::Of(text.Owner());
    rect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    // Offsets are measured from the panel's top edge, where down is negative. The title, with top
    // 40 and height 110, gets a lower edge at -150 and an upper edge at -40, inset 40 units at
    // each side.
    rect.SetOffsetMin({40.0f, -top - height});
    rect.SetOffsetMax({-40.0f, -top});
    text.SetRaycastTarget(false);
    return text;
}

// Gives the text a key instead of a string, through a lookup component on the same object. Buttons
// localised this way are created with an empty label.
void Localise(eng::UIText& text, const char* key) {
    text.Owner().AddComponent<ZVLocalisation::Localisation::UITextLookup>().SetText(key);
}

// The button must have a text somewhere below it, as those made by AddPopupButton do, because the
// result is dereferenced directly.
eng::UIText& LabelOf(eng::Object& button) {
    return *button.GetComponentInChildren<eng::UIText>(true);
}

// The group covers the whole panel, so positions inside it mean the same as on the panel, while
// its contents can be shown or hidden as one.
eng::Object& Group(eng::Object& panel, const char* name) {
    eng::Object& group = eng::Object::Create(name, &panel);
    eng::UIRect::Of(group).Stretch();
    return group;
}

eng::Object& BuildGDPRPopUp() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("PopUpGDPR", panel);
    // The frame's panel is resized before anything is placed. From the top, the title takes 40 to
    // 150, the texts 170 to 720 and the footer 730 to 820; the controls below are placed from the
    // bottom, so a shorter panel would bring the two together.
    eng::UIRect::Of(*panel).SetSizeDelta({900.0f, 1300.0f});
    auto& popup = root.AddComponent<PopUpGDPR>();
    popup.m_title = AddBand(*panel, "Title", 40.0f, 110.0f, 64.0f);

    // The body texts and their links stack here; later body links add copies under it.
    eng::Object& texts = eng::Object::Create("Texts", panel);
    eng::UIRect& textsRect = eng::UIRect::Of(texts);
    textsRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    textsRect.SetOffsetMin({40.0f, -720.0f});
    textsRect.SetOffsetMax({-40.0f, -170.0f});
    auto& column = texts.AddComponent<eng::UIColumnLayout>();
    column.spacing = 20.0f;
    column.childAlignment = eng::HorizontalAlign::Centre;
    column.controlChildHeight = true;
    // The popup keeps the container itself, because further body texts are added to it while the
    // popup runs.
    popup.m_textGroup = texts;
    eng::UIText& body = AddText(texts, "Body", 44.0f);
    body.SetRaycastTarget(false);
    popup.m_body = body;
    eng::UIText& link = AddText(texts, "Link", 44.0f);
    link.SetColour({0.45f, 0.75f, 1.0f, 1.0f});
    // The text stays a raycast target, unlike the body, since the button on it needs the press.
    link.Owner().AddComponent<eng::UIButton>();
    popup.m_link = link;
    eng::UIText& footer = AddBand(*panel, "Footer", 730.0f, 90.0f, 36.0f);
    Localise(footer, "GDPR.Footer");
    popup.m_footer = footer;

    eng::Object& accept = Group(*panel, "AcceptGroup");
    popup.m_acceptGroup = accept;
    eng::Object& tickBox = AddPopupButton(
        accept, "TickBox", "", On(popup, [](PopUpGDPR& p) { p.OnTickPressed(); }), {-330.0f, 380.0f});
    eng::UIRect::Of(tickBox).SetSizeDelta({110.0f, 110.0f});
    // The box's own label serves as the tick. The popup holds that label object and not the box,
    // so hiding the tick leaves the box visible and pressable.
    eng::Object& tick = LabelOf(tickBox).Owner();
    tick.SetName("Tick");
    LabelOf(tickBox).SetText("X");
    popup.m_tick = tick;
    eng::UIText& selectAccept = AddText(accept, "SelectAcceptCheck", 38.0f);
    eng::UIRect& selectRect = eng::UIRect::Of(selectAccept.Owner());
    selectRect.SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    selectRect.SetSizeDelta({560.0f, 130.0f});
    // The same height of 380 as the tick box, and to the right of it, so the two read as one row.
    selectRect.SetAnchoredPosition({80.0f, 380.0f});
    selectAccept.SetRaycastTarget(false);
    Localise(selectAccept, "GDPR.SelectAcceptCheck");
    popup.m_selectAcceptCheck = selectAccept;
    eng::Object& ok = AddPopupButton(accept, "OkButton", "",
                                     On(popup, [](PopUpGDPR& p) { p.OnAgreePressed(true); }), {0.0f, 220.0f});
    // Here the popup holds the button component and not the object, so it can make OK unpressable
    // while it stays in view.
    popup.m_ok = *ok.GetComponent<eng::UIButton>();
    popup.m_textOk = LabelOf(ok);
    Localise(LabelOf(ok), "GDPR.IAgree");

    // Agreeing and refusing share OnAgreePressed and differ only in the flag. This button is a
    // child of the panel, not of the accept group, so hiding that group does not hide it; the
    // popup has to switch it separately.
    eng::Object& noThanks = AddPopupButton(*panel, "NoThanksButton", "",
                                           On(popup, [](PopUpGDPR& p) { p.OnAgreePressed(false); }));
    Localise(LabelOf(noThanks), "GDPR.NoThanks");
    popup.m_noThanks = noThanks;

    // Its close button takes the same default position as the refusal button, so the two must not
    // be visible together. The group starts hidden, and the popup therefore opens on the question.
    eng::Object& revoke = Group(*panel, "RevokeGroup");
    popup.m_revokeGroup = revoke;
    eng::Object& close =
        AddPopupButton(revoke, "CloseButton", "", On(popup, [](PopUpGDPR& p) { p.OnClosedPopUpPressed(); }));
    Localise(LabelOf(close), "GDPR.OK");
    revoke.SetActive(false);
    return root;
}

} // namespace

void RegisterGDPRPopUpTemplate() {
    eng::Templates::Register(GDPR_POPUP_TEMPLATE, BuildGDPRPopUp);
}

} // namespace content
