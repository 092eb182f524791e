// The screen stack: a screen is a new instance of its object template under the root canvas; the stack's
// top is the current screen, covered screens stay inactive below it, replaced and popped ones are
// destroyed. The game's table of screen paths. Needs eng_core, eng_scenes and the kit's singleton.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/scenes/Template.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <glm/vec2.hpp>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Canvas;
}

enum class ScreenID : int {
    NONE = 0,
    START_SCREEN = 1,
    GAMEPLAY_SCREEN = 2,
    SHOP_SCREEN = 3,
    CHALLENGES_SCREEN = 4,
    ENDLESS_CUP_SELECTION_SCREEN = 5,
    CHALLENGES_MAP_SCREEN = 6,
    XP_REWARD_SCREEN = 7,
    RESULT_SCREEN = 8,
    MULTIPLAYER_LOBBY = 9,
    MULTIPLAYER_GAMEPLAY_SCREEN = 10,
    MULTIPLAYER_GAMEOVER_SCREEN = 11,
    NUM = 12,
};

namespace UI {

class Screen : public eng::Component {
public:
    // Editor-set.
    ScreenID m_screenID = ScreenID::NONE;

    [[nodiscard]] ScreenID GetScreenID() const noexcept { return m_screenID; }
    // Both pop the screen stack.
    virtual void OnBackPressed();
    virtual void OnBlackClicked();
};

class ScreenManager final : public ZVCore::MonoSingleton<ScreenManager> {
public:
    void SetRootCanvas(eng::Canvas* canvas);
    [[nodiscard]] eng::Canvas* GetCanvas() const noexcept;

    // Each returns the new screen (null, logged, when the template makes none).
    Screen* PushScreen(std::string_view path, bool pushBehind);
    Screen* PushScreen(const eng::Template& prefab, bool pushBehind);
    Screen* ReplaceScreen(std::string_view path, bool pushBehind);
    Screen* ReplaceScreen(const eng::Template& prefab, bool pushBehind);
    Screen* ReplaceAllScreens(std::string_view path) { return ReplaceScreenAtStackLevel(path, 0); }
    Screen* ReplaceScreenAtStackLevel(std::string_view path, int stackLevel);
    Screen* ReplaceScreenAtStackLevel(const eng::Template& prefab, int stackLevel);
    // Nothing on an empty stack.
    void PopScreen();

    [[nodiscard]] Screen* GetCurrentScreen() const;
    [[nodiscard]] std::vector<Screen*> GetScreenStack() const;
    [[nodiscard]] int GetScreenStackCount() const noexcept { return static_cast<int>(m_screenStack.size()); }
    [[nodiscard]] glm::vec2 GetCanvasRefResolution() const;
    [[nodiscard]] glm::vec2 GetCanvasResolution() const;

protected:
    void Init() override {}

private:
    Screen* Instantiate(const eng::Template& prefab);
    void Swap(Screen* previous, Screen* next);

    eng::Handle<eng::Canvas> m_canvas;
    std::vector<eng::Handle<Screen>> m_screenStack;
    std::vector<eng::Handle<Screen>> m_screensToDestory;
};

} // namespace UI

class GameScreenManager {
public:
    enum class ScreenID : int {
        NONE = 0,
        START_SCREEN = 1,
        GAMEPLAY_SCREEN = 2,
        LEVEL_COMPLETE = 3,
        GAME_OVER = 4,
        LEVEL_SELECT = 5
    };

    static constexpr std::array<const char*, 6> ScreenNames = {
        "NONE",
        "Prefabs/Screens/StartScreen",
        "Prefabs/Screens/GameScreen",
        "Prefabs/Screens/LevelCompleteScreen",
        "Prefabs/Screens/GameOverScreenn",
        "Prefabs/Screens/LevelSelectScreen",
    };

    GameScreenManager() = delete;

    [[nodiscard]] static std::string GetScreenName(ScreenID id);
    static UI::Screen* PushScreen(ScreenID id, bool pushBehind);
    static UI::Screen* ReplaceScreen(ScreenID id, bool pushBehind);
    static void PopScreen();
};
