// What a component implements to receive pointer presses through the UI: down on it, up after a press
// that started on it, and a click (released over the same receiver it was pressed on). Implement them
// beside Component (class Pad : public Component, public PointerDownReceiver). Needs eng_core.
#pragma once

#include "engine/core/Handle.hpp"

#include <glm/vec2.hpp>

namespace eng {

class Object;

struct PointerEvent {
    int pointer = 0;               // 0: the mouse or first touch
    glm::vec2 position{0.0f};      // pixels, y from the bottom
    glm::vec2 pressPosition{0.0f}; // where the press started
    Handle<Object> pressTarget;    // the object that took the press, if any
};

// A press goes to the top-most raycast target under the pointer, then up the parents to the first object
// with an active, enabled receiver; every receiver on that object gets it.
class PointerDownReceiver {
public:
    virtual ~PointerDownReceiver() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};

// Sent to the object that took the press (so it needs a down receiver too), wherever the pointer is.
class PointerUpReceiver {
public:
    virtual ~PointerUpReceiver() = default;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

// Sent when the pointer is released over the same click receiver it was pressed on.
class PointerClickReceiver {
public:
    virtual ~PointerClickReceiver() = default;
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};

} // namespace eng
