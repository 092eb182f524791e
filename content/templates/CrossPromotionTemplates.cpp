// The cross-promotion templates: the ambient ad for a screen's container, the interstitial popup with
// its delayed close button, the one-shot banner along the bottom, and the publish button. Each ad template
// carries a CrossPromotion beside its own component; its picture sits in a "Visual" container that the
// player shows and hides, and the whole picture is the button that opens the store.
#include "content/templates/KitTemplates.hpp"
#include "content/templates/PopupParts.hpp"
#include "content/templates/Spinner.hpp"

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Misc/LocalisationKeys.hpp"
#include "kit/ZVCore/UI/LoadingSpinnerWidget.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotion.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotionAmbient.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotionBanner.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotionInterstitialPopup.hpp"
#include "kit/ZVCrossPromotion/UI/PublishButton.hpp"
#include "kit/ZVLocalisation/Localisation/UITextLookup.hpp"

#include <functional>
#include <utility>

namespace content {
namespace {

using ZVCrossPromotion::UI::CrossPromotion;
using ZVCrossPromotion::UI::CrossPromotionAmbient;
using ZVCrossPromotion::UI::CrossPromotionBanner;
using ZVCrossPromotion::UI::CrossPromotionInterstitialPopup;

// Turns a member function into a click callback. The closure holds a handle and the member pointer
// by value, so it can outlive both the builder and the target; once the target is gone a press
// does nothing.
template <class T> std::function<void()> On(T& target, void (T::*action)()) {
    const eng::Handle<T> handle(target);
    return [handle, action] {
        if (T* live = handle.Get()) (live->*action)();
    };
}

// The label fills its parent and centres its text, so the caller sizes the parent and not the
// label.
eng::UIText& AddLabel(eng::Object& parent, const char* name, float fontSize) {
    eng::Object& object = eng::Object::Create(name, &parent);
    eng::UIRect::Of(object).Stretch();
    auto& text = object.AddComponent<eng::UIText>();
    text.SetFontSize(fontSize);
    text.SetAlignment(eng::HorizontalAlign::Centre, eng::VerticalAlign::Middle);
    text.SetColour({0.95f, 0.95f, 0.95f, 1.0f});
    // Without this the text would catch the press meant for the button underneath it, as with the
    // "X" lying over the close icon.
    text.SetRaycastTarget(false);
    return text;
}

// The player on `root`: a stretched "Visual" container holding the picture, which is also the press
// target, and a turning spinner shown while the picture or video loads.
CrossPromotion& AddPlayer(eng::Object& root, eng::Object& pictureParent, std::function<void()> onPressed) {
    // The component goes on the root, but the picture and spinner go under pictureParent. The two
    // are the same object for the ambient ad and the banner; the interstitial passes its panel as
    // the second, to keep the picture inside the frame.
    auto& player = root.AddComponent<CrossPromotion>();
    eng::Object& visual = eng::Object::Create("Visual", &pictureParent);
    eng::UIRect::Of(visual).Stretch();
    auto& image = visual.AddComponent<eng::UIImage>();
    visual.AddComponent<eng::UIButton>().AddOnClick(std::move(onPressed));
    player.m_image = image;
    player.m_visualContainer = visual;
    // Hidden until the player has something to show, so no blank image can be seen or pressed
    // before then.
    visual.SetActive(false);

    // The spinner is a sibling of "Visual" and not its child; inside it, the spinner would be
    // hidden together with the picture while loading.
    eng::Object& spinner = eng::Object::Create("LoadingSpinner", &pictureParent);
    eng::UIRect::Of(spinner).SetSizeDelta({120.0f, 120.0f});
    spinner.AddComponent<eng::UIImage>().SetColour({0.95f, 0.95f, 0.95f, 0.8f});
    spinner.AddComponent<Spinner>();
    // Two components share this object: Spinner does the turning, and the widget is what the
    // player holds to control it.
    player.m_loadingSpinner = spinner.AddComponent<ZVCore::LoadingSpinnerWidget>();
    return player;
}

// The root stretches, so the ad takes the size of whatever container it is placed in. The ambient
// component has to exist before AddPlayer, because the press callback is bound to it.
eng::Object& BuildAmbient() {
    eng::Object& root = eng::Object::Create("CrossPromotionAmbient");
    eng::UIRect::Of(root).Stretch();
    auto& ambient = root.AddComponent<CrossPromotionAmbient>();
    AddPlayer(root, root, On(ambient, &CrossPromotionAmbient::PressedButton));
    // "Play now" under the picture, shown with it.
    eng::Object& strip = eng::Object::Create("PlayNow", &root);
    eng::UIRect& rect = eng::UIRect::Of(strip);
    // Full width along the bottom edge, 70 units high and growing upwards from it.
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    rect.SetPivot({0.5f, 0.0f});
    rect.SetSizeDelta({0.0f, 70.0f});
    eng::UIText& label = AddLabel(strip, "Label", 44.0f);
    label.Owner().AddComponent<ZVLocalisation::Localisation::UITextLookup>().SetText(
        LocalisationKeys::CrossPromotion_PlayNow);
    strip.SetActive(false);
    // The strip starts hidden like "Visual", and the entry ties it to the picture: the true marks
    // it as shown when the picture is shown.
    ambient.m_visualDependencies.push_back({true, strip});
    return root;
}

// Uses the shared popup frame with a panel height of 1500 to make room for the picture. The popup
// component takes both kinds of press: PressedAdd from the picture and PressedX from the close
// icon.
eng::Object& BuildInterstitial() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("CrossPromotionInterstitial", panel, 1500.0f);
    auto& popup = root.AddComponent<CrossPromotionInterstitialPopup>();
    AddPlayer(root, *panel, On(popup, &CrossPromotionInterstitialPopup::PressedAdd));

