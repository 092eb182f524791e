/*
 * Builds the game's screens and two popups in code and registers the builders as templates under
 * the names the rest of the game asks for. A builder makes a root, adds the screen or popup
 * component, creates child objects and stores pointers to them in the component's fields, so the
 * component can fill and toggle them later. Presses reach component methods through weak handles
 * made by Call. The animated screens run their animation setup last, since it finds parts by the
 * object names given here; renaming such an object stops its animation without an error.
 */
#include "content/templates/ScreenTemplates.hpp"

#include "content/templates/PopupParts.hpp"
#include "content/templates/ProceduralSprites.hpp"
#include "content/templates/ScreenAnimations.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Misc/GameText.hpp"
#include "game/UI/ArmyPopUps.hpp"
#include "game/UI/GameScreens.hpp"
#include "game/UI/HUD.hpp"
#include "game/UI/UpgradeButtonHaptic.hpp"
#include "game/UI/WeaponIconUpdater.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameplay/Cosmetics/PopUpPrizeBox.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeButton.hpp"
#include "kit/ZVGameplay/Upgrades/VideoEarningsButtons.hpp"
#include "kit/ZVUserInterface/PopUpSettings.hpp"

#include <functional>
#include <string>
#include <utility>

namespace content {

namespace {

using Button = ZVGameplay::VideoEarningsButtons::ButtonTypePressed;

constexpr eng::Colour GOLD{0.95f, 0.78f, 0.30f, 1.0f};
constexpr eng::Colour GREEN{0.36f, 0.78f, 0.36f, 1.0f};
constexpr eng::Colour INK{0.10f, 0.10f, 0.10f, 1.0f};
constexpr eng::Colour WHITE{0.97f, 0.97f, 0.97f, 1.0f};
// Heights of the start screen's rows, as fractions of the screen from the bottom.
constexpr float START_BUTTON_HEIGHT = 0.42f;
// The centre of the upgrade row, not its lower edge, because the buttons are anchored to this
// point.
constexpr float UPGRADE_ROW_HEIGHT = 0.155f;

// A band of the screen between two heights (fractions of the screen, from the bottom), full width.
eng::Object& Band(eng::Object& parent, const char* name, float bottom, float top) {
    eng::Object& object = eng::Object::Create(name, &parent);
    eng::UIRect& rect = eng::UIRect::Of(object);
    // The fractions are of the parent: inside a nested object, such as an upgrade button, they
    // measure that object and not the screen.
    rect.SetAnchors({0.0f, bottom}, {1.0f, top});
    // Exactly the band: a new rectangle's default size would add to the anchors' span and overlap
    // the neighbouring bands.
    rect.SetSizeDelta({0.0f, 0.0f});
    return object;
}

// Text is off the raycast path, so a label lying over a button does not take its presses.
eng::UIText& AddText(eng::Object& object, const std::string& text, float size, eng::Colour colour = WHITE) {
    auto& label = object.AddComponent<eng::UIText>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetColour(colour);
    label.SetAlignment(eng::HorizontalAlign::Centre, eng::VerticalAlign::Middle);
    label.SetRaycastTarget(false);
    return label;
}

eng::UIText& BandText(eng::Object& parent, const char* name, float bottom, float top, const std::string& text,
                      float size) {
    return AddText(Band(parent, name, bottom, top), text, size);
}

// A labelled button centred at a height (fraction of the screen), sized in canvas units.
eng::Object& AddButton(eng::Object& parent, const char* name, const char* key, float height,
                       std::function<void()> onClick, eng::Colour colour = GOLD,
                       glm::vec2 size = {520.0f, 150.0f}, float x = 0.5f) {
    eng::Object& button = eng::Object::Create(name, &parent);
    eng::UIRect& rect = eng::UIRect::Of(button);
    // Both anchors are one point, so the button moves with the parent's size but keeps its own
    // size in canvas units.
    rect.SetAnchors({x, height}, {x, height});
    rect.SetSizeDelta(size);
    button.AddComponent<eng::UIImage>().SetColour(colour);
    button.AddComponent<eng::UIButton>().AddOnClick(std::move(onClick));
    eng::Object& label = eng::Object::Create("Label", &button);
    eng::UIRect::Of(label).Stretch();
    // A null key still creates the text, just empty, for a component that fills it later, as the
    // formation button does.
    AddText(label, key ? GameText(key) : std::string(), 64.0f, INK);
    return button;
}

// Writes root before it returns, so callers can add children to it straight away. The root fills
// its parent, which makes anchor fractions of its children fractions of the screen.
template <class T> T& ScreenRoot(const char* name, ScreenID id, eng::Object*& root) {
    root = &eng::Object::Create(name);
    eng::UIRect::Of(*root).Stretch();
    T& screen = root->AddComponent<T>();
    screen.m_screenID = id;
    return screen;
}

// Calls a screen method through a weak handle: a press after the screen is gone does nothing.
template <class T> std::function<void()> Call(T& screen, void (T::*method)()) {
    return [self = eng::Handle<T>(screen), method] {
        // The handle is resolved at the moment of the press, not when the button is built.
        if (T* target = self.Get()) (target->*method)();
    };
}

// The flash over an upgrade button when it is pressed; it does not catch presses itself.
eng::Object& BuildUpgradeBurst(eng::Object& parent) {
    eng::Object& burst = eng::Object::Create("UpgradeVFX", &parent);
    eng::UIRect& rect = eng::UIRect::Of(burst);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // The flash is 40 units wider and higher than the 320 by 200 button, so with both centred it
    // shows 20 units beyond each edge.
    rect.SetSizeDelta({360.0f, 240.0f});
    auto& image = burst.AddComponent<eng::UIImage>();
    image.SetColour({1.0f, 0.92f, 0.55f, 0.45f});
    image.SetRaycastTarget(false);
    // Starts hidden; whoever asked for the flash has to switch it on.
    burst.SetActive(false);
    return burst;
}

// Objects that carry a component of their own, such as the formation button, the tip and the
// settings, are stretched over the screen, and the visible button is a child. That keeps anchor
// fractions in screen terms and lets the visible part be hidden while the component's object stays
// active.
eng::Object& BuildStartScreen() {
    eng::Object* root = nullptr;
    auto& screen = ScreenRoot<StartScreen>("StartScreen", ScreenID::START_SCREEN, root);
    // AnimateStartScreen finds this object and the start button by these names.
    screen.m_levelText = &BandText(*root, "LevelText", 0.80f, 0.90f, "", 96.0f);
    AddButton(*root, "StartButton", "HomeMenu.TaptoBattle", START_BUTTON_HEIGHT,
              Call(screen, &StartScreen::StartGame), GREEN, {620.0f, 180.0f});
    eng::Object& ambient = Band(*root, "AmbientContainer", 0.0f, 0.08f);
    screen.m_ambientContainer = &ambient;

    // The formation button with its first-time tip above it, and the settings button in the corner.
    eng::Object& formationObject = eng::Object::Create("FormationButton", root);
    auto& formation = formationObject.AddComponent<FormationButton>();
    // The name FormationVisuals matters: the start screen's exit clip picks it out to drop
    // together with the upgrade buttons.
    eng::Object& visuals =
        AddButton(formationObject, "FormationVisuals", nullptr, 0.27f,
                  Call(formation, &FormationButton::OnPressed), GOLD, {420.0f, 120.0f}, 0.5f);
    formation.m_visuals = &visuals;
    // The label was made empty because the key is null; this hands its text to the component,
    // which shows the formation's name in it.
    formation.m_formationNameText = visuals.GetComponentInChildren<eng::UIText>();
    eng::Object& badge = eng::Object::Create("NewIcon", &visuals);
    eng::UIRect& badgeRect = eng::UIRect::Of(badge);
    // Anchored to the button's top right corner, so the badge follows that corner if the button's
    // size changes.
    badgeRect.SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    badgeRect.SetSizeDelta({44.0f, 44.0f});
    badge.AddComponent<eng::UIImage>().SetColour({0.9f, 0.2f, 0.2f, 1.0f});
    formation.m_newIcon = &badge;
    // Without this the anchor height of 0.27 given to the visuals would be measured in a small
    // default rectangle instead of the screen.
    eng::UIRect::Of(formationObject).Stretch();

    eng::Object& tipObject = eng::Object::Create("FormationFTUE", root);
    eng::UIRect::Of(tipObject).Stretch();
    auto& tip = tipObject.AddComponent<FormationFTUE>();
    eng::Object& tipButton = AddButton(tipObject, "FormationTip", "Formation.FTUE", 0.335f,
                                       Call(tip, &FormationFTUE::OnPress), WHITE, {900.0f, 110.0f});
    tipButton.GetComponentInChildren<eng::UIText>()->SetFontSize(44.0f);
    tip.m_visuals = &tipButton;
    // Hidden until the tip component decides to show it.
    tipButton.SetActive(false);

    // The three upgrades in a row along the bottom.
    const char* upgrades[] = {ProjectUpgradeManager::ARMY_SIZE, ProjectUpgradeManager::WEAPON,
                              ProjectUpgradeManager::OFFLINE_EARNINGS};
    for (int i = 0; i < 3; ++i) {
        eng::Object& buttonObject = eng::Object::Create("UpgradeButton", root);
        eng::UIRect& rect = eng::UIRect::Of(buttonObject);
        // Gives centres at 0.18, 0.50 and 0.82 of the width, symmetric about the middle.
        const float x = 0.18f + 0.32f * static_cast<float>(i);
        rect.SetAnchors({x, UPGRADE_ROW_HEIGHT}, {x, UPGRADE_ROW_HEIGHT});
        rect.SetSizeDelta({320.0f, 200.0f});
        buttonObject.AddComponent<eng::UIImage>().SetColour({0.18f, 0.22f, 0.32f, 0.92f});
        auto& upgrade = buttonObject.AddComponent<ZVGameplay::UpgradeButton>();
        upgrade.m_type = upgrades[i];
        upgrade.m_levelString = "Upgrade.GenericLevel";
        upgrade.m_button = &buttonObject.AddComponent<eng::UIButton>();
        // One button gets two handlers, the purchase here and the haptic feedback below. They are
        // separate components, so either can be changed without touching the other.
        upgrade.m_button.Get()->AddOnClick(Call(upgrade, &ZVGameplay::UpgradeButton::OnPress));
        auto& haptic = buttonObject.AddComponent<UpgradeButtonHaptic>();
        // Stores the builder function, not an object: no flash exists until the component calls it
        // with a parent.
        haptic.m_vfx = &BuildUpgradeBurst;
        upgrade.m_button.Get()->AddOnClick(Call(haptic, &UpgradeButtonHaptic::OnPress));
        // The four lines stack without overlap because each band ends where the next begins: cost
        // 0.03 to 0.28, level to 0.48, value to 0.70, name to 0.95. On a button 200 high the name
        // gets 0.25 * 200 = 50 units for its 38 size text. Changing one limit means changing its
        // neighbour's too.
        const auto line = [&buttonObject](const char* name, float bottom, float top, float size,
                                          eng::Colour colour) {
            eng::Object& object = Band(buttonObject, name, bottom, top);
            return &AddText(object, "", size, colour);
        };
        upgrade.m_name = line("Name", 0.70f, 0.95f, 38.0f, WHITE);
        upgrade.m_value = line("Value", 0.48f, 0.70f, 34.0f, WHITE);
        upgrade.m_level = line("Level", 0.28f, 0.48f, 30.0f, {0.75f, 0.78f, 0.85f, 1.0f});
        upgrade.m_cost = line("Cost", 0.03f, 0.28f, 44.0f, GOLD);
    }

    eng::Object& settingsObject = eng::Object::Create("Settings", root);
    eng::UIRect::Of(settingsObject).Stretch();
    auto& settings = settingsObject.AddComponent<ZVUserInterface::SettingsButton>();
    AddButton(settingsObject, "SettingsButton", "HomeMenu.Settings", 0.95f,
              Call(settings, &ZVUserInterface::SettingsButton::OnPress), WHITE, {300.0f, 100.0f}, 0.82f)
        .GetComponentInChildren<eng::UIText>()
        ->SetFontSize(48.0f);
    // Must stay after the last part is added, since parts created later would not be found and
    // would stand still during the exit.
    AnimateStartScreen(screen);
    return *root;
}

// One stage pip, placed after the pips already there: grey until it is the active (white) or a
// complete (gold) stage.
PipUI& BuildPip(eng::Object& parent) {
    constexpr float PITCH = 80.0f;
    eng::Object& pipObject = eng::Object::Create("Pip", &parent);
    eng::UIRect& rect = eng::UIRect::Of(pipObject);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSizeDelta({56.0f, 56.0f});
    // The row stays centred as pips are added.
    const int count = parent.ChildCount();
    for (int i = 0; i < count; ++i)
        eng::UIRect::Of(*parent.GetChild(i))
            .SetAnchoredPosition(
                {(static_cast<float>(i) - static_cast<float>(count - 1) / 2.0f) * PITCH, 0.0f});
    pipObject.AddComponent<eng::UIImage>().SetColour({0.35f, 0.35f, 0.4f, 0.9f});
    auto& pip = pipObject.AddComponent<PipUI>();
    // Each state is a full-size overlay that starts hidden, so a fresh pip shows the grey of its
    // own image until one is switched on.
    const auto part = [&pipObject](const char* name, eng::Colour colour) -> eng::Object* {
        eng::Object& object = eng::Object::Create(name, &pipObject);
        eng::UIRect::Of(object).Stretch();
        object.AddComponent<eng::UIImage>().SetColour(colour);
        object.SetActive(false);
        return &object;
    };
    pip.m_completePip = part("Complete", GOLD);
    pip.m_activePip = part("Active", WHITE);
    pip.m_incompletePip = part("Incomplete", {0.35f, 0.35f, 0.4f, 0.9f});
    return pip;
}

// Texts start empty or at zero and are handed to the components on this screen, which own what is
// shown during play. The counters, pips and weapon icons each hang on a component of their own,
// with the screen holding only the title, the touch effect and the list of objects to hide.
eng::Object& BuildGameScreen() {
    eng::Object* root = nullptr;
    auto& screen = ScreenRoot<GameScreen>("GameScreen", ScreenID::GAMEPLAY_SCREEN, root);
    eng::Object& title = Band(*root, "LevelNumberText", 0.90f, 0.96f);
    screen.m_levelNumberText = &AddText(title, "", 64.0f);
    // Only the title is listed for hiding; another part that should vanish with it has to be added
    // here.
    screen.m_objectsToHide.emplace_back(&title);

    // Stage pips under the title.
    eng::Object& pipsObject = Band(*root, "StagePips", 0.86f, 0.89f);
    auto& pips = pipsObject.AddComponent<PipUIManager>();
    // A builder function takes the place of a prefab: given the pips object it makes one pip and
    // shifts those already there.
    pips.m_pipUiPrefab = &BuildPip;

    // The two team counters, blue left and red right.
    eng::Object& counterObject = Band(*root, "TeamCounter", 0.80f, 0.85f);
    auto& counter = counterObject.AddComponent<TeamCounter>();
    // The counters sit in a child so that it can be switched off while the object with the
    // TeamCounter component stays active.
    eng::Object& active = Band(counterObject, "Counters", 0.0f, 1.0f);
    counter.m_activeObject = &active;
    // Index 0 is blue at a quarter of the width and 1 is red at three quarters. The choices of
    // name, colour, text field and pulse below must agree on this.
    for (int team = 0; team < 2; ++team) {
        eng::Object& box = eng::Object::Create(team == 0 ? "Blue" : "Red", &active);
        eng::UIRect& rect = eng::UIRect::Of(box);
        const float x = team == 0 ? 0.25f : 0.75f;
        rect.SetAnchors({x, 0.5f}, {x, 0.5f});
        rect.SetSizeDelta({200.0f, 90.0f});
        box.AddComponent<eng::UIImage>().SetColour(team == 0 ? eng::Colour{0.2f, 0.4f, 0.95f, 1.0f}
                                                             : eng::Colour{0.9f, 0.2f, 0.2f, 1.0f});
        eng::Object& label = eng::Object::Create("Count", &box);
        eng::UIRect::Of(label).Stretch();
        (team == 0 ? counter.m_blueTeamCounter : counter.m_redTeamCounter) = &AddText(label, "0", 60.0f);
        (team == 0 ? counter.m_bluePulseAnimator : counter.m_redPulseAnimator) =
            &AddScorePulse(box, team == 0 ? TeamCounter::ANIM_PULSE_BLUE : TeamCounter::ANIM_PULSE_RED);
    }
    // The current weapon tier's two icons, bottom left above the banner's band.
    eng::Object& weaponsObject = eng::Object::Create("WeaponIcons", root);
    eng::UIRect::Of(weaponsObject).Stretch();
    auto& weapons = weaponsObject.AddComponent<WeaponIconUpdater>();
    // Looks the sprite up by icon name at the time of the call; a name the table lacks gives an
    // empty optional, which the component has to expect.
    weapons.m_sprites = [](const std::string& icon) { return WeaponIconSprite(icon); };
    for (int hand = 0; hand < 2; ++hand) {
        eng::Object& icon = eng::Object::Create(hand == 0 ? "LeftWeapon" : "RightWeapon", &weaponsObject);
        eng::UIRect& rect = eng::UIRect::Of(icon);
        // Puts the left icon at 0.08 of the width and the right one at 0.20.
        const float x = 0.08f + 0.12f * static_cast<float>(hand);
        rect.SetAnchors({x, 0.115f}, {x, 0.115f});
        rect.SetSizeDelta({110.0f, 110.0f});
        auto& image = icon.AddComponent<eng::UIImage>();
        image.SetRaycastTarget(false);
        // Fully transparent at first: an image without a sprite would otherwise appear as a plain
        // coloured box, the way the team boxes do.
        image.SetColour({0.0f, 0.0f, 0.0f, 0.0f});
        (hand == 0 ? weapons.m_leftWeaponImage : weapons.m_rightWeaponImage) = &image;
    }
    // A ring where the player touched.
    eng::Object& touch = eng::Object::Create("TouchEffect", root);
    eng::UIRect::Of(touch).SetSizeDelta({90.0f, 90.0f});
    auto& ring = touch.AddComponent<eng::UIImage>();
    ring.SetColour({1.0f, 1.0f, 1.0f, 0.45f});
    ring.SetRaycastTarget(false);
    touch.SetActive(false);
    screen.m_touchInputPS = &touch;
    return *root;
}

// Makes the button and collects the three pieces its config needs: the object to show or hide, the
// clickable part and the label. The label lookup relies on AddButton creating a text below the
// button.
ZVGameplay::VideoEarningsButtons::ButtonConfig RewardButton(eng::Object& parent, const char* name,
                                                            const char* key, float height,
                                                            std::function<void()> onClick,
                                                            eng::Colour colour) {
    eng::Object& button = AddButton(parent, name, key, height, std::move(onClick), colour);
    ZVGameplay::VideoEarningsButtons::ButtonConfig config;
    config.m_visual = &button;
    config.m_button = button.GetComponent<eng::UIButton>();
    config.m_text = button.GetComponentInChildren<eng::UIText>();
    return config;
}

// The names Title, Earnings, KeyRewardHolder and EarningsButtons are the ones
// AnimateLevelCompleteScreen searches for. The fields for the key cells and the key award must
// also be filled before that call, because it reads them to set up their own animators.
eng::Object& BuildLevelCompleteScreen() {
    eng::Object* root = nullptr;
    auto& screen = ScreenRoot<LevelCompleteScreen>("LevelCompleteScreen", ScreenID::RESULT_SCREEN, root);
    // The dimming is an image on the root itself, so it fades in together with the rest of the
    // screen.
    root->AddComponent<eng::UIImage>().SetColour({0.0f, 0.0f, 0.0f, 0.45f});
    screen.m_titleText = &BandText(*root, "Title", 0.78f, 0.88f, "", 100.0f);
    screen.m_niceTryText = &BandText(*root, "NiceTry", 0.70f, 0.77f, "", 60.0f);
    // Stores keys rather than finished texts, leaving the choice and the translation to the
    // screen.
    for (const char* key :
         {"LevelCompleteScreen.NiceTry1", "LevelCompleteScreen.NiceTry2", "LevelCompleteScreen.NiceTry3",
          "LevelCompleteScreen.NiceTry4", "LevelCompleteScreen.NiceTry5"})
        screen.m_niceTryKeys.emplace_back(key);
    // Translated once, while building; unlike the title, no field keeps it, so the screen cannot
    // change it through a pointer set here.
    BandText(*root, "YouEarned", 0.62f, 0.68f, GameText("LevelCompleteScreen.YouEarned"), 60.0f);
    screen.m_earningsText = &BandText(*root, "Earnings", 0.52f, 0.62f, "0", 120.0f);
    screen.m_earningsText.Get()->SetColour(GOLD);

    // The prize-box key row.
    eng::Object& keys = Band(*root, "KeyRewardHolder", 0.41f, 0.47f);
    screen.m_keyRewardHolder = &keys;
    for (int i = 0; i < 3; ++i) {
        eng::Object& cell = eng::Object::Create("KeyCell", &keys);
        eng::UIRect& rect = eng::UIRect::Of(cell);
        // Cells stand at 0.38, 0.50 and 0.62 of the row's width.
        const float x = 0.38f + 0.12f * static_cast<float>(i);
        rect.SetAnchors({x, 0.5f}, {x, 0.5f});
        rect.SetSizeDelta({80.0f, 80.0f});
        cell.AddComponent<eng::UIImage>().SetColour({0.55f, 0.55f, 0.60f, 1.0f});
        // This list is what gives a cell its animations; a cell added after the animation setup
        // would have none.
        screen.m_keyCells.emplace_back(cell.AddComponent<ZVGameplay::PrizeBoxKeyCell>());
    }
    // The key this stage gives, popped in over the row.
    eng::Object& award = eng::Object::Create("KeyAward", root);
    eng::UIRect& awardRect = eng::UIRect::Of(award);
    awardRect.SetAnchors({0.5f, 0.495f}, {0.5f, 0.495f});
    awardRect.SetSizeDelta({90.0f, 90.0f});
    auto& key = award.AddComponent<eng::UIImage>();
    key.SetSprite(EmblemSprite());
    key.SetColour(GOLD);
    key.SetRaycastTarget(false);
    eng::Object& plus = eng::Object::Create("Plus", &award);
    eng::UIRect& plusRect = eng::UIRect::Of(plus);
    plusRect.SetAnchors({1.0f, 0.0f}, {1.0f, 0.0f});
    plusRect.SetSizeDelta({90.0f, 60.0f});
    AddText(plus, "+1", 48.0f, GOLD);
    // Hidden until the award is shown; the animation setup still reaches it through the handle
    // stored next.
    award.SetActive(false);
    screen.m_keyRewardObject = &award;

    // Button heights below are fractions of this band, which is 0.40 of the screen: 0.70 lands at
    // 0.28 of the screen height and 0.35 at 0.14.
    eng::Object& buttonsObject = Band(*root, "EarningsButtons", 0.0f, 0.40f);
    auto& buttons = buttonsObject.AddComponent<ZVGameplay::VideoEarningsButtons>();
    // Double and triple are given the same spot, so showing both together would stack one on the
    // other; the component receives each as a separate config to show or hide.
    buttons.m_doubleButton = RewardButton(buttonsObject, "DoubleButton", "Generic.DoubleButton", 0.70f,
                                          Call(screen, &LevelCompleteScreen::OnDoublePressed), GREEN);
    buttons.m_tripleButton = RewardButton(buttonsObject, "TripleButton", "Generic.TripleButton", 0.70f,
                                          Call(screen, &LevelCompleteScreen::OnTriplePressed), GREEN);
    buttons.m_collectButton = RewardButton(buttonsObject, "CollectButton", "Generic.CollectButton", 0.35f,
                                           Call(screen, &LevelCompleteScreen::OnCollectPressed), GOLD);
    screen.m_earningsButtons = &buttons;
    AnimateLevelCompleteScreen(screen);
    return *root;
}

// Needs no animation setup and no stored fields: its title is fixed text and its one button calls
// the screen's reset.
eng::Object& BuildGameOverScreen() {
    eng::Object* root = nullptr;
    // Carries the same screen id as the level-complete screen, so that id alone cannot tell the
    // two apart; their registered names do.
    auto& screen = ScreenRoot<GameOverScreen>("GameOverScreen", ScreenID::RESULT_SCREEN, root);
    root->AddComponent<eng::UIImage>().SetColour({0.0f, 0.0f, 0.0f, 0.6f});
    BandText(*root, "Title", 0.70f, 0.82f, GameText("GameOverScreen.OneLastChance"), 96.0f);
    AddButton(*root, "RetryButton", "Generic.Retry", 0.35f, Call(screen, &GameOverScreen::ResetGame));
    return *root;
}

eng::Object& BuildLevelSelectScreen() {
    eng::Object* root = nullptr;
    auto& screen = ScreenRoot<LevelSelectScreen>("LevelSelectScreen", ScreenID::NONE, root);
    // The level is read once, while building, and shown plus one: a current level of 4 appears as
    // 5. A later change of level does not reach this text.
    BandText(*root, "Title", 0.80f, 0.90f,
             GameText("Generic.Level", {GameProgressManager::CurrentLevel() + 1}), 96.0f);
    // The type is spelled out because the method belongs to the base class: the screen and the
    // method would otherwise suggest two different types and the call would not compile.
    AddButton(*root, "BackButton", "Generic.Close", 0.20f,
              Call<UI::Screen>(screen, &UI::Screen::OnBackPressed));
    return *root;
}

// The popup component goes on the frame's root, not on the panel, so it owns the backdrop as well.
// In the panel of 560 the heading is centred in 196 to 520 from the bottom and the name takes 196
// to 308, so a heading that grows to several lines would run down into the name.
eng::Object& BuildFormationUnlockedPopUp() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("PopUpFormationUnlocked", panel);
    auto& popup = root.AddComponent<PopUpFormationUnlocked>();
    AddPopupMessage(*panel, GameText("Formation.Heading"));
    eng::Object& name = eng::Object::Create("FormationName", panel);
    eng::UIRect& nameRect = eng::UIRect::Of(name);
    nameRect.SetAnchors({0.0f, 0.35f}, {1.0f, 0.55f});
    nameRect.SetSizeDelta({0.0f, 0.0f});
    popup.m_displayName = &AddText(name, "", 64.0f, GOLD);
    // The string returned by GameText lives until this whole statement ends, so the pointer taken
    // from it stays valid during the call. Keeping the pointer in a variable first would leave it
    // dangling.
    AddPopupButton(*panel, "ClaimButton", GameText("Formation.Claim").c_str(),
                   Call(popup, &PopUpFormationUnlocked::OnClaimPressed));
    return root;
}

// The special-unit offer: a title, the unit's emblem and what it does, a claim through a rewarded video
// and a way out.
eng::Object& BuildRewardUnitPopUp() {
    // The taller panel is divided by height, measured from its bottom with centred parts: buttons
    // 45 to 175, description about 205 to 350, emblem 361 to 581, title 590 to 730. A change to
    // one of these or to the 760 has to keep them apart.
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("PopUpNewUnit", panel, 760.0f);
    auto& popup = root.AddComponent<PopUpRewardUnit>();
    popup.m_titles = {"RewardUnit.Title1", "RewardUnit.Title2"};
    // Each entry ties a unit id to a picture and a description key. Both units currently get an
    // emblem of the same shape, drawn separately for each.
    popup.m_unitSpriteIds = {{"cavalry", EmblemSprite(), "RewardUnit.CavalryDesc"},
                             {"archer", EmblemSprite(), "RewardUnit.ArcherDesc"}};
    popup.m_titleText = &AddPopupTitle(*panel, "");
    eng::Object& picture = eng::Object::Create("UnitImage", panel);
    eng::UIRect& pictureRect = eng::UIRect::Of(picture);
    pictureRect.SetAnchors({0.5f, 0.62f}, {0.5f, 0.62f});
    pictureRect.SetSizeDelta({220.0f, 220.0f});
    auto& image = picture.AddComponent<eng::UIImage>();
    image.SetColour(GOLD);
    image.SetRaycastTarget(false);
    popup.m_displayImage = &image;
    eng::Object& unlock = eng::Object::Create("UnlockText", panel);
    eng::UIRect& unlockRect = eng::UIRect::Of(unlock);
    unlockRect.SetAnchors({0.0f, 0.27f}, {1.0f, 0.46f});
    unlockRect.SetOffsetMin({40.0f, 0.0f});
    unlockRect.SetOffsetMax({-40.0f, 0.0f});
    popup.m_unlockText = &AddText(unlock, "", 48.0f);
    // Two buttons 360 wide at -200 and 200 leave a gap of 40 between them and end at 380, within
    // the panel's half width of 430.
    AddPopupButton(*panel, "ClaimButton", GameText("Formation.Claim").c_str(),
                   Call(popup, &PopUpRewardUnit::OnClaimPressed), {-200.0f, 110.0f});
    eng::Object& close = AddPopupButton(
        *panel, "NoThanksButton", GameText("Generic.NoThanks").c_str(),
        Call<ZVCore::PopUpBase>(popup, &ZVCore::PopUpBase::OnClosedPopUpPressed), {200.0f, 110.0f});
    // Grey and a smaller label set the way out apart from the claim button, whose look comes
    // unchanged from AddPopupButton.
    close.GetComponent<eng::UIImage>()->SetColour({0.55f, 0.57f, 0.62f, 1.0f});
    close.GetComponentInChildren<eng::UIText>()->SetFontSize(48.0f);
    return root;
}

} // namespace

