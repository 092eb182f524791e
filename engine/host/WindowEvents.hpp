// What the window reports, turned into the engine's platform messages and input (the window host's event
// path, kept apart so tests can drive it): focus as focus messages, the left button as pointer 0, Escape
// as back, a new drawable size as the device screen. While the window is away (focus lost) the game is
// held: the frame that delivers the loss runs, later ones wait until focus returns. Needs eng_core,
// eng_ui and eng_device. Main thread only.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/render/WindowEvent.hpp"

#include <span>

#include <glm/vec2.hpp>

namespace eng {

struct DeviceProfile;

class WindowEvents {
public:
    // The safe area is kept as fractions of `profile`'s screen, so it follows the window's size.
    WindowEvents(Engine& engine, const DeviceProfile& profile);

    // Applies one poll's events in order and says whether a frame should run now. Losing focus
    // releases every held pointer without a click (the release may never reach an unfocused window)
    // and posts focus(false); the kit counts that as a pause. A size with no area (a minimised window)
    // keeps the last screen.
    [[nodiscard]] bool Deliver(std::span<const WindowEvent> events);
    // Sets the device screen to `size` with the safe area scaled along; false (logged) for no area.
    bool ApplyScreen(glm::ivec2 size);

    [[nodiscard]] bool Focused() const noexcept { return m_focused; }

private:
    struct SafeInsets {
        float left = 0.0f;
        float bottom = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
    };

    Engine* m_engine;
    SafeInsets m_insets;
    bool m_focused = true;
    bool m_lossToDeliver = false;
    bool m_quitPosted = false;
};

} // namespace eng
