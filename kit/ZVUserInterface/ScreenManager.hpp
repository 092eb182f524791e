// A screen stack for kit-built games: screens made from templates under the root canvas, pushed,
// replaced and popped, the one below deactivated and the replaced ones destroyed. The battle game has its
// own stack; this one serves the kit's widgets (their canvas). A missing template, a template without a
// Screen, or a replace or pop on an empty stack is logged and changes nothing. Needs eng_ui, eng_scenes
// and the kit's singleton base. Main thread only.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/scenes/Template.hpp"
#include "engine/ui/Canvas.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace ZVUserInterface {

class Screen : public eng::Component {
public:
    // Both pop the top screen of the stack.
    virtual void OnBackPressed();
    virtual void OnBlackClicked();
};

class ScreenManager final : public ZVCore::MonoSingleton<ScreenManager> {
public:
    eng::Handle<eng::Canvas> m_canvas;

    // The string forms load the template at `screenDir`; each returns the new screen (null on failure).
    Screen* PushScreen(std::string_view screenDir, bool pushBehind = false);
    Screen* PushScreen(const eng::Template& screen, bool pushBehind = false);
    Screen* ReplaceScreen(std::string_view screenDir, bool pushBehind = false);
    Screen* ReplaceScreen(const eng::Template& screen, bool pushBehind = false);
    Screen* ReplaceAllScreens(std::string_view screenDir) { return ReplaceScreenAtStackLevel(screenDir, 0); }
    Screen* ReplaceAllScreens(const eng::Template& screen) { return ReplaceScreenAtStackLevel(screen, 0); }
    Screen* ReplaceScreenAtStackLevel(std::string_view screenDir, int stackLevel);
    Screen* ReplaceScreenAtStackLevel(const eng::Template& screen, int stackLevel);
    void PopScreen();

    void SetRootCanvas(eng::Canvas* canvas) { m_canvas = canvas; }
    [[nodiscard]] eng::Canvas* GetCanvas() const noexcept { return m_canvas.Get(); }
    [[nodiscard]] glm::vec2 GetCanvasRefResolution() const;
    [[nodiscard]] glm::vec2 GetCanvasResolution() const;
    // Bottom first; destroyed screens are left out.
    [[nodiscard]] std::vector<Screen*> GetScreenStack() const;
    [[nodiscard]] int GetScreenStackCount() const;
    [[nodiscard]] Screen* GetCurrentScreen() const;

protected:
    void Init() override {}

private:
    [[nodiscard]] static eng::Template GetScreenModel(std::string_view screenDir);
    Screen* Make(const eng::Template& screen);
    // Makes the screen, sends every screen above the first keep (no keep: all but the top) to be destroyed
    // and puts the new one on top.
    Screen* ReplaceDownTo(const eng::Template& screen, std::optional<std::size_t> keep, bool pushBehind);
    void Swap(Screen* previous, Screen* next);
    void Prune();

    std::vector<eng::Handle<Screen>> m_screenStack;
    std::vector<eng::Handle<Screen>> m_screensToDestory;
};

} // namespace ZVUserInterface
