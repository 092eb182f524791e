// The loading screen behind the splash: a full-screen panel with "Loading..." (in the
// current language once one is loaded) and a turning spinner.
#include "content/templates/KitTemplates.hpp"
#include "content/templates/ProceduralSprites.hpp"
#include "content/templates/Spinner.hpp"

#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Misc/LocalisationKeys.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVLocalisation/Localisation/LocalisationManager.hpp"

#include <string>

namespace content {
namespace {

// Built from bare objects and not from the popup frame. The root is stretched and its colour is
// fully opaque, so nothing behind the screen shows through.
eng::Object& BuildLoadingScreen() {
    eng::Object& root = eng::Object::Create("LoadingScreen");
    eng::UIRect::Of(root).Stretch();
    root.AddComponent<eng::UIImage>().SetColour({0.09f, 0.11f, 0.16f, 1.0f});

    eng::Object& label = eng::Object::Create("Label", &root);
    eng::UIRect& labelRect = eng::UIRect::Of(label);
    // The anchors span the full width at mid-height. A width delta of 0 therefore means the
    // parent's width, and the label is a band 120 units high, moved 40 below the middle.
    labelRect.SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    labelRect.SetSizeDelta({0.0f, 120.0f});
    labelRect.SetAnchoredPosition({0.0f, -40.0f});
    auto& text = label.AddComponent<eng::UIText>();
    // The first loading screen shows before any language is loaded.
    const std::string loading = ZVCore::Zorvel::GetLocalisedText(LocalisationKeys::LoadingScreen_Loading);
    // The lookup can give an empty string or the fallback text when there is no translation yet;
    // both are replaced by the English word. The choice is made once per build, so a screen
    // already showing keeps its text when a language loads.
    text.SetText(loading.empty() ||
                         loading == ZVLocalisation::Localisation::LocalisationManager::FALLBACK_TEXT
                     ? "Loading..."
                     : loading);
    text.SetFontSize(72.0f);
    text.SetAlignment(eng::HorizontalAlign::Centre, eng::VerticalAlign::Middle);
    text.SetColour({0.90f, 0.90f, 0.92f, 1.0f});
    text.SetRaycastTarget(false);

    eng::Object& spinner = eng::Object::Create("Spinner", &root);
    eng::UIRect& spinnerRect = eng::UIRect::Of(spinner);
    spinnerRect.SetSizeDelta({140.0f, 140.0f});
    spinnerRect.SetAnchoredPosition({0.0f, 120.0f});
    auto& image = spinner.AddComponent<eng::UIImage>();
    image.SetSprite(SpinnerSprite());
    image.SetColour({0.95f, 0.78f, 0.30f, 1.0f});
    image.SetRaycastTarget(false);
    // The image only supplies the picture; this component turns the object.
    spinner.AddComponent<Spinner>();
    return root;
}

} // namespace

void RegisterLoadingScreenTemplate() {
    eng::Templates::Register(LOADING_SCREEN_TEMPLATE, BuildLoadingScreen);
}

} // namespace content
