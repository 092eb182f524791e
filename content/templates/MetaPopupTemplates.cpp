// The meta-game popups, kept plain: the offline-earnings popup with its reward buttons, the settings popup,
// the five-star rating popup, the prize box with its chests and keys, and the cosmetic unlock popup.
#include "content/templates/KitTemplates.hpp"
#include "content/templates/PopupParts.hpp"

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Template.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIColumnLayout.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Misc/LocalisationKeys.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVGameplay/Cosmetics/PopUpCosmeticUnlock.hpp"
#include "kit/ZVGameplay/Cosmetics/PopUpPrizeBox.hpp"
#include "kit/ZVGameplay/Upgrades/OfflineEarningsPopUp.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "kit/ZVRating/RatePopUp.hpp"
#include "kit/ZVUserInterface/PopUpSettings.hpp"

#include <string>

namespace content {
namespace {

// Calls `action` on the popup while it lives.
template <class T, class Action> std::function<void()> On(T& popup, Action action) {
    // The action is a template parameter, so lambdas with captures work here, such as one carrying
    // a star number. Handle and action are copied into the closure, which may outlive the builder;
    // a press on a destroyed popup does nothing.
    const eng::Handle<T> target(popup);
    return [target, action] {
        if (T* live = target.Get()) action(*live);
    };
}

// The button must have a text below it, because the result is dereferenced directly.
eng::UIText& LabelOf(eng::Object& button) {
    return *button.GetComponentInChildren<eng::UIText>(true);
}

// Two components work together: the popup on the root owns the amount text, while the reward
// buttons belong to a separate component on a child, which the popup reaches through
// m_earningsButtons.
eng::Object& BuildOfflineEarnings() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("OfflineEarningsPopUp", panel);
    auto& popup = root.AddComponent<ZVGameplay::OfflineEarningsPopUp>();
    AddPopupMessage(*panel, Text(LocalisationKeys::offlineearnings));
    // A button with an empty action, used as a framed text field: only its label matters, and
    // pressing it does nothing.
    eng::Object& amount = AddPopupButton(*panel, "Amount", "", [] {}, {0.0f, 330.0f});
    popup.m_amountUI = LabelOf(amount);
    auto& buttons = eng::Object::Create("Buttons", panel).AddComponent<ZVGameplay::VideoEarningsButtons>();
    // Stretched over the panel, so the button positions below count as if the buttons were direct
    // children of the panel.
    eng::UIRect::Of(buttons.Owner()).Stretch();
    popup.m_earningsButtons = buttons;
    // One row for each button: the config inside the component to fill, the object's name, the
    // method to call and the place. Double and triple share the same position, so they are
    // alternatives and only one of them should be visible at a time.
    const struct {
        ZVGameplay::VideoEarningsButtons::ButtonConfig* config;
        const char* name;
        void (ZVGameplay::VideoEarningsButtons::*press)();
        glm::vec2 position;
    } parts[] = {
        {&buttons.m_collectButton,
         "CollectButton",
         &ZVGameplay::VideoEarningsButtons::OnCollectPressed,
         {-200.0f, 110.0f}},
        {&buttons.m_doubleButton,
         "DoubleButton",
         &ZVGameplay::VideoEarningsButtons::OnDoublePressed,
         {200.0f, 110.0f}},
        {&buttons.m_tripleButton,
         "TripleButton",
         &ZVGameplay::VideoEarningsButtons::OnTriplePressed,
         {200.0f, 110.0f}},
    };
    for (const auto& part : parts) {
        eng::Object& button =
            AddPopupButton(buttons.Owner(), part.name, "",
                           On(buttons, [press = part.press](auto& b) { (b.*press)(); }), part.position);
        part.config->m_visual = button;
        part.config->m_button = *button.GetComponent<eng::UIButton>();
        part.config->m_text = LabelOf(button);
        // Every button starts hidden; its config now has the object, the button and the label
        // needed to set it up and show it.
        button.SetActive(false);
    }
    return root;
}

eng::Object& BuildSettings() {
    using ZVUserInterface::PopUpSettings;
    eng::Object* panel = nullptr;
    // Five rows of buttons under the title.
    eng::Object& root = BuildPopupFrame("PopUpSettings", panel, 860.0f);
    auto& popup = root.AddComponent<PopUpSettings>();
    AddPopupTitle(*panel, Text(LocalisationKeys::PopUpSettings_Title));
    // Builds a toggle button and returns a handle to the animator added to it, which the popup
    // stores to display the on or off state. The outer lambda captures by reference because it
    // runs only inside this builder; the click callback copies the method pointer and holds a
    // handle.
    auto toggle = [&](eng::Object& parent, const char* name, const std::string& label,
                      void (PopUpSettings::*press)(), glm::vec2 position) {
        eng::Object& button = AddPopupButton(parent, name, label.c_str(),
                                             On(popup, [press](auto& p) { (p.*press)(); }), position);
        return eng::Handle<ZVCore::UIAnimator>(button.AddComponent<ZVCore::UIAnimator>());
    };
    // The rows step down by 150 units: sound and music at 560, haptics at 410, feedback and
    // privacy at 260. The close button takes the default position.
    popup.m_soundToggle = toggle(*panel, "SoundToggle", Text(LocalisationKeys::PopUpSettings_Sound),
                                 &PopUpSettings::OnSoundTogglePressed, {-200.0f, 560.0f});
    popup.m_musicToggle = toggle(*panel, "MusicToggle", Text(LocalisationKeys::PopUpSettings_Music),
                                 &PopUpSettings::OnMusicTogglePressed, {200.0f, 560.0f});
    // Haptics has a group of its own, so the popup can hide that row without touching the others.
    // The group is stretched, so the height of 410 still fits the row spacing of the panel.
    eng::Object& hapticGroup = eng::Object::Create("HapticToggleGroup", panel);
    eng::UIRect::Of(hapticGroup).Stretch();
    popup.m_hapticToggleGroup = hapticGroup;
    popup.m_hapticToggle = toggle(hapticGroup, "HapticToggle", Text(LocalisationKeys::PopUpSettings_Haptics),
                                  &PopUpSettings::OnHapticTogglePressed, {0.0f, 410.0f});
    popup.m_feedbackButton =
        AddPopupButton(*panel, "FeedbackButton", Text(LocalisationKeys::PopUpSettings_Feedback).c_str(),
                       On(popup, [](auto& p) { p.OnEmailPressed(); }), {-200.0f, 260.0f});
    popup.m_privacyPolicyButton =
        AddPopupButton(*panel, "PrivacyButton", Text(LocalisationKeys::PopUpSettings_PrivacyPolicy).c_str(),
                       On(popup, [](auto& p) { p.OnPrivacyPolicyPressed(); }), {200.0f, 260.0f});
    AddPopupButton(*panel, "CloseButton", Text(LocalisationKeys::PopUpSettings_Close).c_str(),
                   On(popup, [](auto& p) { p.OnClosePressed(); }));
    return root;
}

eng::Object& BuildRatePopUp() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("RatePopUp", panel, 860.0f);
    auto& popup = root.AddComponent<ZVRating::RatePopUp>();
    popup.m_title = AddPopupTitle(*panel, "");
    // Again a button without an action, used for its label; the popup fills in the text.
    popup.m_content = LabelOf(AddPopupButton(*panel, "Content", "", [] {}, {0.0f, 560.0f}));
    // Stars are 180 units apart and centred on the panel: star 1 is at -360, star 3 at 0 and star
    // 5 at 360. At 150 wide, each leaves a gap of 30 to the next.
    for (int star = 1; star <= 5; ++star) {
        eng::Object& button =
            AddPopupButton(*panel, "Star", "*", On(popup, [star](auto& p) { p.OnStarPressed(star); }),
                           {-360.0f + 180.0f * static_cast<float>(star - 1), 410.0f});
        eng::UIRect::Of(button).SetSizeDelta({150.0f, 130.0f});
        // Added in ascending order, so the list runs from the first star to the fifth, and the
        // popup can light them up to the chosen one.
        popup.m_stars.emplace_back(button.AddComponent<ZVCore::UIAnimator>());
    }
    eng::Object& rate =
        AddPopupButton(*panel, "RateButton", Text(LocalisationKeys::RatingWidget_Rate).c_str(),
                       On(popup, [](auto& p) { p.OnConfirmPressed(); }), {-200.0f, 110.0f});
    popup.m_button = rate;
    popup.m_buttonText = LabelOf(rate);
    popup.m_closeButton =
        AddPopupButton(*panel, "NotNowButton", Text(LocalisationKeys::RatingWidget_NotNow).c_str(),
                       On(popup, [](auto& p) { p.OnNotNowPressed(); }), {200.0f, 110.0f});
    // A fully transparent image over the whole popup, created after the panel so that it lies on
    // top. While active it takes the presses meant for the buttons below; it starts inactive, so
    // the popup can be used at once.
    eng::Object& lock = eng::Object::Create("LockInputLayer", &root);
    eng::UIRect::Of(lock).Stretch();
    lock.AddComponent<eng::UIImage>().SetColour({0.0f, 0.0f, 0.0f, 0.0f});
    lock.SetActive(false);
    popup.m_lockInputLayer = lock;
    return root;
}

