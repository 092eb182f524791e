/*
 * Keeps a stack of screens of which the top one is meant to be active. Each push, replace or pop
 * first prunes dead handles, then changes the stack, then calls Swap to switch the active screen
 * and destroy those queued for removal. New screens are made before the stack is touched, so a
 * failed template leaves the current screen as it was. Handles are used throughout because a
 * screen's object may be destroyed from elsewhere.
 */
#include "kit/ZVUserInterface/ScreenManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIRect.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace ZVUserInterface {
namespace {
constexpr const char* LOG = "ScreenManager";
}

// Pops whatever is on top, which need not be this screen.
void Screen::OnBackPressed() {
    if (ScreenManager* screens = ScreenManager::Instance()) screens->PopScreen();
}

void Screen::OnBlackClicked() {
    if (ScreenManager* screens = ScreenManager::Instance()) screens->PopScreen();
}

eng::Template ScreenManager::GetScreenModel(std::string_view screenDir) {
    if (std::optional<eng::Template> found = eng::Templates::Get(screenDir)) return *found;
    eng::Log(eng::LogLevel::Error, LOG, "no screen template at " + std::string(screenDir));
    return {};
}

// Must run before the top is read or the levels are counted, otherwise a screen destroyed
// elsewhere would still take up a level.
void ScreenManager::Prune() {
    std::erase_if(m_screenStack, [](const eng::Handle<Screen>& screen) { return !screen.Get(); });
}

Screen* ScreenManager::Make(const eng::Template& screen) {
    // An empty template is what GetScreenModel returns after logging a failed lookup, so nothing
    // more is logged here.
    if (!screen) return nullptr;
    eng::Canvas* canvas = m_canvas.Get();
    if (!canvas) eng::Log(eng::LogLevel::Warning, LOG, "no root canvas: the screen is made at the top level");
    eng::Object* object = screen.Instantiate(canvas ? &canvas->Owner() : nullptr, false);
    Screen* made = object ? object->GetComponent<Screen>() : nullptr;
    if (!made) {
        eng::Log(eng::LogLevel::Error, LOG, "the template " + screen.Name() + " holds no screen");
        // The object was already instantiated under the canvas, so it is destroyed here rather
        // than left behind.
        if (object) eng::Destroy(object);
    }
    return made;
}

Screen* ScreenManager::PushScreen(std::string_view screenDir, bool pushBehind) {
    return PushScreen(GetScreenModel(screenDir), pushBehind);
}

Screen* ScreenManager::PushScreen(const eng::Template& screen, bool pushBehind) {
    Prune();
    Screen* made = Make(screen);
    if (!made) return nullptr;
    // Taken before the new screen is added, while the back of the stack is still the old top. It
    // is null for the first screen.
    Screen* previous = m_screenStack.empty() ? nullptr : m_screenStack.back().Get();
    m_screenStack.emplace_back(made);
    if (pushBehind && previous) made->Owner().SetSiblingIndex(previous->Owner().SiblingIndex());
    Swap(previous, made);
    return made;
}

Screen* ScreenManager::ReplaceScreen(std::string_view screenDir, bool pushBehind) {
    return ReplaceScreen(GetScreenModel(screenDir), pushBehind);
}

Screen* ScreenManager::ReplaceScreen(const eng::Template& screen, bool pushBehind) {
    return ReplaceDownTo(screen, std::nullopt, pushBehind);
}

Screen* ScreenManager::ReplaceScreenAtStackLevel(std::string_view screenDir, int stackLevel) {
    return ReplaceScreenAtStackLevel(GetScreenModel(screenDir), stackLevel);
}

Screen* ScreenManager::ReplaceScreenAtStackLevel(const eng::Template& screen, int stackLevel) {
    // A negative level counts as 0, which replaces the whole stack.
    return ReplaceDownTo(screen, static_cast<std::size_t>(std::max(stackLevel, 0)), false);
}

// With screens A, B, C and no keep, below is 2: C goes and the stack becomes A, B, new. With keep
// 1, C and B go, leaving A, new. With keep 5 the loop removes nothing, and the new screen lands on
// top of C, which is only deactivated.
Screen* ScreenManager::ReplaceDownTo(const eng::Template& screen, std::optional<std::size_t> keep,
                                     bool pushBehind) {
    Prune();
    if (m_screenStack.empty()) {
        eng::Log(eng::LogLevel::Error, LOG, "replace with no screen on the stack");
        return nullptr;
    }
    Screen* made = Make(screen);
    if (!made) return nullptr;
    Screen* previous = m_screenStack.back().Get();
    // The old top still exists at this point, since its destruction waits for Swap, so its sibling
    // index can be read.
    if (pushBehind) made->Owner().SetSiblingIndex(previous->Owner().SiblingIndex());
    const std::size_t below = keep.value_or(m_screenStack.size() - 1);
    while (m_screenStack.size() > below) {
        m_screensToDestory.push_back(m_screenStack.back());
        m_screenStack.pop_back();
    }
    m_screenStack.emplace_back(made);
    Swap(previous, made);
    return made;
}

void ScreenManager::PopScreen() {
    Prune();
    if (m_screenStack.empty()) {
        eng::Log(eng::LogLevel::Error, LOG, "pop with no screen on the stack");
        return;
    }
    Screen* previous = m_screenStack.back().Get();
    m_screensToDestory.push_back(m_screenStack.back());
    m_screenStack.pop_back();
    // Popping the last screen is allowed: next is then null and no screen is active.
    Swap(previous, m_screenStack.empty() ? nullptr : m_screenStack.back().Get());
}

// The old screen is hidden and the next one shown before anything is destroyed, because previous
// may itself be in the destroy list. Handles that no longer resolve are skipped, and the list is
// emptied for the next change.
void ScreenManager::Swap(Screen* previous, Screen* next) {
    if (previous) previous->Owner().SetActive(false);
    if (next) next->Owner().SetActive(true);
    for (const eng::Handle<Screen>& screen : m_screensToDestory)
        if (Screen* doomed = screen.Get()) eng::Destroy(&doomed->Owner());
    m_screensToDestory.clear();
}

glm::vec2 ScreenManager::GetCanvasRefResolution() const {
    const eng::Canvas* canvas = m_canvas.Get();
    // Zero in both axes means no canvas, so check before dividing by it; GetCanvasResolution does
    // likewise.
    return canvas ? canvas->ReferenceResolution() : glm::vec2(0.0f);
}

glm::vec2 ScreenManager::GetCanvasResolution() const {
    const eng::Canvas* canvas = m_canvas.Get();
    return canvas ? eng::UIRect::Of(canvas->Owner()).SizeDelta() : glm::vec2(0.0f);
}

std::vector<Screen*> ScreenManager::GetScreenStack() const {
    std::vector<Screen*> screens;
    for (const auto& handle : m_screenStack)
        if (Screen* screen = handle.Get()) screens.push_back(screen);
    return screens;
}

int ScreenManager::GetScreenStackCount() const {
    // Counts living screens, which can be fewer than the stored handles until the next Prune.
    return static_cast<int>(GetScreenStack().size());
}

Screen* ScreenManager::GetCurrentScreen() const {
    const std::vector<Screen*> screens = GetScreenStack();
    return screens.empty() ? nullptr : screens.back();
}

} // namespace ZVUserInterface
