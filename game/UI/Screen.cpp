/*
 * Makes screens from templates and moves between them through a stack of handles. An operation
 * that adds a screen instantiates it first and gives up if that fails, so a bad template leaves
 * the stack as it was. Swap finishes each change by hiding the old screen, showing the new one and
 * destroying those queued in m_screensToDestory. SetRootCanvas has to come before the first push,
 * or the new screen gets no parent. GameScreenManager turns its ids into template paths and passes
 * the calls on.
 */
#include "game/UI/Screen.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIRect.hpp"

namespace UI {

namespace {

constexpr const char* LOG = "ScreenManager";

eng::Template TemplateAt(std::string_view path) {
    return eng::Template::FromPath(std::string(path));
}

} // namespace

void Screen::OnBackPressed() {
    if (ScreenManager* screens = ScreenManager::Instance()) screens->PopScreen();
}

void Screen::OnBlackClicked() {
    if (ScreenManager* screens = ScreenManager::Instance()) screens->PopScreen();
}

void ScreenManager::SetRootCanvas(eng::Canvas* canvas) {
    m_canvas = canvas;
}

eng::Canvas* ScreenManager::GetCanvas() const noexcept {
    return m_canvas.Get();
}

Screen* ScreenManager::Instantiate(const eng::Template& prefab) {
    eng::Canvas* canvas = m_canvas.Get();
    eng::Object* object = prefab.Instantiate(canvas ? &canvas->Owner() : nullptr, false);
    Screen* screen = object ? object->GetComponent<Screen>() : nullptr;
    if (!screen) {
        eng::Log(eng::LogLevel::Error, LOG, "no screen in " + prefab.Name());
        // The object was made even though it carries no Screen, so it is destroyed here and not
        // left under the canvas.
        if (object) eng::Destroy(object);
    }
    return screen;
}

Screen* ScreenManager::PushScreen(std::string_view path, bool pushBehind) {
    return PushScreen(TemplateAt(path), pushBehind);
}

Screen* ScreenManager::PushScreen(const eng::Template& prefab, bool pushBehind) {
    Screen* screen = Instantiate(prefab);
    if (!screen) return nullptr;
    // Read before the new screen is appended; afterwards GetCurrentScreen would return the new one
    // and the old screen would stay active.
    Screen* previous = GetCurrentScreen();
    m_screenStack.emplace_back(screen);
    // The new screen takes the previous one's place among the siblings; otherwise it keeps the
    // place it was instantiated at.
    if (pushBehind && previous) screen->Owner().SetSiblingIndex(previous->Owner().SiblingIndex());
    Swap(previous, screen);
    return screen;
}

Screen* ScreenManager::ReplaceScreen(std::string_view path, bool pushBehind) {
    return ReplaceScreen(TemplateAt(path), pushBehind);
}

Screen* ScreenManager::ReplaceScreen(const eng::Template& prefab, bool pushBehind) {
    Screen* screen = Instantiate(prefab);
    if (!screen) return nullptr;
    Screen* previous = GetCurrentScreen();
    if (!m_screenStack.empty()) m_screenStack.pop_back();
    if (pushBehind && previous) screen->Owner().SetSiblingIndex(previous->Owner().SiblingIndex());
    // Only queued here, because Swap still has to deactivate it before it is destroyed.
    if (previous) m_screensToDestory.emplace_back(previous);
    m_screenStack.emplace_back(screen);
    Swap(previous, screen);
    return screen;
}

Screen* ScreenManager::ReplaceScreenAtStackLevel(std::string_view path, int stackLevel) {
    return ReplaceScreenAtStackLevel(TemplateAt(path), stackLevel);
}

// Keeps the lowest stackLevel entries and puts the new screen on top of them. With 3 entries and
// level 1, two are removed and the new screen lands at index 1. With level 5 nothing is removed,
// and the call acts like a push.
Screen* ScreenManager::ReplaceScreenAtStackLevel(const eng::Template& prefab, int stackLevel) {
    Screen* screen = Instantiate(prefab);
    if (!screen) return nullptr;
    Screen* previous = GetCurrentScreen();
    // A negative level counts as 0, which empties the stack, as ReplaceAllScreens does.
    while (static_cast<int>(m_screenStack.size()) > std::max(stackLevel, 0)) {
        m_screensToDestory.push_back(m_screenStack.back());
        m_screenStack.pop_back();
    }
    m_screenStack.emplace_back(screen);
    Swap(previous, screen);
    return screen;
}

void ScreenManager::PopScreen() {
    if (m_screenStack.empty()) return;
    Screen* previous = m_screenStack.back().Get();
    // Removed before GetCurrentScreen is asked, so that the screen beneath is found. After the
    // last screen is popped that is null, and Swap shows nothing.
    m_screenStack.pop_back();
    if (previous) m_screensToDestory.emplace_back(previous);
    Swap(previous, GetCurrentScreen());
}

// Either argument may be null. The next screen is activated before the queued ones are destroyed,
// and the queue is cleared so that no later change handles them again.
void ScreenManager::Swap(Screen* previous, Screen* next) {
    if (previous) previous->Owner().SetActive(false);
    if (next) next->Owner().SetActive(true);
    for (const auto& handle : m_screensToDestory)
        if (Screen* screen = handle.Get()) eng::Destroy(&screen->Owner());
    m_screensToDestory.clear();
}

// Dead entries are skipped, not erased, so GetScreenStackCount can be larger than the list
// GetScreenStack returns.
Screen* ScreenManager::GetCurrentScreen() const {
    // Screens destroyed from outside drop out of the stack.
    for (auto it = m_screenStack.rbegin(); it != m_screenStack.rend(); ++it)
        if (Screen* screen = it->Get()) return screen;
    return nullptr;
}

std::vector<Screen*> ScreenManager::GetScreenStack() const {
    std::vector<Screen*> stack;
    for (const auto& handle : m_screenStack)
        if (Screen* screen = handle.Get()) stack.push_back(screen);
    return stack;
}

glm::vec2 ScreenManager::GetCanvasRefResolution() const {
    const eng::Canvas* canvas = m_canvas.Get();
    return canvas ? canvas->ReferenceResolution() : glm::vec2(0.0f);
}

// The size of the canvas's own rectangle, as opposed to the reference resolution above. Both are
// zero without a canvas, so check before dividing by them.
glm::vec2 ScreenManager::GetCanvasResolution() const {
    const eng::Canvas* canvas = m_canvas.Get();
    if (!canvas) return glm::vec2(0.0f);
    return eng::UIRect::Of(canvas->Owner()).Size();
}

} // namespace UI

std::string GameScreenManager::GetScreenName(ScreenID id) {
    // The cast turns a negative id into a huge index, so one comparison covers both ends: -1 and 6
    // both give entry 0.
    const auto index = static_cast<std::size_t>(id);
    return index < ScreenNames.size() ? ScreenNames[index] : ScreenNames[0];
}

UI::Screen* GameScreenManager::PushScreen(ScreenID id, bool pushBehind) {
    UI::ScreenManager* screens = UI::ScreenManager::Instance();
    return screens ? screens->PushScreen(GetScreenName(id), pushBehind) : nullptr;
}

UI::Screen* GameScreenManager::ReplaceScreen(ScreenID id, bool pushBehind) {
    UI::ScreenManager* screens = UI::ScreenManager::Instance();
    return screens ? screens->ReplaceScreen(GetScreenName(id), pushBehind) : nullptr;
}

void GameScreenManager::PopScreen() {
    if (UI::ScreenManager* screens = UI::ScreenManager::Instance()) screens->PopScreen();
}
