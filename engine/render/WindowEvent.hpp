// What the window reports each frame, as plain values. Pointer positions are in drawable pixels with
// y from the bottom, matching the overlay.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

namespace eng {

enum class WindowEventKind : std::uint8_t {
    Quit,
    FocusGained,
    FocusLost,
    PointerDown,
    PointerUp,
    PointerMove,
    Back, // Escape, or the hardware back key
    Resized,
};

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Quit;
    glm::vec2 position{0.0f}; // pointer events
    int button = 0;           // pointer down/up: 0 left, 1 middle, 2 right
    glm::ivec2 size{0};       // Resized: the new drawable size
};

} // namespace eng
