// The splash popup: a dark full-screen backdrop with the emblem and the game's title, which fade in and
// out over the splash's length.
#include "content/templates/KitTemplates.hpp"
#include "content/templates/ProceduralSprites.hpp"

#include "kit/ZVCore/Startup/SplashScreenUI.hpp"

#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"

namespace content {
namespace {

eng::Object& BuildSplashScreen() {
    eng::Object& root = eng::Object::Create("SplashScreen");
    eng::UIRect::Of(root).Stretch();
    // The backdrop also keeps touches away from whatever is underneath.
    root.AddComponent<eng::UIImage>().SetColour({0.05f, 0.06f, 0.09f, 1.0f});
    auto& splash = root.AddComponent<ZVCore::SplashScreenUI>();

    eng::Object& logo = eng::Object::Create("Logo", &root);
    eng::UIRect& logoRect = eng::UIRect::Of(logo);
    logoRect.SetSizeDelta({420.0f, 420.0f});
    logoRect.SetAnchoredPosition({0.0f, 160.0f});
    auto& logoImage = logo.AddComponent<eng::UIImage>();
    logoImage.SetSprite(EmblemSprite());
    logoImage.SetColour({0.95f, 0.78f, 0.30f, 0.0f});
    logoImage.SetRaycastTarget(false);

    eng::Object& title = eng::Object::Create("Title", &root);
    eng::UIRect& titleRect = eng::UIRect::Of(title);
    titleRect.SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    titleRect.SetSizeDelta({0.0f, 200.0f});
    titleRect.SetAnchoredPosition({0.0f, -190.0f});
    auto& titleText = title.AddComponent<eng::UIText>();
    titleText.SetText("DRAVOLK");
    titleText.SetFontSize(150.0f);
    titleText.SetAlignment(eng::HorizontalAlign::Centre, eng::VerticalAlign::Middle);
    titleText.SetColour({0.95f, 0.92f, 0.85f, 0.0f});
    titleText.SetRaycastTarget(false);

    splash.m_logo = logoImage;
    splash.m_title = titleText;
    // In over the first quarter, held, out over the last quarter.
    splash.m_curve.keys = {{0.0f, 0.0f}, {0.25f, 1.0f}, {0.75f, 1.0f}, {1.0f, 0.0f}};
    splash.m_curve.ease = eng::Ease::InOutQuad;
    return root;
}

} // namespace

void RegisterSplashScreenTemplate() {
    eng::Templates::Register(SPLASH_SCREEN_TEMPLATE, BuildSplashScreen);
}

} // namespace content
