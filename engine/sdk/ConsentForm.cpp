/*
 * Simulates a consent form by scheduling each answer on the SDK pump. A request logs itself,
 * copies the scripted error and delay under the mutex, and schedules a callback tagged with the
 * current generation; Reset raises that number, so callbacks from before it do nothing. Showing a
 * form also writes the purpose string to the shared preferences before it reports the dismissal,
 * either directly or on a worker thread.
 */
#include "engine/sdk/ConsentForm.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/SdkPump.hpp"
#include "engine/sdk/SdkWorkers.hpp"
#include "engine/sdk/SharedPreferences.hpp"

#include <mutex>

namespace eng::sdk {
namespace {

// What one shown form will do. The purposes and the error are separate, but an error keeps the
// purposes from being written.
struct Answer {
    std::optional<std::string> purposes = std::string("1111111111");
    std::optional<std::string> error;
    bool worker = false;
    double delay = ConsentForm::DEFAULT_SECONDS;
};

struct ConsentState {
    std::mutex mutex;
    std::optional<std::string> updateError;
    double updateDelay = ConsentForm::DEFAULT_SECONDS;
    bool available = true;
    std::optional<std::string> loadError;
    double loadDelay = ConsentForm::DEFAULT_SECONDS;
    ConsentStatus status = ConsentStatus::Required;
    Answer answer;
    std::uint64_t nextForm = 1;
    SdkWorkers workers;
    // Raised by Reset and never set back. A callback scheduled at 0 is dropped once a reset has
    // made it 1; going back to 0 would let it run again.
    std::uint64_t generation = 0;
    SdkCallLog calls;
};

ConsentState& State() {
    static ConsentState state;
    // A static, so the reset hook is registered once, on first use, after `state` has been
    // constructed.
    static const ResetHookId hook =
        StaticRegistry::Register("eng.sdk.ConsentForm", [] { ConsentForm::Reset(); });
    (void)hook;
    return state;
}

// Takes the mutex itself, so it must not be called while the caller holds it: std::mutex is not
// recursive.
std::uint64_t Generation() {
    std::lock_guard lock(State().mutex);
    return State().generation;
}

bool Current(std::uint64_t generation) {
    std::lock_guard lock(State().mutex);
    return State().generation == generation;
}

} // namespace

void ConsentForm::RequestConsentInfoUpdate(bool underAgeOfConsent,
                                           std::function<void(std::optional<std::string>)> done) {
    auto& state = State();
    state.calls.Add("RequestConsentInfoUpdate", {underAgeOfConsent ? "true" : "false"});
    std::optional<std::string> error;
    double delay;
    {
        std::lock_guard lock(state.mutex);
        // Copied at the time of the call, so a later ScriptUpdate changes only later requests.
        error = state.updateError;
        delay = state.updateDelay;
    }
    const std::uint64_t generation = Generation();
    SdkPump::Attach();
    SdkPump::Schedule("consent info update", delay, [generation, error, done = std::move(done)] {
        // Current() has released the mutex by the time `done` runs, so `done` may call ConsentForm
        // again.
        if (Current(generation) && done) done(error);
    });
}

bool ConsentForm::IsConsentFormAvailable() {
    std::lock_guard lock(State().mutex);
    return State().available;
}

ConsentStatus ConsentForm::GetConsentStatus() {
    std::lock_guard lock(State().mutex);
    return State().status;
}

void ConsentForm::LoadForm(std::function<void(ConsentFormHandle, std::optional<std::string>)> done) {
    auto& state = State();
    state.calls.Add("LoadForm");
    std::optional<std::string> error;
    double delay;
    ConsentFormHandle form;
    {
        std::lock_guard lock(state.mutex);
        error = state.loadError;
        delay = state.loadDelay;
        // A failed load uses up no id and hands over the empty handle: success, failure, success
        // gives 1, 0, 2. The id is taken at the call, not when the answer arrives.
        if (!error) form.id = state.nextForm++;
    }
    const std::uint64_t generation = Generation();
    SdkPump::Attach();
    SdkPump::Schedule("consent form load", delay, [generation, form, error, done = std::move(done)] {
        if (Current(generation) && done) done(form, error);
    });
}

void ConsentForm::Show(ConsentFormHandle form, std::function<void(std::optional<std::string>)> dismissed) {
    auto& state = State();
    state.calls.Add("Show", {std::to_string(form.id)});
    // An empty handle is logged as "0" and nothing more happens; `dismissed` is not called.
    if (!form) return;
    Answer answer;
    {
        std::lock_guard lock(state.mutex);
        // Fixed when the form is shown, so scripting another answer while it is open affects only
        // the next one.
        answer = state.answer;
    }
    const std::uint64_t generation = Generation();
    SdkPump::Attach();
    SdkPump::Schedule(
        "consent form answer", answer.delay, [generation, answer, dismissed = std::move(dismissed)] {
            if (!Current(generation)) return;
            // Written before the dismissal is reported, on either path, so the callback can
            // already read the string.
            if (!answer.error && answer.purposes)
                SharedPreferences::SetString(std::string(PURPOSE_CONSENTS_KEY), *answer.purposes);
            // Holds its own copies because on the worker path it may run after this callback has
            // returned. The log entry is added first, so `dismissed` finds it in Calls().
            const auto report = [answer, dismissed] {
                State().calls.Add("Dismissed",
                                  {answer.error.value_or(""), answer.worker ? "worker" : "main"});
                if (dismissed) dismissed(answer.error);
            };
            if (!answer.worker) {
                report();
                return;
            }
            State().workers.Start(report);
        });
}

void ConsentForm::ScriptUpdate(std::optional<std::string> error, double delaySeconds) {
    std::lock_guard lock(State().mutex);
    State().updateError = std::move(error);
    State().updateDelay = delaySeconds;
}

// Affects only IsConsentFormAvailable; LoadForm looks at the load error alone.
void ConsentForm::ScriptFormAvailable(bool available) {
    std::lock_guard lock(State().mutex);
    State().available = available;
}

void ConsentForm::ScriptLoad(std::optional<std::string> error, double delaySeconds) {
    std::lock_guard lock(State().mutex);
    State().loadError = std::move(error);
    State().loadDelay = delaySeconds;
}

void ConsentForm::ScriptStatus(ConsentStatus status) {
    std::lock_guard lock(State().mutex);
    State().status = status;
}

void ConsentForm::ScriptAnswer(std::optional<std::string> purposeConsents, std::optional<std::string> error,
                               bool onWorkerThread, double delaySeconds) {
    std::lock_guard lock(State().mutex);
    // Replaces the whole answer, so arguments left out return to their defaults instead of keeping
    // earlier scripted values.
    State().answer = Answer{std::move(purposeConsents), std::move(error), onWorkerThread, delaySeconds};
}

std::vector<SdkCall> ConsentForm::Calls() {
    return State().calls.Entries();
}

std::vector<SdkCall> ConsentForm::Calls(const std::string& operation) {
    return State().calls.Of(operation);
}

void ConsentForm::Reset() {
    auto& state = State();
    // Joined before the mutex is taken, because a worker's callback may call functions that lock
    // it, and waiting with it held would deadlock. It also puts the workers' "Dismissed" entries
    // in the log before the log is cleared.
    state.workers.JoinAll();
    {
        std::lock_guard lock(state.mutex);
        state.updateError.reset();
        state.updateDelay = DEFAULT_SECONDS;
        state.available = true;
        state.loadError.reset();
        state.loadDelay = DEFAULT_SECONDS;
        state.status = ConsentStatus::Required;
        state.answer = Answer{};
        // Ids start again at 1, so a handle kept from before the reset can equal a new one.
        state.nextForm = 1;
        ++state.generation;
    }
    state.calls.Clear();
}

} // namespace eng::sdk
