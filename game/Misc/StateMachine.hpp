// Per-object state machine of integer states with enter, update and exit callbacks; a requested change
// is applied by the next Update. Used by the soldiers' behaviour and the cavalry. Needs eng_time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class StateMachine {
public:
    using Function = std::function<void()>;

    // `numberOfStates` sizes the callback tables; states outside [0, numberOfStates) have no callbacks.
    explicit StateMachine(std::int32_t numberOfStates, bool debug = false);
    template <class E>
    requires std::is_enum_v<E>
    explicit StateMachine(E numberOfStates)
        : StateMachine(static_cast<std::int32_t>(numberOfStates), false) {}

    // Stores the three callbacks (each may be empty) of the state. Not from inside a callback of the
    // same state: the running callback would be replaced under itself.
    void RegisterState(std::int32_t state, Function onEnter, Function onUpdate, Function onExit);

    // Records the next state; nothing else happens until Update.
    void SetState(std::int32_t state);

    // Once per frame: the state time grows by the scaled frame dt; a pending change runs the old state's
    // exit, the new state's enter and resets the time to 0; then the current state's update. The enter
    // and the first update run in the same frame, the update seeing time 0. Setting the current state
    // again changes nothing and keeps the time.
    void Update();

    [[nodiscard]] bool IsState(std::int32_t state) const noexcept { return m_currentState == state; }
    // -1 while no state has been entered.
    [[nodiscard]] std::int32_t GetState() const noexcept { return m_currentState; }
    [[nodiscard]] std::int32_t GetLastState() const noexcept { return m_lastState; }
    // Scaled seconds in the current state.
    [[nodiscard]] float GetStateTime() const noexcept { return m_time; }

    // Calls `f` unless it is empty.
    static void Execute(const Function& f);

    // Enum conveniences for owners whose states are an enumeration.
    template <class E>
    requires std::is_enum_v<E>
    void RegisterState(E state, Function onEnter, Function onUpdate, Function onExit) {
        RegisterState(static_cast<std::int32_t>(state), std::move(onEnter), std::move(onUpdate),
                      std::move(onExit));
    }
    template <class E>
    requires std::is_enum_v<E>
    void SetState(E state) { SetState(static_cast<std::int32_t>(state)); }
    template <class E>
    requires std::is_enum_v<E>
    [[nodiscard]] bool IsState(E state) const noexcept { return IsState(static_cast<std::int32_t>(state)); }

private:
    [[nodiscard]] bool HasState(std::int32_t state) const noexcept {
        return state >= 0 && static_cast<std::size_t>(state) < m_onEnterFunc.size();
    }

    std::int32_t m_currentState = -1;
    std::int32_t m_NextState = -1;
    std::int32_t m_lastState = -1;
    bool m_debug = false;
    std::vector<Function> m_onEnterFunc;
    std::vector<Function> m_onExitFunc;
    std::vector<Function> m_onUpdateFunc;
    float m_time = 0.0f;
};
