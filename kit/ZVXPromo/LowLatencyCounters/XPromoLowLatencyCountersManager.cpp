/*
 * Counts impressions and clicks of cross-promotion and mediator ads, and hands them to a counter
 * service and to predictions. Ad events raise a flat local table, saved on the device, and a
 * player record in memory that is read from and written to the service. Losing focus writes that
 * record together with the logged impressions; a new session reads again. A prediction goes out
 * only after the read has been answered or has failed and the campaigns are in, one at a time.
 * Callbacks of requests test m_alive first and do nothing once the manager is gone.
 */
#include "kit/ZVXPromo/LowLatencyCounters/XPromoLowLatencyCountersManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "kit/ZVAds/AdsProviderBase.hpp"
#include "kit/ZVCore/Device/VendorID.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/BaseSchema.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Web/WebContentClient.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Requests/XPromoRequests.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "kit/ZVXPromo/XPromoEvents.hpp"
#include "kit/ZVXPromo/XPromoManager.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace ZVXPromo::LowLatencyCounters {

using ZVCore::ArrayList;
using ZVCore::Hashtable;
using ZVCore::Umbrella;
using ZVCore::Value;
using ZVCore::XPromoBucketLLE;
using ZVServer::Server::JSON;
namespace Keys = ImpressionKeys;

namespace {

std::string s_liveBase = XPromoLowLatencyRequests::DEFAULT_LIVE_BASE;
std::string s_testBase = XPromoLowLatencyRequests::DEFAULT_TEST_BASE;
const eng::ResetHookId s_resetHook = eng::StaticRegistry::Register("ZVXPromo::XPromoLowLatencyRequests", [] {
    s_liveBase = XPromoLowLatencyRequests::DEFAULT_LIVE_BASE;
    s_testBase = XPromoLowLatencyRequests::DEFAULT_TEST_BASE;
});

constexpr float NUMBER_TO_DIVIDE_TO_GET_IPM = 1000.0f;
constexpr const char* LOG_CATEGORY = "xpromo";

float Ratio(float clicks, float impressions) {
    return impressions > 0 ? clicks / impressions : 0.0f;
}

// Invariant-culture text of an optional float; none without a value.
Value FormatFloat(const std::optional<float>& value) {
    if (!value) return Value();
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 12.5 becomes "12.5" and 0.1234567
    // becomes "0.123457". Its longest output is well below 32 characters.
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(*value));
    return Value(std::string(text));
}

// A copy of a decoded answer with text leaves only; none when any leaf is of another kind.
std::optional<Hashtable> CopyTexts(const Hashtable& table, int depth) {
    // Bounds the recursion, since the nesting is set by the service: the top table is depth 0,
    // tables down to depth 32 are copied, and one level more rejects the whole answer.
    if (depth > 32) return std::nullopt;
    Hashtable copy;
    for (const auto& [key, value] : table) {
        if (const std::string* text = value.AsString()) {
            copy.Set(key, *text);
        } else if (value.IsNull()) {
            // A null becomes an empty table, so a null "player" later reads as a record of zeros
            // rather than as absent.
            copy.Set(key, Hashtable{});
        } else if (const Hashtable* nested = value.AsHashtable()) {
            auto inner = CopyTexts(*nested, depth + 1);
            if (!inner) return std::nullopt;
            copy.Set(key, std::move(*inner));
        } else {
            // A single number or boolean rejects the answer through all levels above it: {"ltv":
            // "1.5"} passes, {"ltv": 1.5} does not.
            return std::nullopt;
        }
    }
    return copy;
}

Hashtable CreativesTable(const std::map<std::string, SourceCounters>& creatives) {
    Hashtable table;
    for (const auto& [id, counters] : creatives)
        table.Set(id, counters.ToTable());
    return table;
}

std::map<std::string, SourceCounters> CreativesFromTable(const Hashtable* table) {
    std::map<std::string, SourceCounters> creatives;
    if (!table) return creatives;
    for (const auto& [id, value] : *table)
        creatives[id] = SourceCounters::FromTable(value.AsHashtable());
    return creatives;
}

} // namespace

void XPromoLowLatencyRequests::SetBaseUrls(std::string live, std::string test) {
    s_liveBase = std::move(live);
    s_testBase = std::move(test);
}

std::string XPromoLowLatencyRequests::BaseUrl() {
    Umbrella::ServerAccess* server = Umbrella::Server();
    return server && server->GetIsLiveEnvironment() ? s_liveBase : s_testBase;
}

void XPromoLowLatencyRequests::Send(const std::string& path, const Hashtable& body, TextCallback done) {
    ZVCore::WebContentClient* client = ZVCore::WebContentClient::Current();
    const std::optional<std::string> encoded = JSON::JsonEncode(body);
    // Without a client or an encodable body the callback runs at once, before Send returns.
    // Callers must therefore have their state in order before they call, the constructor included.
    if (!client || !encoded) {
        if (done) done(false, {});
        return;
    }
    eng::net::HttpRequestSpec spec = eng::net::HttpRequestSpec::Make("PUT", BaseUrl() + path, *encoded);
    spec.headers.Set("Accept", "application/json");
    spec.headers.Set("Content-Type", "application/json");
    spec.onDone = [done = std::move(done)](const eng::net::HttpRequest& request) {
        const bool ok = request.Result() == eng::net::HttpResult::Success;
        if (!ok) eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "counter service: " + request.ErrorText());
        if (done) done(ok, ok ? std::string(request.Text()) : std::string());
    };
    client->Send(std::move(spec));
}

