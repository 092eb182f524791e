/*
 * Records SDK operations in a call log and plays back scripted answers to a single listener. Start
 * and AttributeAndOpenStore copy the scripted delay under the mutex, then hand a callback to
 * Later, which schedules it on the pump. When it fires, Later drops it if a Reset came in between,
 * and otherwise passes it a copy of the current listener. Conversion data skips this path and
 * reaches the listener at once, on the calling thread.
 */
#include "engine/sdk/InstallAttribution.hpp"

#include "engine/events/StaticRegistry.hpp"

#include <mutex>

namespace eng::sdk {
namespace {

struct AttributionState {
    std::mutex mutex;
    AttributionListener listener;
    bool stopped = false;
    double startDelay = InstallAttribution::DEFAULT_START_SECONDS;
    std::optional<std::string> storeLink =
        std::string("https://play.google.com/store/apps/details?id=promoted");
    double linkDelay = InstallAttribution::DEFAULT_LINK_SECONDS;
    std::string deviceId;
    // Raised by Reset and compared by Later, so that answers scheduled before a reset are dropped.
    std::uint64_t generation = 0;
    SdkCallLog calls;
};

AttributionState& State() {
    static AttributionState state;
    static const ResetHookId hook =
        StaticRegistry::Register("eng.sdk.InstallAttribution", [] { InstallAttribution::Reset(); });
    (void)hook;
    return state;
}

// Appends after the fixed arguments in key order, since the map is sorted: head {"level"} with b=2
// and a=1 gives "level", "a=1", "b=2".
std::vector<std::string> WithParameters(std::vector<std::string> head,
                                        const AttributionParameters& parameters) {
    for (const auto& [key, value] : parameters)
        head.push_back(key + "=" + value);
    return head;
}

// Runs `deliver` with the listener on a later frame, unless the simulator was reset in between.
template <class Deliver> void Later(std::string what, double delay, Deliver deliver) {
    std::uint64_t generation;
    {
        // This takes the state mutex, which is not recursive, so callers must have released it
        // before they call Later.
        std::lock_guard lock(State().mutex);
        generation = State().generation;
    }
    SdkPump::Attach();
    SdkPump::Schedule(std::move(what), delay, [generation, deliver = std::move(deliver)] {
        AttributionListener listener;
        {
            std::lock_guard lock(State().mutex);
            // An answer scheduled at generation 3 finds 4 after a Reset and is dropped before it
            // can log or call anything.
            if (State().generation != generation) return;
            // The listener is looked up when the answer fires, so an Init made after Start still
            // receives it. Working on a copy lets the callback run without the lock, and it may
            // then call back into this class, even to replace the listener.
            listener = State().listener;
        }
        deliver(listener);
    });
}

} // namespace

void InstallAttribution::SetDebugLog(bool enabled) {
    State().calls.Add("SetDebugLog", {enabled ? "true" : "false"});
}

void InstallAttribution::Init(std::string devKey, std::string appId, AttributionListener listener) {
    auto& state = State();
    // The key and app id go to the call log alone and are not checked. They are copied, as is each
    // argument of this entry.
    state.calls.Add("Init", {devKey, appId});
    std::lock_guard lock(state.mutex);
    // Replaces the whole listener: members left empty in the new one are not filled from the old
    // one.
    state.listener = std::move(listener);
}

void InstallAttribution::Start() {
    auto& state = State();
    state.calls.Add("Start");
    double delay;
    {
        std::lock_guard lock(state.mutex);
        // A start undoes an earlier Stop(true) at once, without waiting for the scripted answer.
        state.stopped = false;
        delay = state.startDelay;
    }
    Later("attribution start", delay, [](const AttributionListener& listener) {
        // Logged before the listener is asked, so the entry appears even when no started callback
        // is set.
        State().calls.Add("Started");
        if (listener.started) listener.started();
    });
}

void InstallAttribution::Stop(bool stop) {
    auto& state = State();
    state.calls.Add("Stop", {stop ? "true" : "false"});
    std::lock_guard lock(state.mutex);
    // Only the flag changes: answers already scheduled still arrive, and other calls are still
    // logged.
    state.stopped = stop;
}

bool InstallAttribution::IsStopped() {
    std::lock_guard lock(State().mutex);
    return State().stopped;
}

void InstallAttribution::SetCustomerUserId(std::string id) {
    State().calls.Add("SetCustomerUserId", {std::move(id)});
}

void InstallAttribution::SendEvent(std::string name, AttributionParameters parameters) {
    State().calls.Add("SendEvent", WithParameters({std::move(name)}, parameters));
}

std::string InstallAttribution::GetDeviceId() {
    std::lock_guard lock(State().mutex);
    return State().deviceId;
}

void InstallAttribution::RevenueSetDebugLog(bool enabled) {
    State().calls.Add("RevenueSetDebugLog", {enabled ? "true" : "false"});
}

void InstallAttribution::RevenueStart() {
    State().calls.Add("RevenueStart");
}

void InstallAttribution::LogAdRevenue(std::string networkName, int mediationNetworkCode, double revenue,
                                      std::string currency) {
    // std::to_string writes a double with six decimals, so revenue 0.0125 is logged as "0.012500"
    // and smaller fractions are rounded away. The code is logged as given, without a lookup in
    // MediationNetworks.
    State().calls.Add("LogAdRevenue", {std::move(networkName), std::to_string(mediationNetworkCode),
                                       std::to_string(revenue), std::move(currency)});
}

std::vector<std::pair<std::string, int>> InstallAttribution::MediationNetworks() {
    return {{"GoogleAdMob", 1}, {"IronSource", 2},
            {"ApplovinMax", 3}, {"Fyber", 4},
            {"Appodeal", 5},    {"Admost", 6},
            {"Topon", 7},       {"Tradplus", 8},
            {"Yandex", 9},      {"ChartBoost", 10},
            {"Unity", 11},      {"Orvanta", 12},
            {"Custom", 13},     {"DirectMonetization", 14}};
}

void InstallAttribution::RecordCrossPromoteImpression(std::string appId, std::string campaign,
                                                      AttributionParameters parameters) {
    State().calls.Add("RecordCrossPromoteImpression",
                      WithParameters({std::move(appId), std::move(campaign)}, parameters));
}

void InstallAttribution::AttributeAndOpenStore(std::string appId, std::string campaign,
                                               AttributionParameters parameters) {
    auto& state = State();
    state.calls.Add("AttributeAndOpenStore",
                    WithParameters({std::move(appId), std::move(campaign)}, parameters));
    std::optional<std::string> link;
    double delay;
    {
        std::lock_guard lock(state.mutex);
        // Link and delay are copied together under one lock, so a script change from another
        // thread cannot pair an old link with a new delay. The click keeps this link even if the
        // script changes before it is delivered.
        link = state.storeLink;
        delay = state.linkDelay;
    }
    // With no scripted link the click stays in the call log, but nothing is scheduled and the
    // listener hears nothing.
    if (!link) return;
    Later("attribution store link", delay, [link = *link](const AttributionListener& listener) {
        if (listener.storeLinkGenerated) listener.storeLinkGenerated(link);
    });
}

void InstallAttribution::ScriptStartAnswer(double delaySeconds) {
    std::lock_guard lock(State().mutex);
    State().startDelay = delaySeconds;
}

void InstallAttribution::ScriptStoreLink(std::optional<std::string> link, double delaySeconds) {
    std::lock_guard lock(State().mutex);
    State().storeLink = std::move(link);
    State().linkDelay = delaySeconds;
}

void InstallAttribution::ScriptDeviceId(std::string id) {
    std::lock_guard lock(State().mutex);
    State().deviceId = std::move(id);
}

void InstallAttribution::DeliverConversionData(bool success, std::string data) {
    AttributionListener listener;
    {
        std::lock_guard lock(State().mutex);
        // Copied so that the callback runs after the lock is released and may call methods that
        // take it.
        listener = State().listener;
    }
    // At most one of the two branches runs, so data is moved only once. A missing callback drops
    // the data silently.
    if (success && listener.conversionDataSuccess) listener.conversionDataSuccess(std::move(data));
    if (!success && listener.conversionDataFail) listener.conversionDataFail(std::move(data));
}

std::vector<SdkCall> InstallAttribution::Calls() {
    return State().calls.Entries();
}

std::vector<SdkCall> InstallAttribution::Calls(const std::string& operation) {
    return State().calls.Of(operation);
}

void InstallAttribution::Reset() {
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.listener = {};
        state.stopped = false;
        state.startDelay = DEFAULT_START_SECONDS;
        state.storeLink = std::string("https://play.google.com/store/apps/details?id=promoted");
        state.linkDelay = DEFAULT_LINK_SECONDS;
        state.deviceId.clear();
        // Answers still waiting on the pump are not removed; the new generation makes each of them
        // return early.
        ++state.generation;
    }
    state.calls.Clear();
}

} // namespace eng::sdk
