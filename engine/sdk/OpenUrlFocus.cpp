/*
 * Turns newly opened URLs into a scripted trip away from the app. Once the shared state exists, a
 * pump ticker compares the size of the URL log with the count last seen; for each new URL it posts
 * or schedules a focus loss and schedules the regain. The script is copied out under the mutex
 * before posting, because Post locks the same mutex. A generation number captured with each post
 * lets Reset disown those still waiting.
 */
#include "engine/sdk/OpenUrlFocus.hpp"

#include "engine/core/Engine.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/SdkPump.hpp"

#include <algorithm>
#include <mutex>
#include <optional>

namespace eng::sdk {
namespace {

struct FocusState {
    std::mutex mutex;
    std::optional<UrlFocusScript> script;
    std::size_t seenUrls = 0;
    int departures = 0;
    std::uint64_t generation = 0;
};

void Watch();

FocusState& State() {
    static FocusState state;
    // Runs once, on the first call, so the ticker is added a single time.
    static const bool wired = [] {
        StaticRegistry::Register("eng.sdk.OpenUrlFocus", [] { OpenUrlFocus::Reset(); });
        SdkPump::AddTicker("url focus", Watch);
        return true;
    }();
    (void)wired;
    return state;
}

void Post(std::uint64_t generation, bool leaving, bool pause) {
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        if (state.generation != generation) return;
        // Comes before the engine lookup, so a departure counts even when no engine is current.
        if (leaving) ++state.departures;
    }
    Engine* engine = Engine::Current();
    if (!engine) return;
    if (leaving) {
        engine->PostFocus(false);
        if (pause) engine->PostPause(true);
    } else {
        if (pause) engine->PostPause(false);
        engine->PostFocus(true);
    }
}

void Watch() {
    auto& state = State();
    std::optional<UrlFocusScript> script;
    std::uint64_t generation;
    std::size_t fresh = 0;
    {
        std::lock_guard lock(state.mutex);
        if (!state.script) return;
        const std::size_t opened = OpenedUrls().size();
        // The URL log restarts with ResetAllStatics.
        if (opened < state.seenUrls) state.seenUrls = 0;
        // With 2 URLs seen and 5 in the log, 3 are fresh. If the log restarted and now holds 1,
        // the seen count drops to 0 and 1 is fresh.
        fresh = opened - state.seenUrls;
        state.seenUrls = opened;
        script = state.script;
        generation = state.generation;
    }
    const double leave = script->leaveAfterSeconds;
    const bool pause = script->pause;
    for (std::size_t i = 0; i < fresh; ++i) {
        // Leaving at once skips a pump round, so the loss reaches the app on the next frame.
        if (leave > 0.0) {
            SdkPump::Schedule("url focus loss", leave,
                              [generation, pause] { Post(generation, true, pause); });
        } else {
            Post(generation, true, pause);
        }
        // Measured from now, not from the loss: leaving after 0.5 with 2.0 away gives a regain at
        // 2.5. An endless away time makes the sum infinite, and the pump drops the task.
        SdkPump::Schedule("url focus regain", std::max(leave, 0.0) + script->awaySeconds,
                          [generation, pause] { Post(generation, false, pause); });
    }
}

} // namespace

void OpenUrlFocus::Script(UrlFocusScript script) {
    auto& state = State();
    const std::size_t opened = OpenedUrls().size();
    std::lock_guard lock(state.mutex);
    state.script = script;
    state.seenUrls = opened; // only URLs opened from now on
}

// Stops new departures but keeps the generation, so a regain already scheduled still arrives.
void OpenUrlFocus::Clear() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.script.reset();
}

int OpenUrlFocus::Departures() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.departures;
}

void OpenUrlFocus::Reset() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.script.reset();
    state.seenUrls = 0;
    state.departures = 0;
    ++state.generation;
}

} // namespace eng::sdk