    // The close button: its count-down first, then the icon, which alone takes the press.
    eng::Object& close = eng::Object::Create("CloseButton", panel);
    eng::UIRect& rect = eng::UIRect::Of(close);
    // Anchors and pivot all sit on the panel's top right corner, so the offset of -20, -20 moves
    // the 110-unit square inwards. It covers the area from 20 to 130 units in from the right edge
    // and from the top.
    rect.SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    rect.SetPivot({1.0f, 1.0f});
    rect.SetSizeDelta({110.0f, 110.0f});
    rect.SetAnchoredPosition({-20.0f, -20.0f});
    // The icon and the timer are siblings stretched over the same square, so one can replace the
    // other. The button is on the icon alone, so there is nothing to press here while the icon is
    // inactive.
    eng::Object& icon = eng::Object::Create("CloseIcon", &close);
    eng::UIRect::Of(icon).Stretch();
    icon.AddComponent<eng::UIImage>().SetColour({0.0f, 0.0f, 0.0f, 0.6f});
    icon.AddComponent<eng::UIButton>().AddOnClick(On(popup, &CrossPromotionInterstitialPopup::PressedX));
    AddLabel(icon, "Cross", 64.0f).SetText("X");
    eng::Object& timer = eng::Object::Create("CloseTimer", &close);
    eng::UIRect::Of(timer).Stretch();
    popup.m_closeButtonTimerText = AddLabel(timer, "Count", 64.0f);
    // The popup gets both objects because the switch from count-down to icon is its job; neither
    // is deactivated here.
    popup.m_closeButtonIconObject = icon;
    popup.m_closeButtonTimerObject = timer;
    return root;
}

// A strip 180 units high across the bottom. The 120-unit spinner from AddPlayer fits within that
// height.
eng::Object& BuildBanner() {
    eng::Object& root = eng::Object::Create("CrossPromotionBanner");
    eng::UIRect& rect = eng::UIRect::Of(root);
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    rect.SetPivot({0.5f, 0.0f});
    rect.SetSizeDelta({0.0f, 180.0f});
    auto& banner = root.AddComponent<CrossPromotionBanner>();
    AddPlayer(root, root, On(banner, &CrossPromotionBanner::PressedButton));
    return root;
}

// Unlike the ad templates this one has no player and no spinner. Image, button and component share
// one object, so the whole 600 by 200 area takes the press.
eng::Object& BuildPublishButton() {
    eng::Object& root = eng::Object::Create("PublishButton");
    eng::UIRect::Of(root).SetSizeDelta({600.0f, 200.0f});
    auto& button = root.AddComponent<PublishButton>();
    // The image is handed to the component without a sprite; choosing the picture is left to
    // PublishButton.
    button.m_banner = root.AddComponent<eng::UIImage>();
    root.AddComponent<eng::UIButton>().AddOnClick(On(button, &PublishButton::OnPublishPressed));
    return root;
}

} // namespace

void RegisterCrossPromotionTemplates() {
    eng::Templates::Register(CROSS_PROMOTION_AMBIENT_TEMPLATE, BuildAmbient);
    eng::Templates::Register(CROSS_PROMOTION_INTERSTITIAL_TEMPLATE, BuildInterstitial);
    eng::Templates::Register(CROSS_PROMOTION_BANNER_TEMPLATE, BuildBanner);
    eng::Templates::Register(PUBLISH_BUTTON_TEMPLATE, BuildPublishButton);
}

} // namespace content
