/*
 * Simulates a two-step store review: RequestFlow yields a single-use token, and LaunchFlow spends
 * it. Both return at once with an operation that shares its result block with a pump task, and the
 * caller polls it until that task fills it in. Scripts set the error and delay of either step and
 * are read when the step starts. One mutex guards the scripts, issued tokens and generation; each
 * result block has its own.
 */
#include "engine/sdk/StoreReview.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/SdkPump.hpp"

#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace eng::sdk {

std::string_view ReviewErrorName(ReviewError error) {
    switch (error) {
    case ReviewError::None:
        return "none";
    case ReviewError::NoStore:
        return "noStore";
    case ReviewError::NoNetwork:
        return "noNetwork";
    case ReviewError::NotAvailable:
        return "notAvailable";
    case ReviewError::InvalidRequest:
        return "invalidRequest";
    case ReviewError::Internal:
        return "internal";
    }
    return "unknown";
}

// Written once by the pump on the main thread, read there too.
struct ReviewOperation::Shared {
    std::mutex mutex;
    bool done = false;
    ReviewError error = ReviewError::None;
    // Filled by a request that succeeds; launches and failed requests leave it empty.
    std::optional<ReviewToken> token;
};

bool ReviewOperation::IsDone() const {
    // A default-made operation has no result block, so it never becomes done.
    if (!m_shared) return false;
    std::lock_guard lock(m_shared->mutex);
    return m_shared->done;
}

// Also gives None while the operation is running, so None means success only once IsDone is true.
ReviewError ReviewOperation::Error() const {
    if (!m_shared) return ReviewError::None;
    std::lock_guard lock(m_shared->mutex);
    return m_shared->error;
}

std::optional<ReviewToken> ReviewOperation::Token() const {
    if (!m_shared) return std::nullopt;
    std::lock_guard lock(m_shared->mutex);
    return m_shared->token;
}

namespace {

struct Script {
    ReviewError error = ReviewError::None;
    double delay = 0.0;
};

struct ReviewState {
    std::mutex mutex;
    Script request{ReviewError::None, StoreReview::DEFAULT_REQUEST_SECONDS};
    Script launch{ReviewError::None, StoreReview::DEFAULT_LAUNCH_SECONDS};
    // Starts at 1 and advances when a request succeeds, not when it is made.
    std::uint64_t nextToken = 1;
    std::set<std::uint64_t> issued; // tokens given and not yet launched
    std::uint64_t generation = 0;
    SdkCallLog calls;
};

ReviewState& State() {
    static ReviewState state;
    static const ResetHookId hook =
        StaticRegistry::Register("eng.sdk.StoreReview", [] { StoreReview::Reset(); });
    (void)hook;
    return state;
}

// Schedules the end of a step and drops it if a Reset came in between. An operation dropped this
// way, or one with an endless delay, stays not done.
template <class Finish>
void Complete(std::string what, double delay, std::uint64_t generation, Finish finish) {
    SdkPump::Schedule(std::move(what), delay, [generation, finish = std::move(finish)] {
        auto& state = State();
        {
            std::lock_guard lock(state.mutex);
            if (state.generation != generation) return;
        }
        // Runs after the lock is released, because the request's finisher locks the same mutex to
        // issue its token.
        finish(state);
    });
}

// A template, so it need not name the operation's private state.
template <class Shared> void Finish(Shared& shared, ReviewError error, std::optional<ReviewToken> token) {
    // Sets all three fields under one lock, so once a reader sees done, the error and token it
    // reads next are final.
    std::lock_guard lock(shared.mutex);
    shared.done = true;
    shared.error = error;
    shared.token = token;
}

} // namespace

ReviewOperation StoreReview::RequestFlow() {
    auto& state = State();
    state.calls.Add("RequestFlow");
    // Owned by both the task and the returned operation, so the caller may discard the operation
    // before the answer arrives.
    auto shared = std::make_shared<ReviewOperation::Shared>();
    Script script;
    std::uint64_t generation;
    {
        std::lock_guard lock(state.mutex);
        script = state.request;
        generation = state.generation;
    }
    Complete("review request", script.delay, generation, [shared, error = script.error](ReviewState& state) {
        std::optional<ReviewToken> token;
        if (error == ReviewError::None) {
            // The token is registered before the operation is marked done, so a caller that sees
            // it can launch with it at once.
            std::lock_guard lock(state.mutex);
            token = ReviewToken{state.nextToken++};
            state.issued.insert(token->id);
        }
        state.calls.Add("RequestDone", {std::string(ReviewErrorName(error))});
        Finish(*shared, error, token);
    });
    return ReviewOperation(std::move(shared));
}

ReviewOperation StoreReview::LaunchFlow(const ReviewToken& token) {
    auto& state = State();
    state.calls.Add("LaunchFlow", {std::to_string(token.id)});
    auto shared = std::make_shared<ReviewOperation::Shared>();
    Script script;
    std::uint64_t generation;
    {
        std::lock_guard lock(state.mutex);
        script = state.launch;
        // Erasing checks and spends the token in one step, under the lock. If token 1 is launched
        // twice, the first call erases it and follows the script; the second erases nothing and
        // gets InvalidRequest in a later frame. The token is spent even if the script makes the
        // launch fail.
        if (state.issued.erase(token.id) == 0) script = Script{ReviewError::InvalidRequest, 0.0};
        generation = state.generation;
    }
    Complete("review launch", script.delay, generation, [shared, error = script.error](ReviewState& state) {
        state.calls.Add("LaunchDone", {std::string(ReviewErrorName(error))});
        // A launch passes no token, so a repeated review needs a new request.
        Finish(*shared, error, std::nullopt);
    });
    return ReviewOperation(std::move(shared));
}

// Applies to requests made from now on, each of them, until it is replaced or reset; one already
// running keeps its error and delay.
void StoreReview::ScriptRequest(ReviewError error, double delaySeconds) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.request = Script{error, delaySeconds};
}

void StoreReview::ScriptLaunch(ReviewError error, double delaySeconds) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.launch = Script{error, delaySeconds};
}

std::vector<SdkCall> StoreReview::Calls() {
    return State().calls.Entries();
}

void StoreReview::Reset() {
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.request = Script{ReviewError::None, DEFAULT_REQUEST_SECONDS};
        state.launch = Script{ReviewError::None, DEFAULT_LAUNCH_SECONDS};
        state.nextToken = 1;
        // Tokens not yet launched are forgotten, so launching one right after a reset gives
        // InvalidRequest.
        state.issued.clear();
        ++state.generation;
    }
    // Comes after the mutex is released; the log locks itself.
    state.calls.Clear();
}

} // namespace eng::sdk
