/*
 * Connects the mediation SDK to the waterfall. Init runs once, subscribes and starts the SDK;
 * OnSDKInitialised then builds a part for each enabled format, and until that happens the ad calls
 * do nothing. Each part holds a pending impression wrapper, which CoreData converts into the
 * record the waterfall compares and into which the SetCompetitorData methods write the auction
 * result. SendCustomImpressionData later combines both sides of that wrapper into one event.
 */
#include "kit/ZVAds/Orvanta/AdsProviderIS.hpp"

#include "engine/sdk/MediationSdk.hpp"
#include "kit/ZVAds/AdSchemas.hpp"
#include "kit/ZVAds/AdsLog.hpp"
#include "kit/ZVAds/AdsSettings.hpp"
#include "kit/ZVCore/Umbrella/GDPRAccess.hpp"

namespace ZVAds::Orvanta {

using eng::sdk::MediationAdUnit;
using eng::sdk::MediationSdk;
using ZVCore::Umbrella;

AdsProviderIS::~AdsProviderIS() {
    // The subscribed callback captures this object, so it must be removed before the object goes.
    // The token is set only by Init, hence the check.
    if (m_initialised) MediationSdk::OnInitializationCompleted.Unsubscribe(m_initToken);
}

std::optional<std::string> AdsProviderIS::GetAppKey() {
    const auto settings = CurrentGameSettings();
    if (!settings || !settings->adSettingsOrvanta) return std::nullopt;
    return settings->adSettingsOrvanta->appKeyAndroid;
}

void AdsProviderIS::Init(eng::Object* /*parentObject*/) {
    // The provider checker calls Init on each request. Without this guard a second call would
    // subscribe again and replace the token needed to remove the first subscription.
    if (m_initialised) return;
    m_initialised = true;
    const std::optional<std::string> appKey = GetAppKey();
    // A missing key is only reported; the setup below still runs with it.
    if (!appKey || appKey->empty())
        AdsWarning(
            "the settings carry no mediation app key (adSettingsOrvanta.appKeyAndroid); no ad will load");
    // Created before SetConsent, which passes the answer on to the quality manager only if there
    // is one.
    m_qualityManager = std::make_unique<OVQualityManager>(appKey);
    // Subscribing before MediationSdk::Init ensures that a completion raised during that call is
    // not missed.
    m_initToken = MediationSdk::OnInitializationCompleted.Subscribe([this] { OnSDKInitialised(); });
    MediationSdk::ShouldTrackNetworkState(true);
    MediationSdk::SetManualLoadRewardedVideo(true);
    // The argument is ignored, so false here does not mean refusal: the stored answer is looked up
    // instead. It is passed on before the SDK starts.
    SetConsent(false);
    MediationSdk::Init(
        appKey, {MediationAdUnit::RewardedVideo, MediationAdUnit::Interstitial, MediationAdUnit::Banner});
}

// The null checks keep existing parts, with their pending impressions, if the SDK reports
// completion more than once.
void AdsProviderIS::OnSDKInitialised() {
    if (m_providingInt && !m_interstitialsProvider)
        m_interstitialsProvider = std::make_unique<OVInterstitialsProvider>(*this);
    if (m_providingRV && !m_rewardVideosProvider)
        m_rewardVideosProvider = std::make_unique<OVRewardVideosProvider>(*this);
    if (m_providingBanner && !m_bannersProvider)
        m_bannersProvider = std::make_unique<OVBannersProvider>(*this);
}

bool AdsProviderIS::IsInterstitialReady() const {
    return m_initialised && m_interstitialsProvider && m_interstitialsProvider->IsAdReady();
}

void AdsProviderIS::ShowInterstitial(std::string_view location, ShownCallback adShowCalledCallback) {
    // When nothing is ready the callback is not called either, so a caller can't count on it as an
    // end signal.
    if (!IsInterstitialReady()) return;
    m_interstitialsProvider->ShowAd(std::string(location));
    if (adShowCalledCallback) adShowCalledCallback();
}

bool AdsProviderIS::IsRewardedVideoAvailable(std::string_view /*location*/) const {
    return m_initialised && m_rewardVideosProvider && m_rewardVideosProvider->IsAdReady();
}

void AdsProviderIS::ShowRewardedVideo(std::string_view location, ShownCallback adShowCalledCallback) {
    if (!IsRewardedVideoAvailable(location)) return;
    // Here the callback runs before ShowAd, so anything ShowAd triggers while it runs comes after
    // the caller's own handling. ShowInterstitial uses the opposite order.
    if (adShowCalledCallback) adShowCalledCallback();
    m_rewardVideosProvider->ShowAd(std::string(location));
}

void AdsProviderIS::OnApplicationPause(bool isPaused) {
    MediationSdk::OnApplicationPause(isPaused);
    if (m_interstitialsProvider) m_interstitialsProvider->OnApplicationPause(isPaused);
    if (m_rewardVideosProvider) m_rewardVideosProvider->OnApplicationPause(isPaused);
}

void AdsProviderIS::LoadBanner() {
    if (m_initialised && m_bannersProvider) m_bannersProvider->ShowAds();
}

// A position set before the banner part exists is not remembered. Any position other than BOTTOM
// is passed on as top.
void AdsProviderIS::SetBannerPosition(BannerPosition pos) {
    if (m_bannersProvider)
        m_bannersProvider->SetBannerPosition(pos == BannerPosition::BOTTOM ? "bottom" : "top");
}

void AdsProviderIS::DestroyBanner() {
    if (m_initialised && m_bannersProvider) m_bannersProvider->StopAds();
}

void AdsProviderIS::SetConsent(bool /*consented*/) {
    Umbrella::GDPRAccess* gdpr = Umbrella::GDPR();
    // While the player has not answered, nothing is sent, so the SDK is not told of a refusal that
    // was never given. The method has to be called again after an answer for it to take effect.
    if (!gdpr || !gdpr->HasAnsweredGDPR()) return;
    const bool consent = gdpr->HasGivenConsent();
    MediationSdk::SetConsent(consent);
    if (m_qualityManager) m_qualityManager->SetConsent(consent);
}

void AdsProviderIS::SetBannersVisible(bool visible) {
    if (m_bannersProvider) m_bannersProvider->SetBannersVisible(visible);
}

void AdsProviderIS::ClearInterstitial() {
    if (m_interstitialsProvider) m_interstitialsProvider->AdAttemptCompleted();
}

// This lookup and the two below return null until the SDK has initialised and the part exists, so
// their callers check the pointer.
OVImpressionDataWrapper* AdsProviderIS::PendingIntImpressionData() const {
    return m_interstitialsProvider ? m_interstitialsProvider->PendingImpressionData() : nullptr;
}

OVImpressionDataWrapper* AdsProviderIS::PendingRVImpressionData() const {
    return m_rewardVideosProvider ? m_rewardVideosProvider->PendingImpressionData() : nullptr;
}

OVImpressionDataWrapper* AdsProviderIS::PendingBannerImpressionData() const {
    return m_bannersProvider ? m_bannersProvider->PendingImpressionData() : nullptr;
}

std::optional<CoreMediatorImpressionData> AdsProviderIS::CoreData(const OVImpressionDataWrapper* wrapper,
                                                                  AdFormat format) {
    // The loaded check comes before the record is dereferenced below. An impression still loading
    // gives no data, which keeps this provider out of the auction.
    if (!wrapper || !wrapper->IsLoaded()) return std::nullopt;
    const auto& record = *wrapper->GetImpressionData();
    CoreMediatorImpressionData data;
    data.AdUnitIdentifier = wrapper->GetAdUniqueID();
    data.Format = format;
    data.AdFormatStandard = GetAdFormatStandard(record.adUnit);
    data.AdFormatFromProvider = record.adUnit;
    // Copied as the SDK record states it, possibly absent; the waterfall decides whether the value
    // is usable.
    data.Revenue = record.revenue;
    data.JsonRepresentation = wrapper->GetJsonRepresentation();
    // The waterfall uses this name as the key for the JSON text in its combined document.
    data.MediatorName = PROVIDER_NAME;
    data.AdNetworkName = record.adNetwork;
    return data;
}

std::optional<CoreMediatorImpressionData> AdsProviderIS::GetCoreInterstitialImpressionData() const {
    return CoreData(PendingIntImpressionData(), AdFormat::INTERSTITIAL);
}

std::optional<CoreMediatorImpressionData> AdsProviderIS::GetCoreRewardImpressionData() const {
    return CoreData(PendingRVImpressionData(), AdFormat::REWARD);
}

std::optional<CoreMediatorImpressionData> AdsProviderIS::GetCoreBannerImpressionData() const {
    return CoreData(PendingBannerImpressionData(), AdFormat::BANNER);
}

void AdsProviderIS::SetCompetitorDataInterstitial(const CoreCompetitorImpressionData& data) {
    // The data goes to the impression pending at this moment. Without one it is dropped, and an
    // impression that arrives later does not receive it.
    if (OVImpressionDataWrapper* wrapper = PendingIntImpressionData())
        wrapper->SetCompetitorImpressionData(data);
}

void AdsProviderIS::SetCompetitorDataRewarded(const CoreCompetitorImpressionData& data) {
    if (OVImpressionDataWrapper* wrapper = PendingRVImpressionData())
        wrapper->SetCompetitorImpressionData(data);
}

void AdsProviderIS::SetCompetitorDataBanner(const CoreCompetitorImpressionData& data) {
    if (OVImpressionDataWrapper* wrapper = PendingBannerImpressionData())
        wrapper->SetCompetitorImpressionData(data);
}

std::string AdsProviderIS::GetAdFormatStandard(const std::string& adFormat) {
    if (adFormat == "rewarded_video") return "reward";
    return adFormat;
}

std::int64_t AdsProviderIS::GetMediatorJsonMaxCount() {
    return MediatorJsonMaxCount();
}

// Prefers the combined JSON that the waterfall stored on the wrapper. An impression that never
// went through an auction has none, so its own JSON is wrapped under the provider name to give the
// same outer shape.
std::string AdsProviderIS::ReturnAllCompetitorsAuctionResultJson(OVImpressionDataWrapper& impressionData) {
    std::string json =
        impressionData.GetCompetitorImpressionData().AllCompetitorsAuctionResultJson.value_or("");
    if (json.empty()) json = "{\"Orvanta\":" + impressionData.GetJsonRepresentation() + "}";
    // The limit is checked on the final text, since wrapping adds characters. An impression JSON
    // of 3990 characters grows by 12 to 4002, which exceeds a limit of 4000 and is replaced by the
    // error object. The size in the message is still the old one, because the right side is built
    // before the assignment.
    if (static_cast<std::int64_t>(json.size()) > GetMediatorJsonMaxCount())
        json = "{\"Error\": \"Json Size Too Big, Size: " + std::to_string(json.size()) + " For Orvanta \"}";
    return json;
}

void AdsProviderIS::SendCustomImpressionData(OVImpressionDataWrapper* impressionData, const char* type,
                                             bool sendInstantly) {
    // This check guards the dereference on the next line, so callers may pass a pending lookup's
    // result directly, null included.
    if (!impressionData || !impressionData->IsLoaded()) return;
    const auto& record = *impressionData->GetImpressionData();
    const CoreCompetitorImpressionData competitor = impressionData->GetCompetitorImpressionData();
    AdImpressionUnifiedValues values;
    values.type = type;
    values.mediatorName = PROVIDER_NAME;
    values.adUnitId = TextOrNone(record.adUnit);
    values.adUnitName = TextOrNone(record.instanceName);
    values.adUnitFormat = TextOrNone(GetAdFormatStandard(record.adUnit));
    values.location = TextOrNone(impressionData->AdImpressionLocation);
    // Revenue comes from the wrapper's own accessor, whereas CoreData takes it straight from the
    // record.
    values.revenue = impressionData->GetRevenue();
    values.competitorsBestBid = competitor.CompetitorBestBid;
    values.bestCompetitorMediator = TextOrNone(competitor.CompetitorName);
    values.competitorsAuctionResultJson = ReturnAllCompetitorsAuctionResultJson(*impressionData);
    values.networkName = TextOrNone(record.adNetwork);
    values.networkPlacementId = TextOrNone(record.instanceId);
    values.adUniqueId = TextOrNone(impressionData->GetAdUniqueID());
    values.creativeId = "";
    values.loadTimeMs = impressionData->GetLoadDuration();
    values.abGroup = TextOrNone(record.ab);
    values.segmentName = TextOrNone(record.segmentName);
    values.lifetimeRevenue = record.lifetimeRevenue;
    PostAdImpressionUnified(values, sendInstantly);
}

} // namespace ZVAds::Orvanta