// The local table starts complete and stored values are laid over it, so a key absent from storage
// keeps its zero. The session and day checks must follow the load, or it would bring expired
// counts back. The read request needs the stored creatives, because its body lists them.
XPromoLowLatencyCountersManager::XPromoLowLatencyCountersManager(XPromoManager* manager)
    : m_xPromoManager(manager), m_local(Keys::Zero()) {
    m_currentGameSessionID = ZVAnalytics::Analytics::AnalyticsSessionIds::gameSessionId;
    if (Umbrella::CoreAccess* core = Umbrella::Core()) {
        const std::string stored = core->GetString(XPromoBucketLLE::IMPRESSIONS_COUNTER, "");
        if (!stored.empty()) {
            const Value decoded = JSON::JsonDecode(stored);
            // Known keys only, so a foreign or damaged value cannot add fields.
            if (const Hashtable* table = decoded.AsHashtable())
                for (const auto& [key, value] : *table)
                    if (Value* slot = m_local.Find(key); slot && value.Kind() == slot->Kind()) *slot = value;
        }
        const std::string creatives = core->GetString(XPromoBucketLLE::PLAYER_CREATIVES_COUNTER, "");
        if (!creatives.empty())
            m_storedCreatives = CreativesFromTable(JSON::JsonDecode(creatives).AsHashtable());
    }
    CheckForNewSessionID(m_currentGameSessionID);
    CheckForNewDay();
    DoServerReadRequest();

    using ZVAds::AdsProviderBase;
    AdsProviderBase::OnInterstitialAdLoadEvent.Subscribe(
        this, &XPromoLowLatencyCountersManager::OnInterstitialLoaded);
    AdsProviderBase::OnRewardedAdLoadEvent.Subscribe(this,
                                                     &XPromoLowLatencyCountersManager::OnRewardedLoaded);
    AdsProviderBase::OnInterstitialAdClickedEvent.Subscribe(
        this, &XPromoLowLatencyCountersManager::OnMediatorInterstitialClicked);
    AdsProviderBase::OnInterstitialAdStartedEvent.Subscribe(
        this, &XPromoLowLatencyCountersManager::OnMediatorInterstitialWatched);
    AdsProviderBase::OnRewardedVideoAdClickedEvent.Subscribe(
        this, &XPromoLowLatencyCountersManager::OnMediatorRewardedClicked);
    AdsProviderBase::OnRewardedVideoAdStartedEvent.Subscribe(
        this, &XPromoLowLatencyCountersManager::OnMediatorRewardedWatched);
    XPromoEvents::OnInterstitialAdClickedEvent.Subscribe(
        this, &XPromoLowLatencyCountersManager::OnXpromoInterstitialClicked);
    XPromoEvents::OnInterstitialAdStartedEvent.Subscribe(
        this, &XPromoLowLatencyCountersManager::OnXpromoInterstitialWatched);
    XPromoEvents::OnRewardAdClickedEvent.Subscribe(this,
                                                   &XPromoLowLatencyCountersManager::OnXPromoRewardedClicked);
    XPromoEvents::OnRewardAdStartedEvent.Subscribe(this,
                                                   &XPromoLowLatencyCountersManager::OnXPromoRewardedWatched);
}

// The events are static and outlive the manager, so each subscription made in the constructor
// needs its counterpart here; one left behind would call into a destroyed object.
XPromoLowLatencyCountersManager::~XPromoLowLatencyCountersManager() {
    using ZVAds::AdsProviderBase;
    AdsProviderBase::OnInterstitialAdLoadEvent.Unsubscribe(
        this, &XPromoLowLatencyCountersManager::OnInterstitialLoaded);
    AdsProviderBase::OnRewardedAdLoadEvent.Unsubscribe(this,
                                                       &XPromoLowLatencyCountersManager::OnRewardedLoaded);
    AdsProviderBase::OnInterstitialAdClickedEvent.Unsubscribe(
        this, &XPromoLowLatencyCountersManager::OnMediatorInterstitialClicked);
    AdsProviderBase::OnInterstitialAdStartedEvent.Unsubscribe(
        this, &XPromoLowLatencyCountersManager::OnMediatorInterstitialWatched);
    AdsProviderBase::OnRewardedVideoAdClickedEvent.Unsubscribe(
        this, &XPromoLowLatencyCountersManager::OnMediatorRewardedClicked);
    AdsProviderBase::OnRewardedVideoAdStartedEvent.Unsubscribe(
        this, &XPromoLowLatencyCountersManager::OnMediatorRewardedWatched);
    XPromoEvents::OnInterstitialAdClickedEvent.Unsubscribe(
        this, &XPromoLowLatencyCountersManager::OnXpromoInterstitialClicked);
    XPromoEvents::OnInterstitialAdStartedEvent.Unsubscribe(
        this, &XPromoLowLatencyCountersManager::OnXpromoInterstitialWatched);
    XPromoEvents::OnRewardAdClickedEvent.Unsubscribe(
        this, &XPromoLowLatencyCountersManager::OnXPromoRewardedClicked);
    XPromoEvents::OnRewardAdStartedEvent.Unsubscribe(
        this, &XPromoLowLatencyCountersManager::OnXPromoRewardedWatched);
}

