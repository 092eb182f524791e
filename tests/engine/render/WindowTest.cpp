/*
 * Feeds hand-built SDL events to a real window and checks the engine events that PollEvents makes
 * of them. The fixture opens an 80x60 window, notes its SDL id and empties the queue. The push
 * helpers stamp that id on mouse and window events, and a single PollEvents call must then
 * translate the whole batch in order. Where no window can be opened, the test is skipped instead
 * of failing.
 */
#include "engine/render/Offscreen.hpp"

#include "engine/render/Offscreen.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace eng {
namespace {

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        OffscreenRenderer opened = OpenOffscreenRenderer(80, 60, "window test");
        if (!opened.window) GTEST_SKIP() << "no window here: " << opened.error;
        opened.renderer.reset();
        m_window = std::move(opened.window);
        // Reads the id from the window that is current for GL on this thread, so it must run while
        // the window just opened is the current one.
        m_id = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        (void)m_window->PollEvents(); // whatever the OS queued at creation
    }

    void PushMouse(Uint32 type, int x, int y, Uint8 button) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = m_id;
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.windowID = m_id;
            event.button.x = x;
            event.button.y = y;
            event.button.button = button;
        }
        // SDL_PushEvent returns 1 only when the event was queued, not filtered out. A failed
        // ASSERT leaves just this helper; the calling test goes on.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void PushWindowEvent(Uint8 kind) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = m_id;
        event.window.event = kind;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    std::unique_ptr<Window> m_window;
    Uint32 m_id = 0;
};

TEST_F(WindowTest, TranslatesOsEventsWithPointerYFromTheBottom) {
    ASSERT_EQ(m_window->DrawableSize(), glm::ivec2(80, 60));
    PushMouse(SDL_MOUSEBUTTONDOWN, 10, 5, SDL_BUTTON_LEFT);
    PushMouse(SDL_MOUSEMOTION, 20, 30, 0);
    PushMouse(SDL_MOUSEBUTTONUP, 20, 30, SDL_BUTTON_RIGHT);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    key.key.repeat = 1; // held key: still one back press
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // A repeated focus loss changes nothing and must add no event: nine pushed events come out as
    // seven.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);

    const std::span<const WindowEvent> events = m_window->PollEvents();
    std::vector<WindowEventKind> kinds;
    for (const WindowEvent& e : events)
        kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<WindowEventKind>{WindowEventKind::PointerDown, WindowEventKind::PointerMove,
                                                   WindowEventKind::PointerUp, WindowEventKind::Back,
                                                   WindowEventKind::FocusLost, WindowEventKind::FocusGained,
                                                   WindowEventKind::Quit}));
    ASSERT_EQ(events.size(), 7u);
    // Pushed at y 5 from the top of a 60-high window, so 60 - 5 = 55 from the bottom.
    EXPECT_EQ(events[0].position, glm::vec2(10.0f, 55.0f));
    // SDL counts buttons from 1, the engine from 0: left 1 becomes 0, and right 3 becomes 2 below.
    EXPECT_EQ(events[0].button, 0);
    EXPECT_EQ(events[1].position, glm::vec2(20.0f, 30.0f));
    EXPECT_EQ(events[2].button, 2);
    EXPECT_TRUE(m_window->HasFocus());
    EXPECT_TRUE(m_window->PollEvents().empty());
}

} // namespace
} // namespace eng
