#include "content/scenes/Scenes.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"

namespace content {
namespace {

// A title card on the boot canvas: a dark background and the game's name.
void BuildBootScene() {
    eng::Object& root = eng::Object::Create("BootCanvas");
    root.AddComponent<eng::Canvas>();
    eng::UIRect::Of(root).Stretch();

    eng::Object& background = eng::Object::Create("Background", &root);
    eng::UIRect::Of(background).Stretch();
    background.AddComponent<eng::UIImage>().SetColour({0.09f, 0.11f, 0.16f, 1.0f});

    eng::Object& title = eng::Object::Create("Title", &root);
    eng::UIRect& titleRect = eng::UIRect::Of(title);
    titleRect.SetAnchors({0.0f, 0.45f}, {1.0f, 0.55f});
    auto& text = title.AddComponent<eng::UIText>();
    text.SetText("DRAVOLK");
    text.SetFontSize(140.0f);
    text.SetAlignment(eng::HorizontalAlign::Centre, eng::VerticalAlign::Middle);
    text.SetColour({0.95f, 0.78f, 0.30f, 1.0f});
}

} // namespace

void RegisterScenesAndBoot(eng::Engine& engine) {
    auto& scenes = engine.Service<eng::SceneManager>();
    scenes.RegisterScene(BOOT_SCENE, [] { BuildBootScene(); });
    scenes.LoadScene(BOOT_SCENE);
    eng::Log(eng::LogLevel::Info, "boot", "boot scene requested");
}

} // namespace content