// Events.

void XPromoLowLatencyCountersManager::OnMediatorInterstitialWatched(const ZVAds::CoreAdImpressionData&) {
    MediatorWatched(false);
}
void XPromoLowLatencyCountersManager::OnMediatorRewardedWatched(const ZVAds::CoreAdImpressionData&) {
    MediatorWatched(true);
}
void XPromoLowLatencyCountersManager::OnMediatorInterstitialClicked(const std::string&) {
    MediatorClicked(false);
}
void XPromoLowLatencyCountersManager::OnMediatorRewardedClicked(const std::string&) {
    MediatorClicked(true);
}
void XPromoLowLatencyCountersManager::OnXpromoInterstitialWatched(const XPromoAdInfo& info) {
    XPromoWatched(info, false);
}
void XPromoLowLatencyCountersManager::OnXPromoRewardedWatched(const XPromoAdInfo& info) {
    XPromoWatched(info, true);
}
void XPromoLowLatencyCountersManager::OnXpromoInterstitialClicked(const XPromoAdInfo& info) {
    XPromoClicked(info, false);
}
void XPromoLowLatencyCountersManager::OnXPromoRewardedClicked(const XPromoAdInfo& info) {
    XPromoClicked(info, true);
}
void XPromoLowLatencyCountersManager::OnInterstitialLoaded() {
    OnLoadAdCallback(INTERSTITIAL_AD_TYPE);
}
void XPromoLowLatencyCountersManager::OnRewardedLoaded() {
    OnLoadAdCallback(REWARDED_AD_TYPE);
}

// Creates the record on the first counted event or creative answer, so counting works before the
// read is answered. An empty m_player has its own meaning: no write and no prediction is sent
// without it.
PlayerCounters& XPromoLowLatencyCountersManager::EnsurePlayer() {
    if (!m_player) m_player.emplace();
    return *m_player;
}

// Changes the record passed in, not the manager, hence const. 3 clicks on 12 impressions give
// 0.25; a click before any impression leaves a cross-promotion rate as it was and sets a mediator
// rate to 0.
void XPromoLowLatencyCountersManager::SetServiceRate(KindCounters& counters, bool xpromo) const {
    // The cross-promotion rate keeps its value until there is an impression.
    if (counters.impressions > 0)
        counters.ctr = static_cast<float>(counters.clicks) / static_cast<float>(counters.impressions);
    else if (!xpromo)
        counters.ctr = 0;
}

// One event raises four entries, one per scope, so that a session or day reset can clear its own
// and leave the wider ones. The creative scope is left to the cross-promotion handlers. Nothing is
// stored here; callers follow up with SaveLocal.
void XPromoLowLatencyCountersManager::AddLocal(bool xpromo, bool rewarded, bool clicks) {
    for (const std::string_view scope : {SCOPE_SERVICE, SCOPE_GAME, SCOPE_DAY, SCOPE_SESSION}) {
        const std::string key = Keys::Count(xpromo, rewarded, clicks, scope);
        m_local.Set(key, m_local.GetInt(key) + 1);
    }
}

void XPromoLowLatencyCountersManager::MediatorWatched(bool rewarded) {
    AddLocal(false, rewarded, false);
    SaveLocal();
    KindCounters& counters = EnsurePlayer().mediator.Kind(rewarded);
    ++counters.impressions;
    SetServiceRate(counters, false);
    m_clickLatched[0][rewarded ? 1 : 0] = false;
}

void XPromoLowLatencyCountersManager::MediatorClicked(bool rewarded) {
    // First index 0 is the mediator and 1 cross-promotion; second index 0 is interstitial and 1
    // rewarded. The first click after a start counts and sets the latch; further clicks are
    // ignored until the next start of the same source and kind clears it.
    bool& latch = m_clickLatched[0][rewarded ? 1 : 0];
    if (latch) return;
    latch = true;
    AddLocal(false, rewarded, true);
    SaveLocal();
    KindCounters& counters = EnsurePlayer().mediator.Kind(rewarded);
    ++counters.clicks;
    SetServiceRate(counters, false);
}

