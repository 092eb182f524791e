/*
 * Simulates a social SDK's delayed initialisation and records calls for it and for a separate
 * location-data SDK. Init reads the scripted delay and schedules a completion on the pump, which
 * sets the initialised flag, logs the event and then calls back. The mutex guards the script, flag
 * and generation, and is released before logging and the callback.
 */
#include "engine/sdk/SocialSdk.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/SdkPump.hpp"

#include <mutex>

namespace eng::sdk {
namespace {

struct SocialState {
    std::mutex mutex;
    // The scripted outcome; the flag below takes this value when a completion runs.
    bool reportsInitialised = true;
    double delay = SocialSdk::DEFAULT_INIT_SECONDS;
    bool initialised = false;
    std::uint64_t generation = 0;
    SdkCallLog calls;
};

SocialState& State() {
    static SocialState state;
    static const ResetHookId hook = StaticRegistry::Register("eng.sdk.SocialSdk", [] { SocialSdk::Reset(); });
    (void)hook;
    return state;
}

// Has its own log and reset hook, so resetting one SDK directly leaves the other's calls alone.
SdkCallLog& LocationCalls() {
    static SdkCallLog calls;
    static const ResetHookId hook =
        StaticRegistry::Register("eng.sdk.LocationDataSdk", [] { LocationDataSdk::Reset(); });
    (void)hook;
    return calls;
}

} // namespace

void SocialSdk::Init(std::function<void()> completed) {
    auto& state = State();
    state.calls.Add("Init");
    double delay;
    std::uint64_t generation;
    {
        std::lock_guard lock(state.mutex);
        // The delay is fixed at Init; a later ScriptInit does not move a completion already
        // scheduled.
        delay = state.delay;
        generation = state.generation;
    }
    SdkPump::Attach();
    SdkPump::Schedule("social init", delay, [generation, completed = std::move(completed)] {
        auto& state = State();
        {
            std::lock_guard lock(state.mutex);
            // A completion from before a Reset stops here, without setting the flag, logging or
            // calling back.
            if (state.generation != generation) return;
            // Read now rather than at Init, so a ScriptInit made while waiting still decides the
            // outcome. If it is false, the completion is still logged and called.
            state.initialised = state.reportsInitialised;
        }
        state.calls.Add("InitCompleted");
        // The flag is already set and the lock released, so the callback can call IsInitialized
        // and see the result.
        if (completed) completed();
    });
}

bool SocialSdk::IsInitialized() {
    std::lock_guard lock(State().mutex);
    return State().initialised;
}

void SocialSdk::ActivateApp() {
    State().calls.Add("ActivateApp");
}

void SocialSdk::ScriptInit(bool initialised, double delaySeconds) {
    std::lock_guard lock(State().mutex);
    State().reportsInitialised = initialised;
    State().delay = delaySeconds;
}

std::vector<SdkCall> SocialSdk::Calls() {
    return State().calls.Entries();
}

void SocialSdk::Reset() {
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.reportsInitialised = true;
        state.delay = DEFAULT_INIT_SECONDS;
        state.initialised = false;
        // Disowns completions still in the pump, which a direct Reset does not remove.
        ++state.generation;
    }
    state.calls.Clear();
}

void LocationDataSdk::StartRecording(std::string activity, std::string apiKey) {
    LocationCalls().Add("StartRecording", {std::move(activity), std::move(apiKey)});
}

std::vector<SdkCall> LocationDataSdk::Calls() {
    return LocationCalls().Entries();
}

void LocationDataSdk::Reset() {
    LocationCalls().Clear();
}

} // namespace eng::sdk
