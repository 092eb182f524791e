// The main scene as it stands before the game's own screens: a canvas that registers itself as the core
// canvas (which completes the splash) with the game's title on it.
#include "content/scenes/Scenes.hpp"

#include "kit/ZVCore/UI/ZorvelCanvas.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"

namespace content {

void BuildMainScene() {
    eng::Object& root = eng::Object::Create("MainCanvas");
    root.AddComponent<eng::Canvas>();
    auto& zorvelCanvas = root.AddComponent<ZVCore::ZorvelCanvas>();
    zorvelCanvas.m_overrideCanvas = true;

    eng::Object& background = eng::Object::Create("Background", &root);
    eng::UIRect::Of(background).Stretch();
    background.AddComponent<eng::UIImage>().SetColour({0.20f, 0.33f, 0.22f, 1.0f});

    eng::Object& title = eng::Object::Create("Title", &root);
    eng::UIRect& titleRect = eng::UIRect::Of(title);
    titleRect.SetAnchors({0.0f, 0.6f}, {1.0f, 0.7f});
    auto& text = title.AddComponent<eng::UIText>();
    text.SetText("DRAVOLK");
    text.SetFontSize(140.0f);
    text.SetAlignment(eng::HorizontalAlign::Centre, eng::VerticalAlign::Middle);
    text.SetColour({0.95f, 0.78f, 0.30f, 1.0f});
    text.SetRaycastTarget(false);
}

} // namespace content