// Must run before a screen or popup is requested by name. Registering builds nothing: the stored
// function runs when the template is used, and each run creates a new object tree with the texts
// and level of that moment.
void RegisterScreenTemplates() {
    using Id = GameScreenManager::ScreenID;
    // The builder pointer is captured by value because the stored function outlives this call.
    const auto add = [](Id id, eng::Object& (*build)()) {
        eng::Templates::Register(GameScreenManager::GetScreenName(id),
                                 [build]() -> eng::Object& { return build(); });
    };
    add(Id::START_SCREEN, &BuildStartScreen);
    add(Id::GAMEPLAY_SCREEN, &BuildGameScreen);
    add(Id::LEVEL_COMPLETE, &BuildLevelCompleteScreen);
    add(Id::GAME_OVER, &BuildGameOverScreen);
    add(Id::LEVEL_SELECT, &BuildLevelSelectScreen);
    // Popups are keyed by their class's own prefab name, whereas the screens above go through
    // GetScreenName.
    eng::Templates::Register(PopUpFormationUnlocked::PREFAB_NAME,
                             []() -> eng::Object& { return BuildFormationUnlockedPopUp(); });
    eng::Templates::Register(PopUpRewardUnit::PREFAB_NAME,
                             []() -> eng::Object& { return BuildRewardUnitPopUp(); });
}

} // namespace content
