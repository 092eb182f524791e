/*
 * Chooses, caches and shows cross-promotion ads, with one selected ad per ad type. A server answer
 * fills the testing and ML lists; a random draw picks the testing candidate, bid predictions pick
 * the ML one, and SelectNextAd settles between them. A candidate is ready only once its stage
 * files are cached and its lane holds a display driver. Showing records the impression, raises the
 * events and gives the driver callbacks to the outcome methods, of which finishing and failing
 * clear the selection. The maps keyed by ad type hold this state and have to change together.
 */
#include "kit/ZVXPromo/XPromoManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/Random.hpp"
#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVAds/AdsProviderBase.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/XPromoSchemas.hpp"
#include "kit/ZVAttribution/CrossPromoAttributionInfo.hpp"
#include "kit/ZVCore/Input/AdEvents.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/AttributionAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Utils/ListExtensions.hpp"
#include "kit/ZVGameSettings/GameSettings/CrossPromotionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "kit/ZVServer/Server/Server.hpp"
#include "kit/ZVXPromo/LowLatencyCounters/XPromoLowLatencyCountersManager.hpp"
#include "kit/ZVXPromo/XPromoEvents.hpp"

#include <limits>
#include <random>
#include <utility>

namespace ZVXPromo {

using ZVCore::Umbrella;
using ZVServer::Requests::XPromoCreativeExtensions;
using ZVServer::Requests::XPromoPredict;
using ZVServer::Requests::XPromoPredictExtensions;
using ZVServer::Requests::XPromoStruct;

namespace {

constexpr XPromoLaneType BOTH_LANES[] = {XPromoLaneType::TESTING, XPromoLaneType::ML};

const char* Name(XPromoAdType type) {
    return XPromoCreativeExtensions::AdTypeName(type);
}

} // namespace

XPromoManager::XPromoManager(ZVServer::Server::Server* server) : m_server(server) {
    ZVAds::AdEvents::OnMediatorRevenuePaidEvent.Subscribe(this, &XPromoManager::OnAdImpressionPaidEvent);
    ZVCore::AdEvents::OnFullscreenAdFinishedEvent.Subscribe(
        this, &XPromoManager::PreselectTestingAdForAllTypesOnlyIfThereIsNoAdSelected);
    ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(this, &XPromoManager::UpdateAdSettings);
    // The counters hear the started events first, so an impression is counted before anyone reacts.
    m_xPromoCountersManager = std::make_unique<LowLatencyCounters::XPromoLowLatencyCountersManager>(this);
    // Gives each ad type and lane an empty list, so lookups in m_allAds find one before the first
    // server answer.
    InitializeXPromoAds(nullptr, {});
}

// Undoes the constructor's subscriptions, which hold this object as receiver; NewPlayer is undone
// only if TryToRequestAds added it.
XPromoManager::~XPromoManager() {
    ZVAds::AdEvents::OnMediatorRevenuePaidEvent.Unsubscribe(this, &XPromoManager::OnAdImpressionPaidEvent);
    ZVCore::AdEvents::OnFullscreenAdFinishedEvent.Unsubscribe(
        this, &XPromoManager::PreselectTestingAdForAllTypesOnlyIfThereIsNoAdSelected);
    ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(this,
                                                                        &XPromoManager::UpdateAdSettings);
    if (m_newPlayerSubscribed)
        ZVServer::Events::ServerEvents::NewPlayer.Unsubscribe(this, &XPromoManager::HandleNewPlayer);
}

// Null when the settings access, the settings or their cross-promotion part is missing. Callers
// pick their own fallback, such as disabled in IsXPromoEnabled and supported in
// CheckDeviceRequirements.
std::shared_ptr<ZVGameSettings::GameSettings::XPromoSettings> XPromoManager::Settings() const {
    Umbrella::GameSettingsAccess* access = Umbrella::GameSettings();
    if (!access) return nullptr;
    const auto settings = access->GetGameSettings();
    return settings ? settings->xPromoSettings : nullptr;
}

bool XPromoManager::IsXPromoEnabled() const {
    const auto settings = Settings();
    return settings && settings->enableXPromo;
}

bool XPromoManager::SimulationMode() const {
    const auto settings = Settings();
    return settings && settings->simulationMode;
}

// Banner types and missing settings give false, so a no-fill show needs an explicit setting.
bool XPromoManager::IsNoFillAllowed(XPromoAdType adType) const {
    const auto settings = Settings();
    if (!settings) return false;
    if (adType == XPromoAdType::INTERSTITIAL) return settings->interstitialNoFillAllowed;
    if (adType == XPromoAdType::REWARD) return settings->rewardNoFillAllowed;
    return false;
}

bool XPromoManager::IsInterstitialNoFillAllowed() const {
    return IsNoFillAllowed(XPromoAdType::INTERSTITIAL);
}
bool XPromoManager::IsRewardNoFillAllowed() const {
    return IsNoFillAllowed(XPromoAdType::REWARD);
}

int XPromoManager::GetImpressionsCount() const {
    Umbrella::CoreAccess* core = Umbrella::Core();
    return core ? core->GetInt(ZVCore::BucketXPromo::IMPRESSIONS_COUNT, 0) : 0;
}

void XPromoManager::IncreaseImpressionsCount() {
    if (Umbrella::CoreAccess* core = Umbrella::Core())
        core->SetInt(ZVCore::BucketXPromo::IMPRESSIONS_COUNT, GetImpressionsCount() + 1);
}

// The record exists from ShowFullScreenAd until ClearPreviousAd; outside that span the id is
// empty.
std::string XPromoManager::GetDisplayingInterstitialAdId() const {
    const auto found = m_displayingAdInfo.find(XPromoAdType::INTERSTITIAL);
    return found == m_displayingAdInfo.end() ? std::string() : found->second.adUnitId;
}

std::string XPromoManager::GetDisplayingRewardAdId() const {
    const auto found = m_displayingAdInfo.find(XPromoAdType::REWARD);
    return found == m_displayingAdInfo.end() ? std::string() : found->second.adUnitId;
}

// Both banner sizes map to the single banner type of the ads area.
ZVAds::AdType XPromoManager::ToAdsAdType(XPromoAdType type) noexcept {
    switch (type) {
    case XPromoAdType::INTERSTITIAL:
        return ZVAds::AdType::INTERSTITIAL;
    case XPromoAdType::REWARD:
        return ZVAds::AdType::REWARD;
    case XPromoAdType::BANNER:
    case XPromoAdType::BIG_BANNER:
        return ZVAds::AdType::BANNER;
    }
    return ZVAds::AdType::UNKNOWN;
}

// Settings and the campaign answer.

void XPromoManager::UpdateAdSettings() {
    // The preselection below works on the ads already held; GetXPromoFromServerSuccess repeats it
    // with the new ones when the answer arrives.
    TryToRequestAds();
    const auto settings = Settings();
    // Has to precede the preselection, which reads the rest time through GetProbability.
    if (settings) XPromoAd::s_campaignIndexResetTime = settings->testingAdsResetTime;
    CheckDeviceRequirements();
    PreselectTestingAdForAllTypes();
}

void XPromoManager::TryToRequestAds() {
    if (!IsXPromoEnabled()) return;
    m_xpromoServer = std::make_unique<ZVServer::Requests::XPromoServer>(this);
    // The request waits for a player id; until there is one, HandleNewPlayer is left to send it.
    if (m_server && !m_server->GetPlayerID().empty()) {
        RequestXPromoFromServer();
        return;
    }
    // One subscription is enough: each new player sends the request once.
    if (m_newPlayerSubscribed) return;
    m_newPlayerSubscribed = true;
    ZVServer::Events::ServerEvents::NewPlayer.Subscribe(this, &XPromoManager::HandleNewPlayer);
}

void XPromoManager::HandleNewPlayer(const std::shared_ptr<ZVServer::Requests::Player>& /*player*/) {
    RequestXPromoFromServer();
}

void XPromoManager::RequestXPromoFromServer() {
    if (!m_xpromoServer) m_xpromoServer = std::make_unique<ZVServer::Requests::XPromoServer>(this);
    m_xpromoServer->GetXPromo(ZORVEL_SDK_VERSION);
}

void XPromoManager::CheckDeviceRequirements() {
    const auto settings = Settings();
    // Exactly the required memory is enough: with 2048 set, 2048 passes and 2047 does not. Without
    // settings any device passes.
    m_isDeviceSupported = !settings || eng::Device::Profile().systemMemoryMB >= settings->systemMemorySize;
}

void XPromoManager::GetXPromoFromServerSuccess(const ZVServer::Requests::ResponseHandlerPtr& handler) {
    if (!handler) return;
    std::vector<std::shared_ptr<XPromoCreative>> creatives;
    // Null hits are skipped here, because InitializeXPromoAds dereferences each creative.
    for (int i = 0; i < handler->GetNumHits(); ++i)
        if (auto creative = handler->GetHitFromIndex<XPromoCreative>(i))
            creatives.push_back(std::move(creative));
    const auto xPromoStruct = handler->GetHelperObject<XPromoStruct>();
    // Order matters: the preselection at the end needs both the device flag and the rebuilt lists.
    CheckDeviceRequirements();
    InitializeXPromoAds(xPromoStruct, creatives);
    if (m_xPromoCountersManager) m_xPromoCountersManager->SetHasReceivedXPromoCampaings();
    PreselectTestingAdForAllTypes();
}

// Rebuilds m_allAds from scratch. Entries with the same campaign id, from the ordered and weighted
// lists together, become one ad; a null answer leaves the lists empty. For example, ordered
// entries A and B with a weighted A give two ads, A with two entries and B with one, provided
// their creatives came along.
void XPromoManager::InitializeXPromoAds(const std::shared_ptr<XPromoStruct>& xPromoStruct,
                                        const std::vector<std::shared_ptr<XPromoCreative>>& creatives) {
    for (const XPromoAdType adType : ALL_AD_TYPES)
        for (const XPromoLaneType lane : BOTH_LANES)
            m_allAds.Add(adType, lane, {});
    if (!xPromoStruct) return;
    m_lifetimeLtv = xPromoStruct->currentLtv;

    // A repeated creative id keeps its first record.
    std::map<std::string, std::shared_ptr<XPromoCreative>> creativesById;
    for (const auto& creative : creatives)
        creativesById.emplace(creative->objectID, creative);

    // The groups map sorts by id, so this list keeps the sequence in which ids were first met.
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::shared_ptr<XPromoCampaign>>> groups;
    for (const auto* list : {&xPromoStruct->orderedCampaigns, &xPromoStruct->weightedCampaigns}) {
        if (!*list) continue;
        for (const auto& campaign : **list) {
            if (!campaign) continue;
            auto& group = groups[campaign->campaignID];
            if (group.empty()) order.push_back(campaign->campaignID);
            group.push_back(campaign);
        }
    }
    for (const std::string& id : order) {
        auto& group = groups[id];
        // The first entry decides the creative for the whole group, and has to be read before the
        // group is moved into the ad.
        const auto creative = creativesById.find(group.front()->creativeID);
        if (creative == creativesById.end()) continue;
        auto ad = std::make_shared<XPromoAd>(creative->second, std::move(group));
        const XPromoLaneType lane = ad->Lane();
        if (lane == XPromoLaneType::UNKNOWN) continue;
        m_allAds.Get(ad->AdType(), lane)->push_back(std::move(ad));
    }
}

// Lanes.

void XPromoManager::PreselectTestingAdForAllTypes() {
    for (const XPromoAdType adType : ALL_AD_TYPES) {
        PreselectTestingAd(adType);
        // Runs even when no testing ad was drawn, so an ML candidate can still be selected.
        SelectNextAd(adType);
    }
}

// A lane's candidate and its driver go together; a driver left behind would make IsAdReady true
// for an ad it was not built for.
void XPromoManager::DropCandidate(XPromoAdType adType, XPromoLaneType lane) {
    m_preselectedAds.Remove(adType, lane);
    m_adDisplayers.Remove(adType, lane);
}

// Draws the testing candidate for one ad type. The old candidate and driver are dropped first,
// then the shuffled ads are tried in turn and the first to pass its draw wins. If none passes, the
// lane is left without a candidate.
void XPromoManager::PreselectTestingAd(XPromoAdType adType) {
    if (!m_isDeviceSupported) return;
    std::vector<XPromoAdPtr>* testing = m_allAds.Get(adType, XPromoLaneType::TESTING);
    if (!testing) return;
    DropCandidate(adType, XPromoLaneType::TESTING);
    // Without the shuffle, ads early in the list would get the first draw each time.
    ZVCore::ListExtensions::Shuffle(*testing);
    const auto settings = Settings();
    float margin = settings ? settings->testingAdProbabilityMargin : 1.0f;
    // A zero margin counts as 1, leaving the probabilities as they are.
    if (margin == 0) margin = 1.0f;
    std::random_device seed;
    for (const XPromoAdPtr& ad : *testing) {
        if (!ad->Campaign()) continue;
        std::mt19937 fresh(seed());
        const float r = std::uniform_real_distribution<float>(0.0f, 1.0f)(fresh);
        // With margin 0.5 and probability 0.4 the limit is 0.2, so about one draw in five passes;
        // a product of 1 or more always passes.
        if (r <= static_cast<float>(margin * ad->GetProbability())) {
            m_preselectedAds.Add(adType, XPromoLaneType::TESTING, ad);
            CacheAd(ad);
            return;
        }
    }
}

// Applies bid predictions to the ML ads and preselects the highest bidder of each type. Types
// without a matching prediction keep their present candidate.
void XPromoManager::SetXPromoPredictResponse(const std::vector<std::shared_ptr<XPromoPredict>>& predictions) {
    std::map<XPromoAdType, XPromoAdPtr> best;
    for (const auto& prediction : predictions) {
        if (!prediction) continue;
        const XPromoAdType adType = XPromoPredictExtensions::GetAdType(*prediction);
        std::vector<XPromoAdPtr>* ml = m_allAds.Get(adType, XPromoLaneType::ML);
        if (!ml) continue;
        XPromoAdPtr found;
        for (const XPromoAdPtr& ad : *ml)
            if (ad->Campaign() && ad->Campaign()->campaignID == prediction->campaignId) {
                found = ad;
                break;
            }
        if (!found) continue;
        // The bid lands in the shared campaign entry, where SelectNextAd and CanDisplayAd read it,
        // and lasts until the next prediction or display replaces it.
        found->Campaign()->maxBid = prediction->bid;
        found->SetMlPredictValues(prediction->model_bid, prediction->ltv);
        auto& slot = best[adType];
        // Bids of 0.2, 0.5 and 0.5 leave the second ad chosen, as a tie does not replace the
        // earlier one.
        if (!slot || found->Campaign()->maxBid > slot->Campaign()->maxBid) slot = found;
    }
    for (const auto& [adType, ad] : best)
        PreselectMLAd(adType, ad);
}

void XPromoManager::PreselectMLAd(XPromoAdType adType, const XPromoAdPtr& ad) {
    DropCandidate(adType, XPromoLaneType::ML);
    m_preselectedAds.Add(adType, XPromoLaneType::ML, ad);
    // Has to come after Add, since GetWebResourceCacheFinished searches the preselected ads.
    CacheAd(ad);
    SelectNextAd(adType);
}

// Replaces the selection for one ad type: a lone candidate wins outright, two compete by random
// draw or by bid, and with none the type has no selection.
void XPromoManager::SelectNextAd(XPromoAdType adType) {
    m_selectedAds.erase(adType);
    if (!m_preselectedAds.ContainsAdType(adType)) return;
    XPromoAdPtr* testing = m_preselectedAds.Get(adType, XPromoLaneType::TESTING);
    XPromoAdPtr* ml = m_preselectedAds.Get(adType, XPromoLaneType::ML);
    XPromoAdPtr chosen;
    if (testing && ml) {
        const auto settings = Settings();
        if (settings && settings->useAdExclusiveFlag) {
            // The lower bound is the smallest positive normal float, so a probability of 0 never
            // picks testing. With 0.3, testing wins about three draws in ten.
            const float r = eng::Random::Range(std::numeric_limits<float>::min(), 1.0f);
            chosen = r <= settings->testingAdExclusiveProbability ? *testing : *ml;
        } else {
            const float mlBid = (*ml)->Campaign() ? (*ml)->Campaign()->maxBid : 0;
            const float testingBid = (*testing)->Campaign() ? (*testing)->Campaign()->maxBid : 0;
            // A tie goes to ML: 0.4 against 0.4 selects the ML ad, and so does 0 against 0.
            chosen = mlBid >= testingBid ? *ml : *testing;
        }
    } else {
        chosen = testing ? *testing : ml ? *ml : nullptr;
    }
    if (chosen) m_selectedAds[adType] = chosen;
}

// Creative files and drivers.

void XPromoManager::CacheAd(const XPromoAdPtr& ad) {
    const auto& stages = ad->Creative().stages;
    if (!stages || stages->empty()) return;
    Umbrella::CoreAccess* core = Umbrella::Core();
    if (!core) return;
    // The creative name goes along as the id by which GetWebResourceCacheFinished finds the ad
    // again.
    for (const auto& stage : *stages)
        if (stage) core->CacheResource(stage->url, ad->Creative().name, this);
}

// Builds the driver for a preselected ad once all its stages are cached. With three stages, calls
// that find only one or two cached return early and the one that finds all three goes on. One
// failed file rejects the whole ad.
void XPromoManager::GetWebResourceCacheFinished(const std::string& resourceId, bool succeeded) {
    XPromoAdPtr ad;
    for (XPromoAdPtr* candidate : m_preselectedAds.GetAllLanes())
        if (*candidate && (*candidate)->Creative().name == resourceId) {
            ad = *candidate;
            break;
        }
    // The candidate may have been replaced while its files were loading.
    if (!ad) return;
    if (!succeeded) {
        AdLoadFailed(ad);
        return;
    }
    Umbrella::CoreAccess* core = Umbrella::Core();
    const auto& stages = ad->Creative().stages;
    if (!core || !stages || stages->empty()) return;
    for (const auto& stage : *stages)
        if (!stage || !core->IsResourceCached(stage->url)) return;
    // A lane that already has a driver keeps it, so a repeated callback builds no second one.
    if (m_adDisplayers.ContainsLaneType(ad->AdType(), ad->Lane())) return;
    auto driver = std::make_shared<UI::DisplayDriverManager>();
    // Added before initializing, so a failure reported during that call finds the driver to drop.
    // The weak pointer keeps a late report from reaching a destroyed manager.
    m_adDisplayers.Add(ad->AdType(), ad->Lane(), driver);
    driver->InitializeCrossPromo(ad, [alive = std::weak_ptr<bool>(m_alive), this](const XPromoAdPtr& failed) {
        if (alive.lock()) AdLoadFailed(failed);
    });
}

void XPromoManager::AdLoadFailed(const XPromoAdPtr& ad) {
    if (!ad) return;
    const XPromoAdType adType = ad->AdType();
    const XPromoLaneType lane = ad->Lane();
    m_allAds.Remove(adType, lane);
    // Only this ad's own lane loses its candidate; the other lane keeps its own.
    DropCandidate(adType, lane);
    const auto selected = m_selectedAds.find(adType);
    // The ad counts as displayed here, so a testing ad moves to its next entry and an ML ad loses
    // its bid.
    if (selected != m_selectedAds.end() && selected->second == ad) ClearPreviousAd(adType, true);
    SelectNextAd(adType);
}

// Readiness.

bool XPromoManager::IsAdReady(XPromoAdType adType) const {
    // Ready means selected, on a supported device, and with a driver in the ad's lane.
    const auto selected = m_selectedAds.find(adType);
    if (selected == m_selectedAds.end() || !m_isDeviceSupported) return false;
    // The cast is needed because the group's lookup methods are not const; the lookup inserts
    // nothing, so the object stays unchanged.
    return const_cast<XPromoLanesGroup<DriverPtr>&>(m_adDisplayers)
        .ContainsLaneType(adType, selected->second->Lane());
}

// Banner types, a null provider and missing revenue all give no bid. The CanDisplay methods then
// answer false, while ShowFullScreenAd goes on and records a cost of 0.
std::optional<float> XPromoManager::GetProviderBid(XPromoAdType adType,
                                                   const ZVAds::AdsProviderBase* provider) {
    if (!provider) return std::nullopt;
    std::optional<ZVAds::CoreMediatorImpressionData> data;
    if (adType == XPromoAdType::INTERSTITIAL)
        data = provider->GetCoreInterstitialImpressionData();
    else if (adType == XPromoAdType::REWARD)
        data = provider->GetCoreRewardImpressionData();
    if (!data || !data->Revenue) return std::nullopt;
    return static_cast<float>(*data->Revenue);
}

bool XPromoManager::CanDisplayAd(XPromoAdType adType, float bid) const {
    const auto selected = m_selectedAds.find(adType);
    if (selected == m_selectedAds.end()) return false;
    const auto settings = Settings();
    if (settings && settings->onlyNoFillMode) return false;
    const XPromoCampaign* campaign = selected->second->Campaign();
    if (!campaign) return false;
    // The provider's bid has to lie within the campaign's range, ends included: with 0.1 to 0.5, a
    // bid of 0.5 passes and 0.6 does not. A shown ML ad has maxBid 0 until it is predicted again,
    // so no positive bid passes.
    return bid >= 0 && campaign->minBid <= bid && bid <= campaign->maxBid &&
           GetCurrentLtv() >= campaign->minLtv;
}

bool XPromoManager::CanDisplayInterstitialAd(const ZVAds::AdsProviderBase* provider) const {
    const auto bid = GetProviderBid(XPromoAdType::INTERSTITIAL, provider);
    return bid && CanDisplayAd(XPromoAdType::INTERSTITIAL, *bid);
}

bool XPromoManager::CanDisplayRewardAd(const ZVAds::AdsProviderBase* provider) const {
    const auto bid = GetProviderBid(XPromoAdType::REWARD, provider);
    return bid && CanDisplayAd(XPromoAdType::REWARD, *bid);
}

// Showing.

void XPromoManager::ShowInterstitialAd(const std::string& adUniqueId, const std::string& adLocation,
                                       const ZVAds::AdsProviderBase* provider, bool providerNoFill,
                                       ShownCallback shown) {
    ShowFullScreenAd(XPromoAdType::INTERSTITIAL, adUniqueId, adLocation, provider, providerNoFill, shown);
}

void XPromoManager::ShowRewardAd(const std::string& adUniqueId, const std::string& adLocation,
                                 const ZVAds::AdsProviderBase* provider, bool providerNoFill,
                                 ShownCallback shown) {
    ShowFullScreenAd(XPromoAdType::REWARD, adUniqueId, adLocation, provider, providerNoFill, shown);
}

// Plays the selected ad as one impression. Refusals come first and leave the stored state
// untouched; after them the impression is recorded, the driver taken from its lane, the started
// events raised, and the display begun with a callback for each outcome.
void XPromoManager::ShowFullScreenAd(XPromoAdType adType, const std::string& adUniqueId,
                                     const std::string& location, const ZVAds::AdsProviderBase* provider,
                                     bool providerNoFill, const ShownCallback& shown) {
    if (providerNoFill && !IsNoFillAllowed(adType)) {
        SendAdShowFailedEvent(adType, std::string(Name(adType)) + " no fill ads are not allowed.", 2);
        return;
    }
    if (!IsAdReady(adType)) {
        SendAdShowFailedEvent(adType,
                              std::string("No ") + Name(adType) + " ad is loaded. This shouldn't happen.", 1);
        return;
    }
    // A copy, so the ad and its campaign pointer outlive a change of selection made by a listener.
    const XPromoAdPtr ad = m_selectedAds[adType];
    const std::optional<float> bid = GetProviderBid(adType, provider);
    const XPromoCampaign* campaign = ad->Campaign();
    // The count is read before IncreaseImpressionsCount runs: with 4 saved, this impression
    // carries 4 and 5 is saved.
    XPromoAdInfo info(ad, location, adUniqueId, providerNoFill, bid.value_or(0.0f),
                      campaign ? campaign->maxBid : 0, ad->MlPredictValues().modelBid,
                      ad->MlPredictValues().pLTV, GetImpressionsCount(), std::nullopt);
    m_displayingAdInfo[adType] = info;

    // Each driver plays one impression.
    DriverPtr driver;
    // Taken out of the lane so IsAdReady no longer finds it, and held in m_playingDrivers so it
    // stays alive while it plays.
    if (DriverPtr* held = m_adDisplayers.Get(adType, ad->Lane())) driver = *held;
    m_adDisplayers.Remove(adType, ad->Lane());
    m_playingDrivers[adType] = driver;

    // The kind the counters log this impression under.
    info.adUnitType = adType == XPromoAdType::REWARD ? "reward" : "interstitial";
    // Stored again because the first copy lacked the ad unit type; the outcome methods read this
    // record.
    m_displayingAdInfo[adType] = info;
    if (adType == XPromoAdType::INTERSTITIAL)
        XPromoEvents::SendOnInterstitialAdStartedEvent(info);
    else if (adType == XPromoAdType::REWARD)
        XPromoEvents::SendOnRewardAdStartedEvent(info);
    ZVAds::AdEvents::SendFullscreenAdStartedEvent({});
    SendXPromoEvent(info);

    const bool simulation = SimulationMode();
    IncreaseImpressionsCount();
    // Simulation ends the impression at once as finished: the events and the count go out, but no
    // driver plays, no attribution is made and the shown callback is not called.
    if (simulation) {
        AdDisplayFinished(adType);
        return;
    }
    if (shown) shown();
    std::shared_ptr<ZVAttribution::CrossPromoAttributionInfo> attribution;
    if (campaign)
        attribution = ZVAttribution::CrossPromoAttributionInfo::GetInfoFromCampaignUrl(campaign->clickUrl,
                                                                                       campaign->campaignID);
    if (attribution) {
        attribution->SetHasProviderFill(!providerNoFill);
        attribution->SetAdUniqueId(adUniqueId);
        attribution->SetAdImpressionCount(info.appAddImpressionCount);
        attribution->SetCampaignCost(bid);
        if (Umbrella::AttributionAccess* access = Umbrella::Attribution())
            access->AttributeCrossPromoImpression(*attribution);
    }
    const std::weak_ptr<bool> alive = m_alive;
    // Wraps an outcome method so that it runs only while the manager exists; a late driver
    // callback finds the weak pointer expired.
    const auto guard = [alive, this, adType](void (XPromoManager::*outcome)(XPromoAdType)) {
        return [alive, this, adType, outcome] {
            if (alive.lock()) (this->*outcome)(adType);
        };
    };
    driver->DisplayCrossPromo(
        info, attribution, guard(&XPromoManager::AdDisplayFailed), guard(&XPromoManager::AdDisplaySkipped),
        guard(&XPromoManager::AdDisplayFinished), guard(&XPromoManager::AdDisplayClicked));
}

void XPromoManager::SendXPromoEvent(const XPromoAdInfo& info) const {
    Umbrella::AnalyticsAccess* analytics = Umbrella::Analytics();
    if (!analytics || !info.ad) return;
    const XPromoCampaign* campaign = info.ad->Campaign();
    ZVAnalytics::Analytics::XPromoAdSchema::Values values;
    values.adType = XPromoCreativeExtensions::GetAnalyticsAdType(info.ad->Creative());
    values.adUniqueId = info.adUnitId;
    values.targetGameId = info.ad->Creative().targetGameID;
    if (campaign) {
        values.creativeId = campaign->creativeID;
        values.campaignId = campaign->campaignID;
        values.campaignType = campaign->type;
        values.campaignName = campaign->baltorCampaignName;
        values.impressionIndex = campaign->impressionIndex;
        values.campaignValue = campaign->minLtv;
        values.bid = campaign->maxBid;
        values.minBid = campaign->minBid;
    }
    values.impressionsCount = info.appAddImpressionCount;
    // Read before CampaignDisplayed runs, which would move a testing ad on to its next entry.
    values.probability = info.ad->GetProbability();
    values.userValue = GetCurrentLtv();
    values.noFill = info.providerNoFill;
    values.simulated = SimulationMode();
    analytics->AddEvent(std::make_shared<ZVAnalytics::Analytics::XPromoAdSchema>(values));
}

void XPromoManager::SendAdShowFailedEvent(XPromoAdType adType, const std::string& message,
                                          std::int32_t errorCode) {
    if (adType == XPromoAdType::INTERSTITIAL)
        XPromoEvents::SendOnInterstitialAdShowFailedEvent(message);
    else if (adType == XPromoAdType::REWARD)
        XPromoEvents::SendOnRewardAdShowFailedEvent(errorCode, message);
    // Sent although nothing was shown, so listeners waiting for the end of the show are told of a
    // refusal too.
    ZVAds::AdEvents::SendFullscreenAdFinishedEvent(ToAdsAdType(adType));
}

// Outcomes.

void XPromoManager::AdDisplayFinished(XPromoAdType adType) {
    // ClearPreviousAd removes the record, so a second call for the same impression stops here and
    // raises no second reward.
    const auto found = m_displayingAdInfo.find(adType);
    if (found == m_displayingAdInfo.end()) {
        eng::Log(
            eng::LogLevel::Error, "xpromo",
            "XPROMO :: AdDisplayFinished() called multiple times or there is no ad currently displaying.");
        return;
    }
    const XPromoAdInfo info = found->second;
    if (adType == XPromoAdType::INTERSTITIAL)
        XPromoEvents::SendOnInterstitialAdFinishedEvent(info);
    else if (adType == XPromoAdType::REWARD)
        XPromoEvents::SendOnRewardAdRewardedEvent(info);
    // Cleared before the finished event goes out, so its listeners find the ad already counted as
    // displayed.
    ClearPreviousAd(adType, true);
    ZVAds::AdEvents::SendFullscreenAdFinishedEvent(ToAdsAdType(adType));
}

void XPromoManager::AdDisplayFailed(XPromoAdType adType) {
    if (adType == XPromoAdType::INTERSTITIAL)
        XPromoEvents::SendOnInterstitialAdShowFailedEvent("No message");
    else if (adType == XPromoAdType::REWARD)
        XPromoEvents::SendOnRewardAdShowFailedEvent(0, "No message");
    // Has to be looked up before ClearPreviousAd, which erases the selection.
    const auto selected = m_selectedAds.find(adType);
    const bool testing = selected != m_selectedAds.end() && selected->second->IsTestingAd();
    ClearPreviousAd(adType, true);
    if (testing) PreselectTestingAd(adType);
    SelectNextAd(adType);
}

void XPromoManager::AdDisplaySkipped(XPromoAdType adType) {
    if (adType != XPromoAdType::REWARD) return;
    const auto found = m_displayingAdInfo.find(adType);
    if (found == m_displayingAdInfo.end()) return;
    XPromoEvents::SendOnRewardAdSkippedEvent(found->second);
    ZVAds::AdEvents::SendFullscreenAdFinishedEvent(ZVAds::AdType::REWARD);
}

void XPromoManager::AdDisplayClicked(XPromoAdType adType) {
    // A click does not end the impression: the record stays, so further clicks are reported too.
    const auto found = m_displayingAdInfo.find(adType);
    if (found == m_displayingAdInfo.end()) return;
    if (adType == XPromoAdType::INTERSTITIAL)
        XPromoEvents::SendOnInterstitialAdClickedEvent(found->second);
    else if (adType == XPromoAdType::REWARD)
        XPromoEvents::SendOnRewardAdClickedEvent(found->second);
}

// Ends the selection for one ad type. With wasAdDisplayed true the ad is also charged with a
// display: a testing ad is stamped and moves on, an ML ad loses its bid. False suits an ad that is
// merely being replaced.
void XPromoManager::ClearPreviousAd(XPromoAdType adType, bool wasAdDisplayed) {
    m_displayingAdInfo.erase(adType);
    const auto selected = m_selectedAds.find(adType);
    if (selected == m_selectedAds.end()) return;
    if (wasAdDisplayed) selected->second->CampaignDisplayed();
    m_selectedAds.erase(selected);
}

// Redraws each type, whether or not it has a selection. The old ads are cleared as not displayed,
// so they keep their entry and bid.
void XPromoManager::PreselectTestingAdForAllTypesOnlyIfThereIsNoAdSelected(int /*typeOfAd*/) {
    for (const XPromoAdType adType : ALL_AD_TYPES) {
        ClearPreviousAd(adType, false);
        PreselectTestingAd(adType);
        SelectNextAd(adType);
    }
}

void XPromoManager::OnAdImpressionPaidEvent(const ZVAds::CoreMediatorImpressionData& impressionData) {
    // An impression without revenue data leaves the sum as it is.
    if (impressionData.Revenue) m_ltvSinceBoot += static_cast<float>(*impressionData.Revenue);
}

void XPromoManager::DoOnApplicationFocus(bool hasFocus) {
    if (m_xPromoCountersManager) m_xPromoCountersManager->DoOnApplicationFocus(hasFocus);
}

// Selects the first ad whose current entry has the given campaign id, without a draw or a bid
// comparison; an unknown id changes nothing.
void XPromoManager::ForceAdSelection(const std::string& campaignID) {
    for (std::vector<XPromoAdPtr>* lane : m_allAds.GetAllLanes())
        for (const XPromoAdPtr& ad : *lane) {
            if (!ad->Campaign() || ad->Campaign()->campaignID != campaignID) continue;
            const XPromoAdType adType = ad->AdType();
            if (GetSelectedAd(adType) == ad) return;
            ClearPreviousAd(adType, false);
            // Drops the drivers of both lanes, as one built for an earlier candidate would make
            // the forced ad look ready.
            m_adDisplayers.Remove(adType);
            m_preselectedAds.Add(adType, ad->Lane(), ad);
            m_selectedAds[adType] = ad;
            // The driver follows through GetWebResourceCacheFinished, so the ad is selected at
            // once but not ready yet.
            CacheAd(ad);
            return;
        }
}

// The manager keeps ownership, and the next show of this type replaces the driver. The outcome
// methods do not clear the entry, so a finished driver is still returned.
UI::DisplayDriverManager* XPromoManager::GetPlayingDriver(XPromoAdType adType) const {
    const auto found = m_playingDrivers.find(adType);
    return found == m_playingDrivers.end() ? nullptr : found->second.get();
}

XPromoAdPtr XPromoManager::GetSelectedAd(XPromoAdType adType) const {
    const auto found = m_selectedAds.find(adType);
    return found == m_selectedAds.end() ? nullptr : found->second;
}

XPromoAdPtr XPromoManager::GetPreselectedAd(XPromoAdType adType, XPromoLaneType lane) {
    XPromoAdPtr* ad = m_preselectedAds.Get(adType, lane);
    return ad ? *ad : nullptr;
}

// Returns a copy of the list, so a later rebuild or shuffle does not disturb the caller.
std::vector<XPromoAdPtr> XPromoManager::GetAllAds(XPromoAdType adType, XPromoLaneType lane) {
    std::vector<XPromoAdPtr>* ads = m_allAds.Get(adType, lane);
    return ads ? *ads : std::vector<XPromoAdPtr>{};
}

// Null until the lane's candidate is fully cached, and again once ShowFullScreenAd has taken the
// driver.
UI::DisplayDriverManager* XPromoManager::GetDisplayer(XPromoAdType adType, XPromoLaneType lane) {
    DriverPtr* driver = m_adDisplayers.Get(adType, lane);
    return driver ? driver->get() : nullptr;
}

} // namespace ZVXPromo