// One chest, built for each cell the popup adds. It has no parent and no position: the popup
// places it in the grid.
eng::Object& BuildChest() {
    eng::Object& chest = eng::Object::Create("PrizeBoxCell");
    eng::UIRect::Of(chest).SetSizeDelta({200.0f, 200.0f});
    chest.AddComponent<eng::UIImage>().SetColour({0.55f, 0.35f, 0.15f, 1.0f});
    auto& cell = chest.AddComponent<ZVGameplay::PrizeBoxCell>();
    // The chest's own picture is also the prize image, so showing the prize replaces the chest and
    // needs no second object.
    cell.m_prizeImage = *chest.GetComponent<eng::UIImage>();
    const eng::Handle<ZVGameplay::PrizeBoxCell> target(cell);
    chest.AddComponent<eng::UIButton>().AddOnClick([target] {
        if (ZVGameplay::PrizeBoxCell* live = target.Get()) live->OnPress();
    });
    eng::Object& label = eng::Object::Create("Amount", &chest);
    eng::UIRect::Of(label).Stretch();
    auto& text = label.AddComponent<eng::UIText>();
    text.SetFontSize(56.0f);
    text.SetAlignment(eng::HorizontalAlign::Centre, eng::VerticalAlign::Middle);
    // The amount covers the whole chest, so it has to let presses through to the button on the
    // chest.
    text.SetRaycastTarget(false);
    cell.m_prizeAmount = text;
    return chest;
}

