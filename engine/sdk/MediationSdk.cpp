/*
 * Plays the part of an ad mediation SDK without a network: operations are logged, pick a scripted
 * outcome and raise their events later from SdkPump tasks. A filled full-screen load leaves one ad
 * in its UnitState; a show moves that ad into the single open slot, where the scheduled open,
 * reward and close tasks find it by id. All of this shares one static SdkState, whose generation
 * number turns tasks scheduled before a Reset into no-ops. Scripts are picked when the operation
 * is called, so they must be set before it.
 */
#include "engine/sdk/MediationSdk.hpp"

#include "engine/codec/JsonValue.hpp"
#include "engine/events/StaticRegistry.hpp"

#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <utility>

namespace eng::sdk {

// The texts also serve as call-log arguments and as the adUnit of the ad info, so a change here
// shows in both.
std::string_view MediationAdUnitText(MediationAdUnit unit) {
    switch (unit) {
    case MediationAdUnit::RewardedVideo:
        return "rewarded_video";
    case MediationAdUnit::Interstitial:
        return "interstitial";
    case MediationAdUnit::Banner:
        return "banner";
    }
    // Reached only by a value outside the three cases, such as one cast from an integer.
    return "unknown";
}

std::string MediationAdInfo::ToJson() const {
    JsonValue json = JsonValue::MakeObject();
    json.Set("auctionId", auctionId);
    json.Set("adUnit", adUnit);
    json.Set("country", country);
    json.Set("ab", ab);
    json.Set("segmentName", segmentName);
    json.Set("adNetwork", adNetwork);
    json.Set("instanceName", instanceName);
    json.Set("instanceId", instanceId);
    // Only the two optional numbers can be absent; empty strings are still written. A missing
    // revenue therefore stays distinct from a revenue of 0.
    if (revenue) json.Set("revenue", *revenue);
    json.Set("precision", precision);
    if (lifetimeRevenue) json.Set("lifetimeRevenue", *lifetimeRevenue);
    json.Set("encryptedCPM", encryptedCPM);
    return DumpJson(json);
}

std::optional<MediationAdInfo> MediationAdInfo::FromJson(std::string_view json) {
    const std::optional<JsonValue> parsed = ParseJson(json);
    // Valid JSON that is not an object, such as an array or a bare number, is refused too.
    if (!parsed || !parsed->AsObject()) return std::nullopt;
    MediationAdInfo info;
    // A member that is missing or not a string leaves the field at its default, so one odd member
    // does not reject the whole record.
    const auto text = [&](std::string_view key, std::string& out) {
        if (const JsonValue* member = parsed->Find(key))
            if (const std::string* value = member->AsString()) out = *value;
    };
    const auto number = [&](std::string_view key, std::optional<double>& out) {
        if (const JsonValue* member = parsed->Find(key)) out = member->AsDouble();
    };
    text("auctionId", info.auctionId);
    text("adUnit", info.adUnit);
    text("country", info.country);
    text("ab", info.ab);
    text("segmentName", info.segmentName);
    text("adNetwork", info.adNetwork);
    text("instanceName", info.instanceName);
    text("instanceId", info.instanceId);
    number("revenue", info.revenue);
    text("precision", info.precision);
    number("lifetimeRevenue", info.lifetimeRevenue);
    text("encryptedCPM", info.encryptedCPM);
    return info;
}

// The default load error, for example, gives "509: No fill".
std::string MediationError::Text() const {
    return std::to_string(code) + ": " + description;
}

Event<> MediationSdk::OnInitializationCompleted{STATIC_HUB, "MediationSdk.OnInitializationCompleted"};
Event<const MediationAdInfo&> MediationSdk::InterstitialReady{STATIC_HUB, "MediationSdk.InterstitialReady"};
Event<const MediationError&> MediationSdk::InterstitialLoadFailed{STATIC_HUB,
                                                                  "MediationSdk.InterstitialLoadFailed"};
Event<const MediationAdInfo&> MediationSdk::InterstitialOpened{STATIC_HUB, "MediationSdk.InterstitialOpened"};
Event<const MediationAdInfo&> MediationSdk::InterstitialClicked{STATIC_HUB,
                                                                "MediationSdk.InterstitialClicked"};
// Raised right after InterstitialOpened in the same task, before the impression.
Event<const MediationAdInfo&> MediationSdk::InterstitialShowSucceeded{
    STATIC_HUB, "MediationSdk.InterstitialShowSucceeded"};
// The ad info is empty when no ad was loaded or another one was open; a scripted failure passes
// the info of the ad it used up.
Event<const MediationError&, const MediationAdInfo&> MediationSdk::InterstitialShowFailed{
    STATIC_HUB, "MediationSdk.InterstitialShowFailed"};
Event<const MediationAdInfo&> MediationSdk::InterstitialClosed{STATIC_HUB, "MediationSdk.InterstitialClosed"};
Event<const MediationAdInfo&> MediationSdk::RewardedReady{STATIC_HUB, "MediationSdk.RewardedReady"};
Event<const MediationError&> MediationSdk::RewardedLoadFailed{STATIC_HUB, "MediationSdk.RewardedLoadFailed"};
Event<const MediationAdInfo&> MediationSdk::RewardedOpened{STATIC_HUB, "MediationSdk.RewardedOpened"};
Event<const MediationError&, const MediationAdInfo&> MediationSdk::RewardedShowFailed{
    STATIC_HUB, "MediationSdk.RewardedShowFailed"};
Event<const std::string&, const MediationAdInfo&> MediationSdk::RewardedClicked{
    STATIC_HUB, "MediationSdk.RewardedClicked"};
// The first argument is the placement given to ShowRewardedVideo. The event can come before or
// after RewardedClosed, depending on the script's rewardGapSeconds.
Event<const std::string&, const MediationAdInfo&> MediationSdk::RewardedRewarded{
    STATIC_HUB, "MediationSdk.RewardedRewarded"};
Event<const MediationAdInfo&> MediationSdk::RewardedClosed{STATIC_HUB, "MediationSdk.RewardedClosed"};
Event<const MediationAdInfo&> MediationSdk::BannerLoaded{STATIC_HUB, "MediationSdk.BannerLoaded"};
Event<const MediationError&> MediationSdk::BannerLoadFailed{STATIC_HUB, "MediationSdk.BannerLoadFailed"};
Event<const MediationAdInfo&> MediationSdk::BannerClicked{STATIC_HUB, "MediationSdk.BannerClicked"};
Event<const MediationAdInfo&> MediationSdk::BannerScreenPresented{STATIC_HUB,
                                                                  "MediationSdk.BannerScreenPresented"};
Event<const MediationAdInfo&> MediationSdk::BannerScreenDismissed{STATIC_HUB,
                                                                  "MediationSdk.BannerScreenDismissed"};
Event<const MediationAdInfo&> MediationSdk::BannerLeftApplication{STATIC_HUB,
                                                                  "MediationSdk.BannerLeftApplication"};
// The pointer refers to a local of the raising code, so a handler must copy the record if it needs
// it after returning.
Event<const MediationImpression*> MediationSdk::ImpressionDataReady{STATIC_HUB,
                                                                    "MediationSdk.ImpressionDataReady"};

namespace {

struct UnitState {
    std::deque<MediationLoadScript> loads;
    MediationLoadScript defaultLoad;
    std::deque<MediationShowScript> shows;
    MediationShowScript defaultShow;
    // At most one ad waits per full-screen format: a second fill replaces the first, and Show
    // empties the field. Banners use the flags in SdkState instead.
    std::optional<MediationAdInfo> loaded;
    // Raised by Load and lowered when the scheduled answer runs; loads refused before
    // initialisation are not counted.
    int outstanding = 0;
};

// The full-screen ad that is open, with its own copy of the show script, so scripts changed later
// do not affect it.
struct OpenAd {
    // Scheduled tasks compare this id, so the timed close of an ad the player already closed
    // cannot hit the next ad.
    std::uint64_t id = 0;
    MediationAdUnit unit = MediationAdUnit::Interstitial;
    MediationAdInfo info;
    std::string placement;
    MediationShowScript script;
    // Keeps the reward to one payout per ad, whether the timed reward, CloseFullscreen or the
    // close comes first.
    bool rewardGiven = false;
};

struct SdkState {
    // Grows by one at each Reset and is never set back; otherwise a task from an earlier run could
    // match again.
    std::uint64_t generation = 0;
    // Set by the first Init whatever its outcome, while initialised turns true only when the
    // scheduled success runs.
    bool initCalled = false;
    bool initialised = false;
    MediationInitOutcome initOutcome = MediationInitOutcome::Completes;
    double initDelay = MediationSdk::DEFAULT_INIT_SECONDS;
    bool manualRewarded = false;
    bool rewardedUnit = false;
    std::array<UnitState, 3> units;
    // One slot for both full-screen formats, so an interstitial and a rewarded video cannot be
    // open together.
    std::optional<OpenAd> open;
    std::uint64_t nextOpenId = 1;
    std::uint64_t nextAuction = 1;
    bool bannerLoaded = false;
    bool bannerVisible = false;
    SdkCallLog calls;
};

// The state is built on first use, and the hook is registered once, right after it, so a reset of
// the statics reaches this state too.
SdkState& State() {
    static SdkState state;
    static const ResetHookId hook =
        StaticRegistry::Register("eng.sdk.MediationSdk", [] { MediationSdk::Reset(); });
    (void)hook;
    return state;
}

// The enum value is the index: RewardedVideo 0, Interstitial 1, Banner 2. A further format would
// need a larger array.
UnitState& Unit(MediationAdUnit unit) {
    return State().units[static_cast<std::size_t>(unit)];
}

// Runs on a later frame unless the simulator was reset in between.
void Later(std::string what, double delaySeconds, std::function<void()> task) {
    // Read now and compared when the task runs: a task scheduled at generation 4 does nothing once
    // a Reset has made it 5.
    const std::uint64_t generation = State().generation;
    SdkPump::Schedule(std::move(what), delaySeconds, [generation, task = std::move(task)] {
        if (State().generation == generation) task();
    });
}

// Takes the oldest queued script, or copies the default, which stays in place for later loads.
MediationLoadScript NextLoad(MediationAdUnit unit) {
    UnitState& state = Unit(unit);
    if (state.loads.empty()) return state.defaultLoad;
    MediationLoadScript script = std::move(state.loads.front());
    state.loads.pop_front();
    return script;
}

// Follows the same rule as NextLoad. Show calls it only once it has an ad to show, so a show
// without one leaves the queue untouched.
MediationShowScript NextShow(MediationAdUnit unit) {
    UnitState& state = Unit(unit);
    if (state.shows.empty()) return state.defaultShow;
    MediationShowScript script = std::move(state.shows.front());
    state.shows.pop_front();
    return script;
}

// The auction number rises with each filled load, starting at "auction-1" after a Reset, so the
// infos of two loads can be told apart.
MediationAdInfo MakeInfo(MediationAdUnit unit, const MediationLoadScript& script) {
    MediationAdInfo info;
    info.auctionId = "auction-" + std::to_string(State().nextAuction++);
    info.adUnit = std::string(MediationAdUnitText(unit));
    info.country = "US";
    info.ab = "A";
    info.segmentName = "";
    info.adNetwork = script.adNetwork;
    info.instanceName = script.adNetwork + "-instance";
    info.instanceId = "1";
    info.revenue = script.revenue;
    info.precision = "exact";
    info.lifetimeRevenue = script.revenue;
    info.encryptedCPM = "";
    return info;
}

// Shared path of the three formats: logs the call, picks the script and answers from a scheduled
// task. The operation text is the log name, which tells the game's own loads from the automatic
// rewarded ones.
void Load(MediationAdUnit unit, const char* operation) {
    SdkState& state = State();
    state.calls.Add(operation);
    const auto failed = [unit](const MediationError& error) {
        if (unit == MediationAdUnit::Interstitial)
            MediationSdk::InterstitialLoadFailed.Raise(error);
        else if (unit == MediationAdUnit::RewardedVideo)
            MediationSdk::RewardedLoadFailed.Raise(error);
        else
            MediationSdk::BannerLoadFailed.Raise(error);
    };
    // Refused before a script is taken, so scripts queued for the first real load are still there
    // after initialisation.
    if (!state.initialised) {
        Later("mediation load before init", 0.0, [failed] {
            failed(MediationError{MediationSdk::ERROR_NOT_INITIALISED, "SDK not initialised"});
        });
        return;
    }
    const MediationLoadScript script = NextLoad(unit);
    ++Unit(unit).outstanding;
    Later("mediation load", script.latencySeconds, [unit, script, failed] {
        UnitState& us = Unit(unit);
        // Lowered before the events are raised, so a handler that asks OutstandingLoads sees this
        // load as answered.
        --us.outstanding;
        if (!script.fill) {
            State().calls.Add("LoadFailed", {std::string(MediationAdUnitText(unit))});
            failed(script.error);
            return;
        }
        const MediationAdInfo info = MakeInfo(unit, script);
        State().calls.Add("Loaded", {std::string(MediationAdUnitText(unit))});
        // A banner has no separate show step, so the fill itself makes it visible and sends its
        // impression.
        if (unit == MediationAdUnit::Banner) {
            State().bannerLoaded = true;
            State().bannerVisible = true;
            MediationSdk::BannerLoaded.Raise(info);
            const MediationImpression impression{info.adUnit, info.ToJson()};
            MediationSdk::ImpressionDataReady.Raise(&impression);
            return;
        }
        // Stored before the ready event, so a handler can show the ad at once.
        us.loaded = info;
        if (unit == MediationAdUnit::Interstitial)
            MediationSdk::InterstitialReady.Raise(info);
        else
            MediationSdk::RewardedReady.Raise(info);
    });
}

void SendImpression(const OpenAd& ad) {
    const MediationShowScript& script = ad.script;
    if (!script.sendImpression) return;
    const int times = script.duplicateCallbacks ? 2 : 1;
    for (int i = 0; i < times; ++i) {
        // The null record takes precedence over the replacement texts, and is sent twice as well
        // when callbacks are duplicated.
        if (script.nullImpression) {
            MediationSdk::ImpressionDataReady.Raise(nullptr);
            continue;
        }
        // Without replacements the record holds the unit text and the JSON of the ad's info. A
        // replacement JSON is passed on unparsed, which lets a test send malformed text.
        const MediationImpression impression{
            script.impressionAdUnit.value_or(std::string(MediationAdUnitText(ad.unit))),
            script.impressionJson.value_or(ad.info.ToJson())};
        MediationSdk::ImpressionDataReady.Raise(&impression);
    }
}

// Logged once even when the event is raised twice, so the log counts rewards and not callbacks.
void Reward(const std::string& placement, const MediationAdInfo& info, bool twice) {
    State().calls.Add("Rewarded", {placement});
    for (int i = 0; i < (twice ? 2 : 1); ++i)
        MediationSdk::RewardedRewarded.Raise(placement, info);
}

void RewardOpen(std::uint64_t id) {
    SdkState& state = State();
    // Does nothing when the ad has closed, another ad has taken the slot or the reward was already
    // given.
    if (!state.open || state.open->id != id || state.open->rewardGiven) return;
    // Marked before the event is raised; CloseOpen reads it later and then schedules no second
    // reward.
    state.open->rewardGiven = true;
    Reward(state.open->placement, state.open->info, state.open->script.duplicateCallbacks);
}

// Ends the ad for both the timed close and CloseFullscreen. Whichever comes second finds an empty
// slot or another id and returns.
void CloseOpen(std::uint64_t id) {
    SdkState& state = State();
    if (!state.open || state.open->id != id) return;
    // The ad is moved out and the slot emptied before any event, so a close handler sees no open
    // ad and can show the next one.
    const OpenAd ad = std::move(*state.open);
    state.open.reset();
    state.calls.Add("Closed", {std::string(MediationAdUnitText(ad.unit))});
    const int times = ad.script.duplicateCallbacks ? 2 : 1;
    if (ad.unit == MediationAdUnit::Interstitial) {
        for (int i = 0; i < times; ++i)
            MediationSdk::InterstitialClosed.Raise(ad.info);
        return;
    }
    for (int i = 0; i < times; ++i)
        MediationSdk::RewardedClosed.Raise(ad.info);
    // Handles a reward due at or after the close: with a gap of 0.5 it comes 0.5 seconds after
    // RewardedClosed. The task keeps a copy of the ad because the slot is already empty.
    if (ad.script.rewarded && !ad.rewardGiven) {
        const double gap = std::max(ad.script.rewardGapSeconds, 0.0);
        Later("mediation reward after close", gap,
              [ad] { Reward(ad.placement, ad.info, ad.script.duplicateCallbacks); });
    }
    // Read after the close handlers have run, so a handler that turns manual loading on prevents
    // this automatic load.
    if (!state.manualRewarded) Load(MediationAdUnit::RewardedVideo, "AutoLoadRewardedVideo");
}

// Moves the loaded ad into the open slot and schedules what its script asks for: the open, a
// reward before the close, and the close. Failures are scheduled too, so the caller gets no
// failure event from inside its own call.
void Show(MediationAdUnit unit, std::string_view placement, const char* operation) {
    SdkState& state = State();
    state.calls.Add(operation, {std::string(placement)});
    const bool interstitial = unit == MediationAdUnit::Interstitial;
    UnitState& us = Unit(unit);
    const auto fail = [interstitial](const MediationError& error, const MediationAdInfo& info) {
        if (interstitial)
            MediationSdk::InterstitialShowFailed.Raise(error, info);
        else
            MediationSdk::RewardedShowFailed.Raise(error, info);
    };
    // A show while another ad is open fails but keeps the loaded ad for later, and neither failure
    // here uses up a queued script.
    if (!us.loaded || state.open) {
        Later("mediation show without ad", 0.0, [fail] {
            fail(MediationError{MediationSdk::ERROR_NO_ADS_TO_SHOW, "Show failed: no ads to show"}, {});
        });
        return;
    }
    const MediationAdInfo info = *us.loaded;
    // The ad is used up even when the script then makes the show fail, so another load is needed
    // before the next try.
    us.loaded.reset();
    const MediationShowScript script = NextShow(unit);
    if (script.showFails) {
        Later("mediation show failed", 0.0, [fail, script, info] {
            State().calls.Add("ShowFailed", {std::to_string(script.showError.code)});
            fail(script.showError, info);
        });
        return;
    }
    const std::uint64_t id = state.nextOpenId++;
    // Filled now and not in the open task, so IsFullscreenOpen is already true, and a second show
    // already fails, before the opened event comes.
    state.open = OpenAd{id, unit, info, std::string(placement), script, false};
    Later("mediation open", 0.0, [id, interstitial] {
        SdkState& s = State();
        // The ad may have been closed before this task ran; then it sends no opened event,
        // impression or click.
        if (!s.open || s.open->id != id) return;
        // A copy, since a handler may close the ad and empty the slot while the remaining events
        // are still to be raised.
        const OpenAd ad = *s.open;
        s.calls.Add("Opened", {std::string(MediationAdUnitText(ad.unit))});
        if (interstitial) {
            MediationSdk::InterstitialOpened.Raise(ad.info);
            MediationSdk::InterstitialShowSucceeded.Raise(ad.info);
        } else {
            MediationSdk::RewardedOpened.Raise(ad.info);
        }
        SendImpression(ad);
        if (ad.script.click) MediationSdk::ClickFullscreen();
    });
    const double close = script.closeAfterSeconds;
    // With a close that is not finite, neither the close nor an early reward is scheduled;
    // CloseFullscreen does both instead.
    if (!std::isfinite(close)) return;
    // Only a reward that precedes the close is scheduled here. The defaults give 1.0 - 0.1 = 0.9
    // seconds; a close at 0.05 would give -0.05, which is raised to 0. A gap of zero or more is
    // left to CloseOpen.
    if (!interstitial && script.rewarded && script.rewardGapSeconds < 0.0)
        Later("mediation reward", std::max(close + script.rewardGapSeconds, 0.0), [id] { RewardOpen(id); });
    Later("mediation close", close, [id] { CloseOpen(id); });
}

} // namespace

void MediationSdk::Init(const std::optional<std::string>& appKey, const std::vector<MediationAdUnit>& units) {
    SdkState& state = State();
    // An absent key is logged as a marker text, which keeps it apart from an empty key.
    std::vector<std::string> arguments{appKey.value_or("<none>")};
    for (MediationAdUnit unit : units)
        arguments.emplace_back(MediationAdUnitText(unit));
    state.calls.Add("Init", std::move(arguments));
    // Repeated calls are logged but have no other effect until a Reset, even when the first one
    // failed.
    if (state.initCalled) return;
    state.initCalled = true;
    for (MediationAdUnit unit : units)
        if (unit == MediationAdUnit::RewardedVideo) state.rewardedUnit = true;
    // Nothing is scheduled, so neither success nor failure is logged and loads go on failing as
    // not initialised.
    if (state.initOutcome == MediationInitOutcome::Never) return;
    // Decided at the time of the call; changing the scripted outcome during the delay has no
    // effect.
    const bool fails = state.initOutcome == MediationInitOutcome::Fails || !appKey || appKey->empty();
    Later("mediation init", state.initDelay, [fails] {
        SdkState& s = State();
        if (fails) {
            s.calls.Add("InitFailed");
            return;
        }
        // Set before the event, so a handler can already start loads.
        s.initialised = true;
        s.calls.Add("InitCompleted");
        OnInitializationCompleted.Raise();
        // Checked after the event, so a handler that chooses manual loading stops this first
        // automatic load.
        if (s.rewardedUnit && !s.manualRewarded)
            Load(MediationAdUnit::RewardedVideo, "AutoLoadRewardedVideo");
    });
}

void MediationSdk::SetConsent(bool consent) {
    State().calls.Add("SetConsent", {consent ? "true" : "false"});
}

void MediationSdk::ShouldTrackNetworkState(bool track) {
    State().calls.Add("ShouldTrackNetworkState", {track ? "true" : "false"});
}

// Affects only later automatic loads, the one after initialisation and those after a rewarded
// close; it neither starts nor cancels a load itself.
void MediationSdk::SetManualLoadRewardedVideo(bool manual) {
    State().calls.Add("SetManualLoadRewardedVideo", {manual ? "true" : "false"});
    State().manualRewarded = manual;
}

void MediationSdk::OnApplicationPause(bool paused) {
    State().calls.Add("OnApplicationPause", {paused ? "true" : "false"});
}

void MediationSdk::LoadInterstitial() {
    Load(MediationAdUnit::Interstitial, "LoadInterstitial");
}

bool MediationSdk::IsInterstitialReady() {
    return Unit(MediationAdUnit::Interstitial).loaded.has_value();
}

void MediationSdk::ShowInterstitial(std::string_view placement) {
    Show(MediationAdUnit::Interstitial, placement, "ShowInterstitial");
}

void MediationSdk::LoadRewardedVideo() {
    Load(MediationAdUnit::RewardedVideo, "LoadRewardedVideo");
}

bool MediationSdk::IsRewardedVideoAvailable() {
    return Unit(MediationAdUnit::RewardedVideo).loaded.has_value();
}

void MediationSdk::ShowRewardedVideo(std::string_view placement) {
    Show(MediationAdUnit::RewardedVideo, placement, "ShowRewardedVideo");
}

// Leaves two log entries, LoadBannerAt with the position and then LoadBanner from the shared path.
// The position has no further effect.
void MediationSdk::LoadBanner(std::string_view position) {
    State().calls.Add("LoadBannerAt", {std::string(position)});
    Load(MediationAdUnit::Banner, "LoadBanner");
}

void MediationSdk::DisplayBanner() {
    SdkState& state = State();
    state.calls.Add("DisplayBanner");
    // Without a loaded banner this leaves nothing visible.
    state.bannerVisible = state.bannerLoaded;
}

void MediationSdk::HideBanner() {
    State().calls.Add("HideBanner");
    State().bannerVisible = false;
}

void MediationSdk::DestroyBanner() {
    SdkState& state = State();
    state.calls.Add("DestroyBanner");
    state.bannerLoaded = false;
    state.bannerVisible = false;
}

void MediationSdk::AdQualityInitialise(const std::optional<std::string>& appKey,
                                       const MediationAdQualityConfig& config) {
    State().calls.Add("AdQualityInitialise", {appKey.value_or("<none>"), config.logLevel,
                                              config.testMode ? "true" : "false", config.userId});
}

void MediationSdk::AdQualitySetUserConsent(bool consent) {
    State().calls.Add("AdQualitySetUserConsent", {consent ? "true" : "false"});
}

// Init reads both values when it is called, so this has to come before it.
void MediationSdk::ScriptInit(MediationInitOutcome outcome, double delaySeconds) {
    State().initOutcome = outcome;
    State().initDelay = delaySeconds;
}

void MediationSdk::ScriptLoad(MediationAdUnit unit, MediationLoadScript script) {
    Unit(unit).loads.push_back(std::move(script));
}

void MediationSdk::SetDefaultLoad(MediationAdUnit unit, MediationLoadScript script) {
    Unit(unit).defaultLoad = std::move(script);
}

void MediationSdk::ScriptShow(MediationAdUnit unit, MediationShowScript script) {
    Unit(unit).shows.push_back(std::move(script));
}

void MediationSdk::SetDefaultShow(MediationAdUnit unit, MediationShowScript script) {
    Unit(unit).defaultShow = std::move(script);
}

bool MediationSdk::IsFullscreenOpen() {
    return State().open.has_value();
}

// Gives RewardedVideo or Interstitial, or nothing when no ad is open; banners never take the open
// slot.
std::optional<MediationAdUnit> MediationSdk::OpenFullscreenUnit() {
    if (!State().open) return std::nullopt;
    return State().open->unit;
}

void MediationSdk::CloseFullscreen() {
    SdkState& state = State();
    if (!state.open) return;
    state.calls.Add("CloseFullscreen");
    const std::uint64_t id = state.open->id;
    // The player's close pays the reward first whatever gap the script sets; RewardOpen skips it
    // if the timed reward has already come.
    if (state.open->unit == MediationAdUnit::RewardedVideo && state.open->script.rewarded) RewardOpen(id);
    CloseOpen(id);
}

// Serves both a scripted click, right after the impression, and direct calls. Without an open ad
// it neither logs nor raises anything.
void MediationSdk::ClickFullscreen() {
    SdkState& state = State();
    if (!state.open) return;
    state.calls.Add("Clicked", {std::string(MediationAdUnitText(state.open->unit))});
    if (state.open->unit == MediationAdUnit::Interstitial)
        InterstitialClicked.Raise(state.open->info);
    else
        RewardedClicked.Raise(state.open->placement, state.open->info);
}

bool MediationSdk::IsInitialised() {
    return State().initialised;
}

bool MediationSdk::IsBannerVisible() {
    return State().bannerVisible;
}

bool MediationSdk::IsBannerLoaded() {
    return State().bannerLoaded;
}

// Goes down when a load is answered, whether it filled or not.
int MediationSdk::OutstandingLoads(MediationAdUnit unit) {
    return Unit(unit).outstanding;
}

std::vector<SdkCall> MediationSdk::Calls() {
    return State().calls.Entries();
}

std::vector<SdkCall> MediationSdk::CallsOf(const std::string& operation) {
    return State().calls.Of(operation);
}

void MediationSdk::Reset() {
    SdkState& state = State();
    const std::uint64_t generation = state.generation + 1;
    // Moved on first and kept through the reset, so callbacks still waiting in the pump find a
    // different number and do nothing.
    state.generation = generation;
    state.initCalled = false;
    state.initialised = false;
    state.initOutcome = MediationInitOutcome::Completes;
    state.initDelay = DEFAULT_INIT_SECONDS;
    state.manualRewarded = false;
    state.rewardedUnit = false;
    // Drops queued and default scripts, loaded ads and outstanding counts together. The counts
    // cannot fall below zero afterwards, because the old answers that would lower them no longer
    // run.
    state.units = {};
    state.open.reset();
    // Ids start over, so an old close task for ad 1 would match the new ad 1; the generation check
    // in Later prevents that.
    state.nextOpenId = 1;
    state.nextAuction = 1;
    state.bannerLoaded = false;
    state.bannerVisible = false;
    state.calls.Clear();
}

} // namespace eng::sdk
