// Least form: filled in with screens.
#include "content/templates/ScreenTemplates.hpp"

#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"
#include "game/UI/GameScreens.hpp"

#include <string>

namespace content {

namespace {

template <class T> eng::Object& BuildScreen(const char* name, ScreenID id, const char* title) {
    eng::Object& root = eng::Object::Create(name);
    eng::UIRect::Of(root).Stretch();
    root.AddComponent<T>().m_screenID = id;
    eng::Object& label = eng::Object::Create("Title", &root);
    eng::UIRect::Of(label).SetAnchors({0.0f, 0.8f}, {1.0f, 0.9f});
    auto& text = label.AddComponent<eng::UIText>();
    text.SetText(title);
    text.SetFontSize(64.0f);
    text.SetAlignment(eng::HorizontalAlign::Centre, eng::VerticalAlign::Middle);
    text.SetRaycastTarget(false);
    return root;
}

} // namespace

void RegisterScreenTemplates() {
    using Id = GameScreenManager::ScreenID;
    eng::Templates::Register(GameScreenManager::GetScreenName(Id::START_SCREEN), []() -> eng::Object& {
        return BuildScreen<StartScreen>("StartScreen", ScreenID::START_SCREEN, "Tap to battle");
    });
    eng::Templates::Register(GameScreenManager::GetScreenName(Id::GAMEPLAY_SCREEN), []() -> eng::Object& {
        return BuildScreen<GameScreen>("GameScreen", ScreenID::GAMEPLAY_SCREEN, "");
    });
    eng::Templates::Register(GameScreenManager::GetScreenName(Id::LEVEL_COMPLETE), []() -> eng::Object& {
        return BuildScreen<LevelCompleteScreen>("LevelCompleteScreen", ScreenID::RESULT_SCREEN,
                                                "Battle over");
    });
}

} // namespace content
