// The creative player's stage templates: the call-to-action along the bottom, the count-down skip (above
// the call-to-action, right) and close (top right) buttons, the audio toggle and the information button
// with its privacy panel (top left). Each root's anchors are its place on the stage; the player zeroes the
// offsets.
#include "content/templates/KitTemplates.hpp"
#include "content/templates/PopupParts.hpp"

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Misc/LocalisationKeys.hpp"
#include "kit/ZVXPromo/UI/XPromoButtons.hpp"
#include "kit/ZVXPromo/UI/XPromoMediaState.hpp"

#include <functional>

namespace content {
namespace {

using ZVXPromo::UI::XPromoMediaState;

// Grey faces, so the buttons show over the stage's black backdrop.
constexpr eng::Colour PANEL{0.22f, 0.24f, 0.30f, 0.85f};
constexpr eng::Colour FILL{1.0f, 1.0f, 1.0f, 0.3f};
constexpr eng::Colour WHITE{1.0f, 1.0f, 1.0f, 1.0f};

// The anchors are fractions of the parent, so a root scales with the stage: 0.15 to 0.85 across
// and 0.04 to 0.11 up covers 70% of the width and 7% of the height.
eng::Object& AnchoredRoot(const char* name, glm::vec2 min, glm::vec2 max) {
    eng::Object& root = eng::Object::Create(name);
    eng::UIRect::Of(root).SetAnchors(min, max);
    return root;
}

// Stretching ties the child to its parent's rectangle, so it needs no size of its own at any stage
// size.
eng::Object& StretchedChild(eng::Object& parent, const char* name) {
    eng::Object& child = eng::Object::Create(name, &parent);
    eng::UIRect::Of(child).Stretch();
    return child;
}

eng::UIText& Label(eng::Object& object, const char* text, float size) {
    auto& label = object.AddComponent<eng::UIText>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetAlignment(eng::HorizontalAlign::Centre, eng::VerticalAlign::Middle);
    label.SetColour(WHITE);
    // The text lies over the pressable image, so it must not catch the touch meant for the button
    // beneath.
    label.SetRaycastTarget(false);
    return label;
}

// A pressable face over the whole object with a centred label.
eng::UIButton& Face(eng::Object& object, const char* text, eng::Colour colour, float size = 52.0f) {
    // The image and the button share one object, while the label goes on a stretched child of its
    // own. Since the label ignores touches, the image is what receives the press. The button is
    // returned so a caller can add a click action or keep it.
    object.AddComponent<eng::UIImage>().SetColour(colour);
    Label(StretchedChild(object, "Label"), text, size);
    return object.AddComponent<eng::UIButton>();
}

eng::Object& BuildCallToAction() {
    eng::Object& root = AnchoredRoot("CTA_prefab", {0.15f, 0.04f}, {0.85f, 0.11f});
    Face(root, Text(LocalisationKeys::CrossPromotion_PlayNow).c_str(), {0.16f, 0.68f, 0.30f, 1.0f}, 64.0f);
    return root;
}

// The count-down: a draining ring behind the seconds left, then the button in their place.
template <class Controller>
eng::Object& BuildCounter(const char* name, glm::vec2 min, glm::vec2 max, const char* text) {
    eng::Object& root = AnchoredRoot(name, min, max);
    // Controller can be any component with m_timerSprite, m_timerText and m_button fields that
    // accept an object; both counter types are built through this one body.
    auto& counter = root.AddComponent<Controller>();
    eng::Object& ring = StretchedChild(root, "TimerFill");
    auto& fill = ring.AddComponent<eng::UIImage>();
    fill.SetColour(FILL);
    // A filled image can be drawn in part, which is what lets the ring drain.
    fill.SetType(eng::UIImageType::Filled);
    fill.SetRaycastTarget(false);
    eng::Object& seconds = StretchedChild(root, "TimerText");
    Label(seconds, "", 48.0f);
    eng::Object& button = StretchedChild(root, "Button");
    Face(button, text, PANEL);
    // The button covers the same area as the ring and the seconds, so it starts inactive and
    // leaves the count-down visible. The controller is given all three objects below.
    button.SetActive(false);
    counter.m_timerSprite = ring;
    counter.m_timerText = seconds;
    counter.m_button = button;
    return root;
}

eng::Object& BuildSkipButton() {
    // The lower edge at 0.125 stays just above the call-to-action, whose top edge is at 0.11.
    return BuildCounter<ZVXPromo::UI::SkipCounterController>("SkipButton", {0.70f, 0.125f}, {0.96f, 0.175f},
                                                             "Skip");
}

eng::Object& BuildCloseButton() {
    return BuildCounter<ZVXPromo::UI::CloseCounterController>("CloseButton", {0.86f, 0.94f}, {0.97f, 0.99f},
                                                              "X");
}

eng::Object& BuildAudioButton() {
    eng::Object& root = AnchoredRoot("AudioButton", {0.03f, 0.94f}, {0.14f, 0.99f});
    auto& audio = root.AddComponent<ZVXPromo::UI::AdAudioController>();
    // The click action captures a handle, not a reference, and checks it on every press, so a
    // press after the controller is gone does nothing.
    const eng::Handle<ZVXPromo::UI::AdAudioController> target(audio);
    root.AddComponent<eng::UIImage>().SetColour(PANEL);
    root.AddComponent<eng::UIButton>().AddOnClick([target] {
        if (auto* controller = target.Get()) controller->ToggleAudio();
    });
    // Both labels fill the same rectangle, so just one may be active at a time; the sound-on label
    // is the one shown at the start.
    eng::Object& on = StretchedChild(root, "AudioOn");
    Label(on, Text(LocalisationKeys::PopUpSettings_Sound).c_str(), 34.0f);
    eng::Object& off = StretchedChild(root, "AudioOff");
    Label(off, "Muted", 34.0f);
    off.SetActive(false);
    audio.m_AudioOnGB = on;
    audio.m_AudioOffGB = off;
    return root;
}

eng::Object& BuildInfoButton() {
    // Starts at 0.16 across, leaving a gap after the audio button, which ends at 0.14 in the same
    // top band.
    eng::Object& root = AnchoredRoot("InfoButton", {0.16f, 0.94f}, {0.24f, 0.99f});
    auto& info = root.AddComponent<ZVXPromo::UI::InfoButtonController>();
    const eng::Handle<ZVXPromo::UI::InfoButtonController> target(info);
    Face(root, "i", PANEL).AddOnClick([target] {
        if (auto* controller = target.Get()) controller->OpenPolicy();
    });
    // Below the button, hidden until it is pressed.
    eng::Object& panel = eng::Object::Create("PolicyPanel", &root);
    eng::UIRect& rect = eng::UIRect::Of(panel);
    // Both anchors sit on the button's lower left corner, so the panel keeps a fixed 420 by 110
    // size instead of scaling with the small button. The pivot is the panel's top left, so it
    // hangs down from that corner, 12 units below it.
    rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rect.SetPivot({0.0f, 1.0f});
    rect.SetSizeDelta({420.0f, 110.0f});
    rect.SetAnchoredPosition({0.0f, -12.0f});
    panel.SetActive(false);
    eng::Object& policy = StretchedChild(panel, "PolicyButton");
    info.m_policyObject = panel;
    // Face returns the button it adds, so the controller holds the button itself here, but the
    // whole panel in m_policyObject.
    info.m_policyClickButton =
        Face(policy, Text(LocalisationKeys::PopUpSettings_PrivacyPolicy).c_str(), PANEL, 40.0f);
    return root;
}

} // namespace

// The builders are passed as functions, so registering creates no objects. The keys come from
// XPromoMediaState, which keeps them the same for whoever asks for a template by those constants.
void RegisterXPromoTemplates() {
    eng::Templates::Register(XPromoMediaState::CTA_TEMPLATE, BuildCallToAction);
    eng::Templates::Register(XPromoMediaState::SKIP_TEMPLATE, BuildSkipButton);
    eng::Templates::Register(XPromoMediaState::CLOSE_TEMPLATE, BuildCloseButton);
    eng::Templates::Register(XPromoMediaState::AUDIO_TEMPLATE, BuildAudioButton);
    eng::Templates::Register(XPromoMediaState::INFO_TEMPLATE, BuildInfoButton);
}

} // namespace content