void XPromoLowLatencyCountersManager::XPromoWatched(const XPromoAdInfo& info, bool rewarded) {
    const XPromoCampaign* campaign = info.ad ? info.ad->Campaign() : nullptr;
    const std::string creativeID = campaign ? campaign->creativeID : info.appCreativeID;
    // Asks the service about a creative that has no counters on this device yet. The test must
    // come before the counters below are touched, since operator[] creates an entry and contains()
    // could then be true at first sight.
    if (!creativeID.empty() && !m_storedCreatives.contains(creativeID))
        DoServerCreativeReadRequest(creativeID);
    // Logged before any counter is raised, so the entry holds the counts as they stood before this
    // impression: with 4 earlier views in the session it records 4, not 5.
    LogImpression(info, rewarded);

    KindCounters& creative = m_storedCreatives[info.appCreativeID].Kind(rewarded);
    ++creative.impressions;
    SaveCreatives();
    AddLocal(true, rewarded, false);
    // This entry is set to the creative's own total instead of being raised by 1, since all
    // creatives share it: after one with 9 views, another seen for the second time sets it to 2.
    m_local.Set(Keys::Count(true, rewarded, false, SCOPE_CREATIVE), creative.impressions);
    SaveLocal();

    KindCounters& service = EnsurePlayer().xpromo.Kind(rewarded);
    ++service.impressions;
    SetServiceRate(service, true);
    KindCounters& serviceCreative = m_serviceCreatives[creativeID].Kind(rewarded);
    ++serviceCreative.impressions;
    serviceCreative.ctr =
        Ratio(static_cast<float>(serviceCreative.clicks), static_cast<float>(serviceCreative.impressions));

    // Comes after the counters are raised, so that the body of the new prediction includes this
    // impression.
    OnLoadAdCallback(rewarded ? REWARDED_AD_TYPE : INTERSTITIAL_AD_TYPE);
    m_clickLatched[1][rewarded ? 1 : 0] = false;
}

void XPromoLowLatencyCountersManager::XPromoClicked(const XPromoAdInfo& info, bool rewarded) {
    bool& latch = m_clickLatched[1][rewarded ? 1 : 0];
    if (latch) return;
    latch = true;
    const std::string unit = rewarded ? REWARDED_AD_TYPE : INTERSTITIAL_AD_TYPE;
    // Searches from the newest entry: with interstitial, rewarded, interstitial in the list, a
    // rewarded click marks the second. If a finished write has already dropped the entry, none
    // matches and only the counters record the click.
    for (auto entry = m_currentSessionImpressions.rbegin(); entry != m_currentSessionImpressions.rend();
         ++entry)
        if (entry->GetString("ad_unit") == unit) {
            entry->Set("clicked", true);
            break;
        }
    const XPromoCampaign* campaign = info.ad ? info.ad->Campaign() : nullptr;
    const std::string creativeID = campaign ? campaign->creativeID : info.appCreativeID;
    KindCounters& creative = m_storedCreatives[creativeID].Kind(rewarded);
    ++creative.clicks;
    SaveCreatives();
    AddLocal(true, rewarded, true);
    m_local.Set(Keys::Count(true, rewarded, true, SCOPE_CREATIVE), creative.clicks);
    SaveLocal();

    KindCounters& service = EnsurePlayer().xpromo.Kind(rewarded);
    ++service.clicks;
    SetServiceRate(service, true);
    KindCounters& serviceCreative = m_serviceCreatives[creativeID].Kind(rewarded);
    ++serviceCreative.clicks;
    serviceCreative.ctr =
        Ratio(static_cast<float>(serviceCreative.clicks), static_cast<float>(serviceCreative.impressions));
}

// Rates.

float XPromoLowLatencyCountersManager::LocalRate(std::optional<bool> xpromo, std::optional<bool> rewarded,
                                                 std::string_view scope) const {
    // Without a source the rates of both sources are added, not pooled: 1 of 10 and 1 of 20 give
    // 0.1 + 0.05 = 0.15, where pooling would give 2 / 30.
    if (!xpromo) return LocalRate(true, std::nullopt, scope) + LocalRate(false, std::nullopt, scope);
    float clicks = 0, impressions = 0;
    for (const bool kind : {false, true}) {
        // Without a kind both pass and are pooled before the division: 1 of 10 and 3 of 10 give 4
        // / 20 = 0.2.
        if (rewarded && *rewarded != kind) continue;
        clicks += static_cast<float>(m_local.GetInt(Keys::Count(*xpromo, kind, true, scope)));
        impressions += static_cast<float>(m_local.GetInt(Keys::Count(*xpromo, kind, false, scope)));
    }
    return Ratio(clicks, impressions);
}

float XPromoLowLatencyCountersManager::CreativeRate(const std::string& creativeID,
                                                    std::optional<bool> rewarded) const {
    const auto found = m_storedCreatives.find(creativeID);
    if (creativeID.empty() || found == m_storedCreatives.end()) return 0;
    float clicks = 0, impressions = 0;
    for (const bool kind : {false, true}) {
        if (rewarded && *rewarded != kind) continue;
        clicks += static_cast<float>(found->second.Kind(kind).clicks);
        impressions += static_cast<float>(found->second.Kind(kind).impressions);
    }
    return Ratio(clicks, impressions);
}

