/*
 * Answers permission requests from stored grants, permanent denials and per-permission scripts.
 * Request picks the answer and its delay at once, then hands delivery to the pump; the stored sets
 * change when the answer arrives, not when it is asked for. One mutex guards the sets, scripts,
 * pending count and generation, while the call log locks itself. The callback runs after the mutex
 * is released.
 */
#include "engine/sdk/RuntimePermissions.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/SdkPump.hpp"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace eng::sdk {

std::string_view PermissionAnswerName(PermissionAnswer answer) {
    switch (answer) {
    case PermissionAnswer::Granted:
        return "granted";
    case PermissionAnswer::Denied:
        return "denied";
    case PermissionAnswer::DeniedForGood:
        return "deniedForGood";
    }
    return "unknown";
}

namespace {

struct Script {
    PermissionAnswer answer = PermissionAnswer::Granted;
    double delay = RuntimePermissions::DEFAULT_ANSWER_SECONDS;
};

struct PermissionState {
    std::mutex mutex;
    // The transparent comparator lets a string_view be looked up without building a string.
    std::set<std::string, std::less<>> granted;
    std::set<std::string, std::less<>> deniedForGood;
    std::map<std::string, Script, std::less<>> scripts;
    int pending = 0;
    // Bumped by Reset. A direct Reset leaves scheduled answers in the pump, and they compare this
    // number to find out that they are stale.
    std::uint64_t generation = 0;
    SdkCallLog calls;
};

PermissionState& State() {
    static PermissionState state;
    static const ResetHookId hook =
        StaticRegistry::Register("eng.sdk.RuntimePermissions", [] { RuntimePermissions::Reset(); });
    (void)hook;
    return state;
}

} // namespace

bool RuntimePermissions::IsGranted(std::string_view permission) {
    auto& state = State();
    state.calls.Add("IsGranted", {std::string(permission)});
    std::lock_guard lock(state.mutex);
    return state.granted.contains(permission);
}

void RuntimePermissions::Request(std::string permission, AnswerCallback onAnswer) {
    auto& state = State();
    state.calls.Add("Request", {permission});
    // Fixed here and captured by the task, so a script or grant that changes while the dialog is
    // open does not alter this answer.
    PermissionAnswer answer;
    double delay;
    std::uint64_t generation;
    {
        std::lock_guard lock(state.mutex);
        generation = state.generation;
        if (state.granted.contains(permission)) {
            answer = PermissionAnswer::Granted;
            delay = 0.0;
        } else if (state.deniedForGood.contains(permission)) {
            answer = PermissionAnswer::DeniedForGood;
            delay = 0.0;
        } else {
            const auto script = state.scripts.find(permission);
            // The script stays in place and serves later requests too; without one, the default is
            // Granted after 0.5 seconds.
            const Script chosen = script == state.scripts.end() ? Script{} : script->second;
            answer = chosen.answer;
            delay = chosen.delay;
        }
        // Counts requests that need no dialog as well, since even a zero delay is delivered in a
        // later frame.
        ++state.pending;
    }
    // A dialog that is never answered stays pending.
    SdkPump::Schedule("permission answer " + permission, delay,
                      [permission, answer, generation, onAnswer = std::move(onAnswer)] {
                          auto& state = State();
                          {
                              std::lock_guard lock(state.mutex);
                              // Leaves before the decrement: Reset has already set the count to 0,
                              // and a stale answer would take it to -1.
                              if (state.generation != generation) return;
                              --state.pending;
                              // A plain Denied is stored in neither set, so the next request goes
                              // through the script again.
                              if (answer == PermissionAnswer::Granted) state.granted.insert(permission);
                              if (answer == PermissionAnswer::DeniedForGood)
                                  state.deniedForGood.insert(permission);
                          }
                          state.calls.Add("Answer", {permission, std::string(PermissionAnswerName(answer))});
                          // Called without the lock, so the callback can call IsGranted or
                          // Request; std::mutex is not recursive and would not allow that while
                          // held.
                          if (onAnswer) onAnswer(permission, answer);
                      });
}

int RuntimePermissions::PendingRequests() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.pending;
}

void RuntimePermissions::SetGranted(std::string permission, bool granted) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Cleared for both values: after SetGranted with false the permission can be asked for again
    // instead of being denied for good.
    state.deniedForGood.erase(permission);
    if (granted) {
        state.granted.insert(std::move(permission));
    } else {
        state.granted.erase(permission);
    }
}

void RuntimePermissions::ScriptAnswer(std::string permission, PermissionAnswer answer, double delaySeconds) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.scripts[std::move(permission)] = Script{answer, delaySeconds};
}

std::vector<SdkCall> RuntimePermissions::Calls() {
    return State().calls.Entries();
}

// Forgets grants, denials, scripts and calls. Callbacks of requests still waiting are not run
// afterwards.
void RuntimePermissions::Reset() {
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.granted.clear();
        state.deniedForGood.clear();
        state.scripts.clear();
        state.pending = 0;
        ++state.generation;
    }
    state.calls.Clear();
}

} // namespace eng::sdk
