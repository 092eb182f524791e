/*
 * Keeps one process-wide state behind a mutex: setters store what they are told, getters return
 * copies, and a separate call log records some of the operations. A dependency check takes two
 * hops: the pump waits out the scripted delay, then a worker thread runs the caller's callback. A
 * generation number ties a pending check to the state it started from, so Reset can outdate checks
 * that have not fired yet.
 */
#include "engine/sdk/CrashReporting.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/SdkPump.hpp"
#include "engine/sdk/SdkWorkers.hpp"

#include <mutex>

namespace eng::sdk {
namespace {

struct CrashState {
    std::mutex mutex;
    bool available = true;
    double delay = CrashReporting::DEFAULT_CHECK_SECONDS;
    std::map<std::string, std::string> keys;
    std::vector<std::string> logs;
    std::vector<std::string> exceptions;
    std::vector<CrashReportingEvent> events;
    std::string userId;
    bool collection = false;
    SdkWorkers workers;
    std::uint64_t generation = 0;
    SdkCallLog calls;
};

CrashState& State() {
    static CrashState state;
    static const ResetHookId hook =
        StaticRegistry::Register("eng.sdk.CrashReporting", [] { CrashReporting::Reset(); });
    (void)hook;
    return state;
}

} // namespace

void CrashReporting::CheckAndFixDependencies(std::function<void(bool)> done) {
    auto& state = State();
    state.calls.Add("CheckAndFixDependencies");
    bool available;
    double delay;
    std::uint64_t generation;
    {
        // The script is read now, not when the check fires. After ScriptDependencyCheck(false,
        // 2.0), this check answers false in about two seconds even if the script changes to true
        // meanwhile.
        std::lock_guard lock(state.mutex);
        available = state.available;
        delay = state.delay;
        generation = state.generation;
    }
    SdkPump::Attach();
    SdkPump::Schedule("dependency check", delay, [available, generation, done = std::move(done)] {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        // A check scheduled at generation 0 finds 1 after a Reset and ends here, with neither a
        // log entry nor a callback.
        if (state.generation != generation) return;
        // The real check answers from its own thread.
        state.workers.Start([available, done] {
            State().calls.Add("DependenciesChecked", {available ? "true" : "false", "worker"});
            if (done) done(available);
        });
    });
}

void CrashReporting::CreateDefaultApp() {
    State().calls.Add("CreateDefaultApp");
}

void CrashReporting::SetCrashCollectionEnabled(bool enabled) {
    auto& state = State();
    state.calls.Add("SetCrashCollectionEnabled", {enabled ? "true" : "false"});
    std::lock_guard lock(state.mutex);
    // The flag is only stored: Log, RecordException and LogEvent keep their entries whatever it
    // says.
    state.collection = enabled;
}

void CrashReporting::SetUserId(std::string id) {
    auto& state = State();
    // The id is copied into the call log before it is moved into the state; the other order would
    // log a moved-from string.
    state.calls.Add("SetUserId", {id});
    std::lock_guard lock(state.mutex);
    state.userId = std::move(id);
}

void CrashReporting::SetCustomKey(std::string key, std::string value) {
    std::lock_guard lock(State().mutex);
    State().keys[std::move(key)] = std::move(value);
}

void CrashReporting::Log(std::string line) {
    std::lock_guard lock(State().mutex);
    State().logs.push_back(std::move(line));
}

void CrashReporting::RecordException(std::string message) {
    std::lock_guard lock(State().mutex);
    State().exceptions.push_back(std::move(message));
}

void CrashReporting::LogEvent(CrashReportingEvent event) {
    std::lock_guard lock(State().mutex);
    State().events.push_back(std::move(event));
}

void CrashReporting::ScriptDependencyCheck(bool available, double delaySeconds) {
    std::lock_guard lock(State().mutex);
    State().available = available;
    State().delay = delaySeconds;
}

std::map<std::string, std::string> CrashReporting::CustomKeys() {
    std::lock_guard lock(State().mutex);
    return State().keys;
}

std::vector<std::string> CrashReporting::Logs() {
    std::lock_guard lock(State().mutex);
    return State().logs;
}

std::vector<std::string> CrashReporting::Exceptions() {
    std::lock_guard lock(State().mutex);
    return State().exceptions;
}

std::vector<CrashReportingEvent> CrashReporting::Events() {
    std::lock_guard lock(State().mutex);
    return State().events;
}

std::string CrashReporting::UserId() {
    std::lock_guard lock(State().mutex);
    return State().userId;
}

bool CrashReporting::IsCollectionEnabled() {
    std::lock_guard lock(State().mutex);
    return State().collection;
}

std::vector<SdkCall> CrashReporting::Calls() {
    return State().calls.Entries();
}

void CrashReporting::Reset() {
    auto& state = State();
    // Joined before the mutex is taken: a callback still running may need that mutex, and waiting
    // for its thread while holding it would deadlock.
    state.workers.JoinAll();
    {
        std::lock_guard lock(state.mutex);
        state.available = true;
        state.delay = DEFAULT_CHECK_SECONDS;
        state.keys.clear();
        state.logs.clear();
        state.exceptions.clear();
        state.events.clear();
        state.userId.clear();
        state.collection = false;
        ++state.generation;
    }
    // Cleared after the join, so answers logged by the joined workers go too.
    state.calls.Clear();
}

} // namespace eng::sdk