// Takes the service scope from the player record, or zeros without one, and works out the other
// rates from local counts. Counts of the other scopes are not written, so callers must bring those
// from m_local themselves.
void XPromoLowLatencyCountersManager::FillRates(Hashtable& table, const std::string& creativeID) const {
    const PlayerCounters player = m_player.value_or(PlayerCounters{});
    for (const bool xpromo : {true, false}) {
        const SourceCounters& source = xpromo ? player.xpromo : player.mediator;
        for (const bool rewarded : {false, true}) {
            table.Set(Keys::Count(xpromo, rewarded, false, SCOPE_SERVICE), source.Kind(rewarded).impressions);
            table.Set(Keys::Count(xpromo, rewarded, true, SCOPE_SERVICE), source.Kind(rewarded).clicks);
            table.Set(Keys::Rate(xpromo, rewarded, SCOPE_SERVICE), source.Kind(rewarded).ctr);
        }
        // The service rates of the two kinds are added, 0.1 and 0.3 giving 0.4, whereas LocalRate
        // pools the kinds.
        table.Set(Keys::Rate(xpromo, std::nullopt, SCOPE_SERVICE),
                  source.interstitial.ctr + source.reward.ctr);
    }
    table.Set(Keys::Rate(std::nullopt, std::nullopt, SCOPE_SERVICE),
              player.xpromo.interstitial.ctr + player.xpromo.reward.ctr + player.mediator.interstitial.ctr +
                  player.mediator.reward.ctr);
    for (const std::string_view scope : {SCOPE_GAME, SCOPE_DAY, SCOPE_SESSION}) {
        for (const bool xpromo : {true, false}) {
            table.Set(Keys::Rate(xpromo, false, scope), LocalRate(xpromo, false, scope));
            table.Set(Keys::Rate(xpromo, true, scope), LocalRate(xpromo, true, scope));
            table.Set(Keys::Rate(xpromo, std::nullopt, scope), LocalRate(xpromo, std::nullopt, scope));
        }
        table.Set(Keys::Rate(std::nullopt, std::nullopt, scope),
                  LocalRate(std::nullopt, std::nullopt, scope));
    }
    table.Set(Keys::Rate(true, false, SCOPE_CREATIVE), CreativeRate(creativeID, false));
    table.Set(Keys::Rate(true, true, SCOPE_CREATIVE), CreativeRate(creativeID, true));
    table.Set(Keys::Rate(true, std::nullopt, SCOPE_CREATIVE), CreativeRate(creativeID, std::nullopt));
}

// Gives the weekday in UTC with Sunday as 0: day 0 gives (0 + 4) % 7 = 4. The NTP time is
// preferred, and the other clock steps in when there is none.
std::int32_t XPromoLowLatencyCountersManager::GetAdDay() {
    const std::int64_t ms =
        ZVCore::TimeUtils::GetEpochTimeMillsNTP().value_or(ZVCore::TimeUtils::GetEpochTimeMills());
    // Rounds down before 1970 as well, where plain division would round towards zero: -1 ms is day
    // -1, not 0. The second % below keeps negative days within 0 to 6: day -5 gives (-1 + 7) % 7 =
    // 6.
    const std::int64_t days = ms >= 0 ? ms / 86'400'000 : (ms - 86'399'999) / 86'400'000;
    // 1 January 1970 was a Thursday.
    return static_cast<std::int32_t>(((days + 4) % 7 + 7) % 7);
}

std::int32_t XPromoLowLatencyCountersManager::GetAdMinute() {
    const std::int64_t ms =
        ZVCore::TimeUtils::GetEpochTimeMillsNTP().value_or(ZVCore::TimeUtils::GetEpochTimeMills());
    const std::int64_t hour = ((ms / 3'600'000) % 24 + 24) % 24;
    // Minutes from midnight UTC to the start of the current hour: 13:45 gives 13 * 60 = 780.
    // Values go up in steps of 60, to 1380 at most.
    return static_cast<std::int32_t>(hour * 60);
}

void XPromoLowLatencyCountersManager::LogImpression(const XPromoAdInfo& info, bool rewarded) {
    // The copy gives the entry every key in its stored order, and the sets below overwrite values
    // in the copy alone, so the local counters stay as they are.
    Hashtable entry = m_local;
    entry.Set("ad_unit", rewarded ? REWARDED_AD_TYPE : INTERSTITIAL_AD_TYPE);
    entry.Set("app_creative_id", info.appCreativeID);
    entry.Set("app_campaign_id", info.campaignID);
    entry.Set("event_timestamp_utc", ZVCore::TimeUtils::GetEpochTimeMills());
    entry.Set("day", GetAdDay());
    entry.Set("minute", GetAdMinute());
    entry.Set("app_ad_location", info.location);
    entry.Set("app_creative_target_game_id", info.creativeTargetGameID);
    entry.Set("app_user_ltv", static_cast<double>(m_xPromoManager ? m_xPromoManager->GetCurrentLtv() : 0.0f));
    entry.Set("clicked", false);
    entry.Set("app_ad_no_fill", info.providerNoFill);
    entry.Set("cost", info.cost);
    entry.Set("model_bid", FormatFloat(info.modelBid));
    entry.Set("applied_bid", info.appliedBid);
    entry.Set("pLTV", FormatFloat(info.pLTV));
    entry.Set("app_ad_impressions_count", info.appAddImpressionCount);
    entry.Set("app_ad_unique_id", info.adUnitId);
    // Replaces the service counts that came with the copy by those of the player record, and fills
    // in the rates, which AddLocal does not keep up to date.
    FillRates(entry, info.appCreativeID);
    m_currentSessionImpressions.push_back(std::move(entry));
}

// Day and session.

void XPromoLowLatencyCountersManager::CheckForNewSessionID(const std::string& sessionID) {
    // Until the flag is set any ID counts as new, even one equal to the initial
    // m_lastUsedSessionID. After that only a changed ID clears the session counts.
    if (m_sessionSeen && sessionID == m_lastUsedSessionID) return;
    m_sessionSeen = true;
    m_lastUsedSessionID = sessionID;
    for (const bool xpromo : {true, false})
        for (const bool rewarded : {false, true})
            for (const bool clicks : {false, true})
                m_local.Set(Keys::Count(xpromo, rewarded, clicks, SCOPE_SESSION), 0);
    SaveLocal();
}