// A key is display only: it has a cell component but no button.
eng::Object& BuildKey() {
    eng::Object& key = eng::Object::Create("PrizeBoxKey");
    eng::UIRect::Of(key).SetSizeDelta({90.0f, 90.0f});
    key.AddComponent<eng::UIImage>().SetColour({0.95f, 0.85f, 0.2f, 1.0f});
    key.AddComponent<ZVGameplay::PrizeBoxKeyCell>();
    return key;
}

// The cells the popup adds at run time, in rows of `columns` centred at a point of the panel.
eng::Object& AddGrid(eng::Object& panel, const char* name, glm::vec2 position, int columns, glm::vec2 pitch) {
    eng::Object& grid = eng::Object::Create(name, &panel);
    eng::UIRect& rect = eng::UIRect::Of(grid);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetAnchoredPosition(position);
    // The rect is a single row high, however many cells are added later: three columns at a pitch
    // of 220 give 660 by 220. The layout component gets the same columns and pitch, and they have
    // to agree for the rows to stay centred.
    rect.SetSizeDelta({columns * pitch.x, pitch.y});
    auto& layout = grid.AddComponent<ChildGrid>();
    layout.columns = columns;
    layout.pitch = pitch;
    return grid;
}

eng::Object& BuildPrizeBox() {
    using ZVGameplay::PopUpPrizeBox;
    // Tall enough for the title, three rows of three chests, the key row and the buttons, one above the
    // other.
    constexpr float PANEL_HEIGHT = 1400.0f;
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("PopUpPrizeBox", panel, PANEL_HEIGHT);
    auto& popup = root.AddComponent<PopUpPrizeBox>();
    AddPopupTitle(*panel, Text(LocalisationKeys::PrizeBox_SelectAChest));
    // The chest and key builders are handed to the popup as templates of its own, so they need no
    // path in the registry.
    popup.m_cell = eng::Template("PrizeBoxCell", BuildChest);
    popup.m_key = eng::Template("PrizeBoxKey", BuildKey);
    // Both grids are measured from the panel's centre, whose edges are 700 away. Three chest rows
    // of 220 around 130 reach from 460 down to -200, and the key row around -330 from -275 to
    // -385, so the two stay clear of each other. Moving one or adding a row means checking these
    // sums again.
    popup.m_cellGrid = AddGrid(*panel, "Cells", {0.0f, 130.0f}, 3, {220.0f, 220.0f});
    popup.m_keyGrid = AddGrid(*panel, "Keys", {0.0f, -330.0f}, 3, {110.0f, 110.0f});
    popup.m_moreKeys =
        AddPopupButton(*panel, "MoreKeysButton", Text(LocalisationKeys::PrizeBox_MoreKeys).c_str(),
                       On(popup, [](auto& p) { p.OnMoreKeysPressed(); }), {-200.0f, 110.0f});
    // The popup keeps both buttons, so it can decide when each is offered; they sit side by side,
    // 200 units either side of the centre.
    popup.m_closeButton =
        AddPopupButton(*panel, "CloseButton", Text(LocalisationKeys::Generic_Close).c_str(),
                       On(popup, [](auto& p) { p.OnClosePrizePopUpPressed(); }), {200.0f, 110.0f});
    return root;
}

eng::Object& BuildCosmeticUnlock() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("PopUpCosmeticUnlock", panel);
    auto& popup = root.AddComponent<ZVGameplay::PopUpCosmeticUnlock>();
    // The message line is created empty and serves as the name field, which the popup fills in
    // once it knows the item.
    popup.m_displayName = AddPopupMessage(*panel, "");
    AddPopupButton(*panel, "CloseButton", Text(LocalisationKeys::Generic_Great).c_str(),
                   On(popup, [](auto& p) { p.OnCloseButtonPressed(); }));
    return root;
}

} // namespace

// Most paths come from the kit's own classes, which ask for their popups under those constants;
// registering under another string would leave the kit without a builder.
void RegisterMetaPopupTemplates() {
    eng::Templates::Register(ZVGameplay::UpgradeManager::OFFLINE_POPUP_PATH, BuildOfflineEarnings);
    eng::Templates::Register(ZVUserInterface::PopUpSettings::POPUP_PATH, BuildSettings);
    eng::Templates::Register(RATE_POPUP_TEMPLATE, BuildRatePopUp);
    eng::Templates::Register(ZVGameplay::PopUpPrizeBox::POPUP_PATH, BuildPrizeBox);
    eng::Templates::Register(ZVGameplay::PopUpCosmeticUnlock::POPUP_PATH, BuildCosmeticUnlock);
}

} // namespace content
