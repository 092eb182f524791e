/*
 * Runs per-state handlers from three tables indexed by state number. A request is only recorded,
 * and the next Update carries it out: exit of the old state, enter of the new one, then the new
 * state's update in the same call. State -1 means that nothing has been entered yet.
 */
#include "kit/ZVGameplay/Utils/StateMachine.hpp"

#include "engine/core/Log.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>

namespace ZVGameplay {
namespace {
constexpr const char* LOG = "StateMachine";
}

// A negative count gives empty tables, so every state is refused. The exit and update tables take
// their size from the enter table, which must stay declared before them.
StateMachine::StateMachine(int nStates, bool debug)
    : m_debug(debug), m_onEnterFunc(static_cast<std::size_t>(std::max(nStates, 0))),
      m_onExitFunc(m_onEnterFunc.size()), m_onUpdateFunc(m_onEnterFunc.size()) {}

bool StateMachine::Valid(int state) const noexcept {
    return state >= 0 && static_cast<std::size_t>(state) < m_onEnterFunc.size();
}

void StateMachine::RegisterStateIndex(int state, Function onEnter, Function onUpdate, Function onExit) {
    if (!Valid(state)) {
        eng::Log(eng::LogLevel::Error, LOG, "state " + std::to_string(state) + " is outside the table");
        return;
    }
    const auto i = static_cast<std::size_t>(state);
    m_onEnterFunc[i] = std::move(onEnter);
    m_onUpdateFunc[i] = std::move(onUpdate);
    m_onExitFunc[i] = std::move(onExit);
}

void StateMachine::SetStateIndex(int state) {
    if (!Valid(state)) {
        eng::Log(eng::LogLevel::Error, LOG, "state " + std::to_string(state) + " is outside the table");
        return;
    }
    if (m_debug)
        eng::Log(eng::LogLevel::Info, LOG,
                 "SET From " + std::to_string(m_currentState) + " to " + std::to_string(state));
    // The last request before Update wins, and asking for the current state cancels a pending
    // change without running exit or enter.
    m_NextState = state;
}

void StateMachine::Update() {
    m_time += eng::Time::DeltaTime();
    if (m_NextState != m_currentState) {
        if (m_currentState >= 0) Execute(m_onExitFunc[static_cast<std::size_t>(m_currentState)]);
        if (m_debug)
            eng::Log(eng::LogLevel::Info, LOG,
                     "From " + std::to_string(m_currentState) + " to " + std::to_string(m_NextState));
        m_lastState = m_currentState;
        // Read after the exit handler has run, so a state requested in that handler replaces the
        // one first asked for.
        m_currentState = m_NextState;
        // Copied: an enter handler may register again and replace itself.
        const Function enter = m_onEnterFunc[static_cast<std::size_t>(m_currentState)];
        Execute(enter);
        // Reset after the enter handler, which therefore still sees the old state's time; the
        // update below starts at zero.
        m_time = 0.0f;
    }
    // No state requested yet: nothing to run.
    if (m_currentState < 0) return;
    const Function update = m_onUpdateFunc[static_cast<std::size_t>(m_currentState)];
    Execute(update);
}

} // namespace ZVGameplay