void XPromoLowLatencyCountersManager::CheckForNewDay() {
    Umbrella::CoreAccess* core = Umbrella::Core();
    // The fallback -1 matches no weekday, as those run from 0 to 6, so the day counts are also
    // cleared when no day has been stored or there is no core.
    const std::int32_t last = core ? core->GetInt(XPromoBucketLLE::LAST_STORED_DAY, -1) : -1;
    const std::int32_t today = GetAdDay();
    if (last == today) return;
    for (const bool xpromo : {true, false})
        for (const bool rewarded : {false, true})
            for (const bool clicks : {false, true})
                m_local.Set(Keys::Count(xpromo, rewarded, clicks, SCOPE_DAY), 0);
    // The cleared counts are stored before the day is marked; the other way round, a stop in
    // between would leave the old counts under the new day.
    SaveLocal();
    if (core) core->SetInt(XPromoBucketLLE::LAST_STORED_DAY, today);
}

void XPromoLowLatencyCountersManager::SaveLocal() const {
    Umbrella::CoreAccess* core = Umbrella::Core();
    if (!core) return;
    if (const auto text = JSON::JsonEncode(m_local))
        core->SetString(XPromoBucketLLE::IMPRESSIONS_COUNTER, *text);
}

void XPromoLowLatencyCountersManager::SaveCreatives() const {
    Umbrella::CoreAccess* core = Umbrella::Core();
    if (!core) return;
    // If encoding fails, the text stored earlier stays in place.
    if (const auto text = JSON::JsonEncode(CreativesTable(m_storedCreatives)))
        core->SetString(XPromoBucketLLE::PLAYER_CREATIVES_COUNTER, *text);
}

// Focus, reads and writes.

void XPromoLowLatencyCountersManager::DoOnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        // Has to come before the write, whose body copies the record.
        if (m_player && m_xPromoManager) m_player->ltv = m_xPromoManager->GetCurrentLtv();
        DoServerWriteRequest();
        return;
    }
    const std::string& session = ZVAnalytics::Analytics::AnalyticsSessionIds::gameSessionId;
    // The same session needs no new read. An empty ID is not taken as the same, so the read is
    // repeated, yet CheckForNewSessionID still clears the session counts only when the ID differs
    // from the last one it saw.
    if (!session.empty() && session == m_currentGameSessionID) return;
    DoServerReadRequest();
    CheckForNewSessionID(session);
    m_currentGameSessionID = session;
}

// Gives a table only for text that decodes to one and passes CopyTexts. Numbers thus stay text at
// this point, and the FromTable functions parse them later.
std::optional<Hashtable> XPromoLowLatencyCountersManager::ParseAnswer(const std::string& text) {
    if (text.empty()) return std::nullopt;
    bool decoded = false;
    const Value value = JSON::JsonDecode(text, decoded);
    const Hashtable* table = value.AsHashtable();
    if (!decoded || !table) return std::nullopt;
    // CopyTexts would keep a text in these places, so it has to be ruled out here: an answer with
    // "player": "none" is refused as a whole.
    for (const char* member : {"player", "player_creative"})
        if (const Value* found = table->Find(member); found && found->AsString()) return std::nullopt;
    return CopyTexts(*table, 0);
}

namespace {

Hashtable Identity() {
    Umbrella::ServerAccess* server = Umbrella::Server();
    return Hashtable{{"player_id", server ? server->GetPlayerID() : std::string()},
                     {"player_idfv", ZVCore::VendorID::get()},
                     {"game_id", XPromoLowLatencyCountersManager::GAME_ID}};
}

} // namespace

Hashtable XPromoLowLatencyCountersManager::GetDataForReadRequest() const {
    Hashtable body = Identity();
    body.Set("creative_ids", CreativesTable(m_storedCreatives));
    return body;
}

Hashtable
XPromoLowLatencyCountersManager::GetDataForCreativeReadRequest(const std::string& creativeID) const {
    // The creative goes out with zero counters under its ID, whatever is counted for it here, in
    // the same table layout that the full read uses for its creatives.
    return Hashtable{{"player_idfv", ZVCore::VendorID::get()},
                     {"creative_ids", Hashtable{{creativeID, SourceCounters{}.ToTable()}}}};
}

