// Pointer and back-key input (engine service): per pointer went down / held / went up this frame and its
// position, the hardware back key, and the routing of presses through the UI before the world. Hosts and
// tests inject events; they take effect at the next frame's input phase, in order. Needs eng_core.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Handle.hpp"

#include <array>
#include <mutex>
#include <vector>

#include <glm/vec2.hpp>

namespace eng {

class Object;

class Input final : public EngineService {
public:
    // Pointer 0 is the mouse or the first touch. Other indices read as released.
    static constexpr int MAX_POINTERS = 10;

    explicit Input(Engine& engine);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The current engine's input (made on first use); Find does not make it.
    [[nodiscard]] static Input& Get();
    [[nodiscard]] static Input* Find() noexcept;

    // ---- this frame, as sampled in the input phase ----
    // A press and its release inside one frame read as went down and went up, not held.
    [[nodiscard]] bool WentDown(int pointer) const noexcept;
    [[nodiscard]] bool Held(int pointer) const noexcept;
    [[nodiscard]] bool WentUp(int pointer) const noexcept;
    // Last known position in pixels, y from the bottom ((0, 0) before any event).
    [[nodiscard]] glm::vec2 Position(int pointer) const noexcept;
    [[nodiscard]] bool BackPressed() const noexcept { return m_backPressed; }
    // Everything reads as released until the next input phase samples again.
    void Reset() noexcept;

    // ---- UI ----
    // Whether a UI raycast target is under the pointer's last known position now.
    [[nodiscard]] bool IsPointerOverUI(int pointer) const;
    // Whether the pointer's current (or this frame's) press landed on UI, so world input should skip it.
    [[nodiscard]] bool PressBeganOverUI(int pointer) const noexcept;
    // The object that took the current press through the UI, or nullptr.
    [[nodiscard]] Object* PressTarget(int pointer) const noexcept;

    // ---- injection (any thread) ----
    void InjectPointerDown(int pointer, glm::vec2 position);
    void InjectPointerUp(int pointer, glm::vec2 position);
    void InjectPointerMove(int pointer, glm::vec2 position);
    void InjectBack();
    // Every held pointer goes up where it is, without a click: the press was taken away (the window
    // lost focus), so its release may never come.
    void InjectCancel();

private:
    enum class EventKind : std::uint8_t { Down, Up, Move, Back, Cancel };
    struct Event {
        EventKind kind;
        int pointer;
        glm::vec2 position;
    };
    struct Pointer {
        bool wentDown = false;
        bool held = false;
        bool wentUp = false;
        bool down = false; // as the device reports it, unaffected by Reset
        bool known = false;
        glm::vec2 position{0.0f};
        // The press as the UI routed it.
        Handle<Object> pressTarget;
        Handle<Object> clickTarget;
        glm::vec2 pressPosition{0.0f};
        bool pressOverUI = false;
    };

    void Push(EventKind kind, int pointer, glm::vec2 position);
    // The input-phase system.
    void Sample();
    void PressDown(int index, Pointer& pointer);
    void PressUp(int index, Pointer& pointer, bool click = true);
    [[nodiscard]] const Pointer* At(int pointer) const noexcept;

    Engine* m_engine;
    SystemId m_system = 0;
    std::mutex m_queueMutex;
    std::vector<Event> m_queue;
    std::array<Pointer, MAX_POINTERS> m_pointers;
    bool m_backPressed = false;
};

} // namespace eng
