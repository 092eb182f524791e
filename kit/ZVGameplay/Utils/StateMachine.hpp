// A table-driven state machine for gameplay code: enter, update and exit handlers per state index,
// changes requested with SetState and carried out at the owner's next Update. States are the values
// of any enumeration. A state outside the table is refused with a log line. Needs eng_core.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ZVGameplay {

class StateMachine {
public:
    using Function = std::function<void()>;

    template <class E> explicit StateMachine(E nStates) : StateMachine(static_cast<int>(nStates), false) {}
    StateMachine(int nStates, bool debug);

    template <class E> void RegisterState(E state, Function onEnter, Function onUpdate, Function onExit) {
        RegisterStateIndex(static_cast<int>(state), std::move(onEnter), std::move(onUpdate),
                           std::move(onExit));
    }
    template <class E> void SetState(E state) { SetStateIndex(static_cast<int>(state)); }
    template <class E> [[nodiscard]] bool IsState(E state) const noexcept {
        return m_currentState == static_cast<int>(state);
    }
    [[nodiscard]] int GetState() const noexcept { return m_currentState; }
    [[nodiscard]] int GetLastState() const noexcept { return m_lastState; }
    [[nodiscard]] float GetStateTime() const noexcept { return m_time; }

    // Once per frame, by the owner.
    void Update();
    static void Execute(const Function& f) {
        if (f) f();
    }

private:
    void RegisterStateIndex(int state, Function onEnter, Function onUpdate, Function onExit);
    void SetStateIndex(int state);
    [[nodiscard]] bool Valid(int state) const noexcept;

    int m_currentState = -1;
    int m_NextState = -1;
    int m_lastState = -1;
    bool m_debug = false;
    std::vector<Function> m_onEnterFunc;
    std::vector<Function> m_onExitFunc;
    std::vector<Function> m_onUpdateFunc;
    float m_time = 0.0f;
};

} // namespace ZVGameplay