Hashtable XPromoLowLatencyCountersManager::GetDataForWriteRequest() const {
    Hashtable body = Identity();
    Umbrella::ServerAccess* server = Umbrella::Server();
    Umbrella::CoreAccess* core = Umbrella::Core();
    std::string country = core ? core->DeviceGetRegion().value_or("") : std::string();
    // The parameter is unsigned char because toupper is undefined for most negative values, which
    // a plain char can hold.
    std::transform(country.begin(), country.end(), country.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    body.Set("session_id", ZVAnalytics::Analytics::AnalyticsSessionIds::gameSessionId);
    body.Set("country", country.empty() ? std::string("XX") : country);
    body.Set("platform", server ? server->GetPlatformID() : std::string());
    body.Set("game_device_model", eng::Device::Profile().model);
    body.Set("low_latency_data", Hashtable{{"player", m_player.value_or(PlayerCounters{}).ToTable()},
                                           {"player_creative", CreativesTable(m_serviceCreatives)}});
    // With nothing logged the key is left out instead of being sent with an empty list.
    if (!m_currentSessionImpressions.empty()) {
        ArrayList impressions;
        for (const Hashtable& entry : m_currentSessionImpressions)
            impressions.Add(entry);
        body.Set("impressions", std::move(impressions));
    }
    return body;
}

// A failed request still goes through ServerReadResponse, without a table, so a service that
// cannot be reached does not hold up predictions. An unusable answer does not count as a reply and
// leaves that gate as it was.
void XPromoLowLatencyCountersManager::DoServerReadRequest() {
    XPromoLowLatencyRequests::Send(
        "read", GetDataForReadRequest(),
        [this, alive = std::weak_ptr<bool>(m_alive)](bool ok, const std::string& text) {
            if (!alive.lock()) return;
            if (!ok) {
                ServerReadResponse(std::nullopt);
                return;
            }
            // An unusable answer is dropped as if none had come.
            if (auto table = ParseAnswer(text)) ServerReadResponse(table);
        });
}

void XPromoLowLatencyCountersManager::DoServerCreativeReadRequest(const std::string& creativeID) {
    XPromoLowLatencyRequests::Send(
        "creative-read", GetDataForCreativeReadRequest(creativeID),
        [this, alive = std::weak_ptr<bool>(m_alive)](bool ok, const std::string& text) {
            // Failures end here, unlike in the full read, because no prediction waits for this
            // answer.
            if (!alive.lock() || !ok) return;
            if (auto table = ParseAnswer(text)) GetServerCreativeReadResponseStructure(table);
        });
}

void XPromoLowLatencyCountersManager::DoServerWriteRequest() {
    if (!m_player) return;
    // Noted as the body is built: with 3 entries sent and 2 logged while the write is under way,
    // the answer removes the first 3 of 5. A failed or empty answer removes none, so they go out
    // again. If another write has shortened the list meanwhile, min keeps the erase within it.
    const std::size_t carried = m_currentSessionImpressions.size();
    XPromoLowLatencyRequests::Send(
        "write", GetDataForWriteRequest(),
        [this, alive = std::weak_ptr<bool>(m_alive), carried](bool ok, const std::string& text) {
            if (!alive.lock() || !ok || text.empty()) return;
            // Only the entries this write carried; newer ones wait for the next write.
            const std::size_t drop = std::min(carried, m_currentSessionImpressions.size());
            m_currentSessionImpressions.erase(m_currentSessionImpressions.begin(),
                                              m_currentSessionImpressions.begin() +
                                                  static_cast<std::ptrdiff_t>(drop));
        });
}

// Adds the answer to what is already counted, so views counted while the read was under way
// survive: 1 counted here and 40 read give 41. A creative not known yet is taken over whole, with
// its rate.
void XPromoLowLatencyCountersManager::MergeCreatives(const Hashtable& answer) {
    const Hashtable* creatives = answer.GetHashtable("player_creative");
    if (!creatives) return;
    for (const auto& [id, value] : *creatives) {
        const SourceCounters read = SourceCounters::FromTable(value.AsHashtable());
        auto found = m_serviceCreatives.find(id);
        if (found == m_serviceCreatives.end()) {
            m_serviceCreatives.emplace(id, read);
            continue;
        }
        // The rate is left out of the sum; the next watch or click of the creative works it out
        // from the new totals.
        for (const bool rewarded : {false, true}) {
            found->second.Kind(rewarded).clicks += read.Kind(rewarded).clicks;
            found->second.Kind(rewarded).impressions += read.Kind(rewarded).impressions;
        }
    }
}

void XPromoLowLatencyCountersManager::ServerReadResponse(const std::optional<Hashtable>& dataStructure) {
    // The player record is replaced as a whole, while creatives are merged. Without a table
    // neither changes, but the read counts as answered all the same.
    if (dataStructure) {
        if (const Hashtable* player = dataStructure->GetHashtable("player"))
            m_player = PlayerCounters::FromTable(player);
        MergeCreatives(*dataStructure);
    }
    // Must be set before the call below, which tests it. That call makes up for an ad that loaded
    // while the read was pending and the gate was still closed.
    m_receivedReadRequest = true;
    if (m_firstAdHasBeenLoadedAlready) {
        m_firstAdHasBeenLoadedAlready = false;
        OnLoadAdCallback(REWARDED_AD_TYPE);
    }
}

void XPromoLowLatencyCountersManager::GetServerCreativeReadResponseStructure(
    const std::optional<Hashtable>& dataStructure) {
    if (!dataStructure || dataStructure->Empty()) return;
    // An answer about one creative is enough to create the player record, without which later
    // writes and predictions would be skipped.
    EnsurePlayer();
    MergeCreatives(*dataStructure);
}

// Predictions.

void XPromoLowLatencyCountersManager::SetHasReceivedXPromoCampaings() {
    // Opens the other gate and tries at once, since the read may have been answered before the
    // campaigns came.
    m_receivedXPromoCampaings = true;
    OnLoadAdCallback(INTERSTITIAL_AD_TYPE);
}

std::optional<Hashtable>
XPromoLowLatencyCountersManager::ReturnXPromoPredictStructure(const std::string& adUnit) const {
    if (!m_player) return std::nullopt;
    Hashtable body{
        {"player_idfv", ZVCore::VendorID::get()},
        {"game_device_model", eng::Device::Profile().model},
        {"day", GetAdDay()},
        {"minute", GetAdMinute()},
        {"app_user_ltv", static_cast<double>(m_xPromoManager ? m_xPromoManager->GetCurrentLtv() : 0.0f)},
        {"ad_unit", adUnit},
        {"app_ad_location", ""},
        {"app_ad_no_fill", 1},
        {"cost", 0.0}};
    Hashtable rates;
    // A scratch table: FillRates also puts the service counts into it, which the loop below picks
    // out, and the "_ctr" filter then takes over just the rates.
    FillRates(rates, {});
    for (const bool clicks : {false, true}) {
        for (const std::string_view scope : {SCOPE_SERVICE, SCOPE_GAME, SCOPE_DAY, SCOPE_SESSION})
            for (const bool xpromo : {true, false})
                for (const bool rewarded : {false, true}) {
                    const std::string key = Keys::Count(xpromo, rewarded, clicks, scope);
                    // Service counts come from the player record by way of rates, not from the
                    // local count of the same name; the other scopes are kept in m_local alone.
                    body.Set(key, scope == SCOPE_SERVICE ? rates.GetInt(key) : m_local.GetInt(key));
                }
        for (const bool rewarded : {false, true}) {
            const std::string key = Keys::Count(true, rewarded, clicks, SCOPE_CREATIVE);
            body.Set(key, m_local.GetInt(key));
        }
    }
    for (const auto& [key, value] : rates)
        if (key.find("_ctr") != std::string::npos) body.Set(key, value);
    // Session impressions divided by 1000: 25 views give 0.025. The value for both kinds together
    // is the sum of the two.
    const float interstitialIpm =
        static_cast<float>(m_local.GetInt(Keys::Count(true, false, false, SCOPE_SESSION))) /
        NUMBER_TO_DIVIDE_TO_GET_IPM;
    const float rewardIpm =
        static_cast<float>(m_local.GetInt(Keys::Count(true, true, false, SCOPE_SESSION))) /
        NUMBER_TO_DIVIDE_TO_GET_IPM;
    body.Set("previous_mirevon_interstitial_ipm_session", interstitialIpm);
    body.Set("previous_mirevon_reward_ipm_session", rewardIpm);
    body.Set("previous_mirevon_ipm_session", interstitialIpm + rewardIpm);
    body.Set("zorvel_sdk_version", XPromoManager::ZORVEL_SDK_VERSION);
    return body;
}

void XPromoLowLatencyCountersManager::OnLoadAdCallback(const std::string& adType) {
    // A call that finds one of these closed sends nothing and is not queued; a later load, watched
    // ad or answer has to try again.
    if (m_receivedReadRequest && m_receivedXPromoCampaings && !m_predictRequestInProgress) {
        // Set before the body is built, because without a body the response handler runs right
        // here and clears it again.
        m_predictRequestInProgress = true;
        const auto body = ReturnXPromoPredictStructure(adType);
        if (!body) {
            ServerXPromoPredictResponse({});
        } else {
            using ZVServer::Requests::XPromoPredictRequest;
            const std::weak_ptr<bool> alive = m_alive;
            // Both callbacks end in ServerXPromoPredictResponse, which clears the in-progress
            // flag; a path that skipped it would block all later predictions.
            XPromoPredictRequest::RequestXPromoPredict(
                XPromoPredictRequest::XPromoOptions(*body),
                [this, alive](const Hashtable&) {
                    if (alive.lock()) ServerXPromoPredictResponse({});
                },
                [this, alive](const ZVServer::Requests::ResponseHandlerPtr& handler) {
                    if (!alive.lock()) return;
                    // Keeps the order given by the handler; an ID without a matching hit is left
                    // out rather than passed on as null.
                    std::vector<std::shared_ptr<ZVServer::Requests::XPromoPredict>> predictions;
                    if (handler)
                        for (const std::string& id : handler->GetOrder())
                            if (auto hit = handler->GetHit<ZVServer::Requests::XPromoPredict>(id))
                                predictions.push_back(std::move(hit));
                    ServerXPromoPredictResponse(predictions);
                },
                nullptr);
        }
    }
    // Set even when nothing was sent: ServerReadResponse looks at it to try again once the read is
    // answered.
    m_firstAdHasBeenLoadedAlready = true;
}

void XPromoLowLatencyCountersManager::ServerXPromoPredictResponse(
    const std::vector<std::shared_ptr<ZVServer::Requests::XPromoPredict>>& predictions) {
    // Cleared for an empty list as well, which stands for a failure or a missing body; in that
    // case the promo manager is not called.
    m_predictRequestInProgress = false;
    if (!predictions.empty() && m_xPromoManager) m_xPromoManager->SetXPromoPredictResponse(predictions);
}

} // namespace ZVXPromo::LowLatencyCounters
