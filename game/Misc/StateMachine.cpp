/*
 * Runs callbacks by state number in two steps: SetState only stores the request, and Update
 * carries it out. The three tables share one length, so one range check covers them all.
 */
#include "game/Misc/StateMachine.hpp"

#include "engine/core/Log.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <string>

// The other two tables take their length from m_onEnterFunc, so it must stay declared before them.
StateMachine::StateMachine(std::int32_t numberOfStates, bool debug)
    : m_debug(debug), m_onEnterFunc(static_cast<std::size_t>(std::max(numberOfStates, 0))),
      m_onExitFunc(m_onEnterFunc.size()), m_onUpdateFunc(m_onEnterFunc.size()) {}

void StateMachine::RegisterState(std::int32_t state, Function onEnter, Function onUpdate, Function onExit) {
    if (!HasState(state)) return;
    const auto index = static_cast<std::size_t>(state);
    m_onEnterFunc[index] = std::move(onEnter);
    m_onUpdateFunc[index] = std::move(onUpdate);
    m_onExitFunc[index] = std::move(onExit);
}

void StateMachine::SetState(std::int32_t state) {
    m_NextState = state;
    if (m_debug) {
        eng::Log(eng::LogLevel::Debug, "StateMachine",
                 "SET From " + std::to_string(m_currentState) + " to " + std::to_string(m_NextState));
    }
}

void StateMachine::Update() {
    m_time += eng::Time::DeltaTime();

    if (m_NextState != m_currentState) {
        if (HasState(m_currentState)) Execute(m_onExitFunc[static_cast<std::size_t>(m_currentState)]);
        if (m_debug) {
            eng::Log(eng::LogLevel::Debug, "StateMachine",
                     "From " + std::to_string(m_currentState) + " to " + std::to_string(m_NextState));
        }
        m_lastState = m_currentState;
        // Read after the exit callback, which may itself call SetState: going from 0 to 1, an exit
        // that asks for 2 enters 2 and skips 1.
        m_currentState = m_NextState;
        if (HasState(m_currentState)) Execute(m_onEnterFunc[static_cast<std::size_t>(m_currentState)]);
        // Reset after the enter callback, which therefore still sees the old state's time.
        m_time = 0.0f;
    }

    if (HasState(m_currentState)) Execute(m_onUpdateFunc[static_cast<std::size_t>(m_currentState)]);
}

void StateMachine::Execute(const Function& f) {
    if (f) f();
}
