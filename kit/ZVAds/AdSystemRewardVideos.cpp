/*
 * Serves rewarded videos one request at a time. ShowRewardAd keeps the caller's callback, then
 * tries cross-promotion, the winning provider and cross-promotion as a filler, and the first that
 * shows becomes m_source. An open request whose m_source is None has nothing on screen and waits
 * behind the blocker, where RetryRewardVideo can still start a video. Events from both sources
 * arrive tagged with their Source, so those that don't belong to the current request can be told
 * apart. Reward, skip and final failure end in CallRewardCallback, which resets the request and
 * answers the caller. Initialise must run first, as it wires these events.
 */
#include "kit/ZVAds/AdSystemRewardVideos.hpp"

#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVAds/AdsLog.hpp"
#include "kit/ZVAds/AdsSettings.hpp"
#include "kit/ZVAds/SentrixAdsTracker.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"

#include <utility>

namespace ZVAds {

// The blocker is detached before it is destroyed, since it was handed a pointer to this object in
// Init.
AdSystemRewardVideos::~AdSystemRewardVideos() {
    if (UI::RewardAdBlocker* blocker = m_rewardAdBlocker.Get()) {
        blocker->Detach();
        eng::Destroy(&blocker->Owner());
    }
    // The showing flag is released only when this system's own ad holds it; a request merely
    // waiting behind the blocker has no ad on screen.
    if (m_requestOpen && m_source != Source::None) SetAdShowing(false);
}

void AdSystemRewardVideos::Initialise(const AdsProviderList& adsProvider, XPromoAdSource* xPromoManager,
                                      IDelegate* del) {
    AdSystemBase::Initialise(adsProvider, xPromoManager);
    InitialiseProviders(adsProvider);
    m_delegate = del;
    Listen(AdsProviderBase::OnRewardedVideoAdLoadedEvent, [this] { UpdateBlocker(false); });
    Listen(AdsProviderBase::OnRewardedVideoAdStartedEvent,
           [this](const CoreAdImpressionData&) { HandleStarted(Source::Provider); });
    Listen(AdsProviderBase::OnRewardedVideoAdShowFailedEvent,
           [this](int code, const std::string&) { HandleShowFailed(Source::Provider, code); });
    Listen(AdsProviderBase::OnRewardedVideoAdClickedEvent, [this](const std::string&) {
        if (IsCurrent(Source::Provider)) SendSelvarAdEvent(AdInteraction::CLICKED, false, 0);
    });
    Listen(AdsProviderBase::OnRewardedVideoAdRewardedEvent, [this] { HandleRewarded(Source::Provider); });
    Listen(AdsProviderBase::OnRewardedVideoAdSkippedEvent, [this] { HandleSkipped(Source::Provider); });
    // In simulation mode the provider's video is the real one, so a simulated start must neither
    // announce an ad nor take the blocker down.
    Listen(XPromoAdEvents::RewardStarted, [this] {
        if (!IsXPromoSimulationMode()) HandleStarted(Source::XPromo);
    });
    Listen(XPromoAdEvents::RewardShowFailed,
           [this](const std::string&) { HandleShowFailed(Source::XPromo, 0); });
    Listen(XPromoAdEvents::RewardRewarded, [this] { HandleRewarded(Source::XPromo); });
    Listen(XPromoAdEvents::RewardSkipped, [this] { HandleSkipped(Source::XPromo); });
    Listen(XPromoAdEvents::RewardClicked, [this] { SendSelvarAdEvent(AdInteraction::CLICKED, true, 0); });
}

void AdSystemRewardVideos::InitialiseProviders(const AdsProviderList& adsProvider) {
    FillWaterfall<AdsProviderRewardedWaterfall>(adsProvider);
}

void AdSystemRewardVideos::DealProviderAd() {
    if (!m_providersWaterfall) return;
    for (const AdsProviderPtr& provider : m_providersWaterfall->GetListOfProviders())
        provider->DealRewards();
}

std::shared_ptr<AdSchema> AdSystemRewardVideos::GetNewAdSchema(bool isXPromoAd) {
    return MakeAdRewardSchema(GetMediatorName(isXPromoAd), m_currentAdLocation);
}

// Cross-promotion supplies the id of the ad it is displaying, a provider the ad unit of its
// current impression data. With no manager, provider or data the schema is left without an id.
void AdSystemRewardVideos::SetAdUniqueIDToSchema(bool isXPromoAd, AdSchema& adSchema) {
    if (isXPromoAd) {
        if (m_xPromoManager) adSchema.SetAdUniqueID(m_xPromoManager->GetDisplayingRewardAdId());
        return;
    }
    if (!m_currentProviderInUse) return;
    if (const auto data = m_currentProviderInUse->GetCoreRewardImpressionData())
        adSchema.SetAdUniqueID(data->AdUnitIdentifier);
}

void AdSystemRewardVideos::AdClickedEvent(bool isXPromoAd) {
    SendSelvarAdEvent(AdInteraction::CLICKED, isXPromoAd, 0);
}

void AdSystemRewardVideos::ShowRewardAd(const std::string& location, Callback onFinish) {
    // A full-screen ad on screen keeps its request; this one fails at once instead of taking it over.
    if (IsAdShowing() || (m_requestOpen && m_source != Source::None)) {
        AdsWarning("a rewarded video was asked for while a full-screen ad shows; answered Failed");
        InvokeGuarded<VideoResult>("rewarded video", onFinish, VideoResult::Failed);
        return;
    }
    // A request still waiting (blocker up, nothing on screen) is answered before this one replaces it.
    if (m_requestOpen) CallRewardCallback(VideoResult::Failed);

    m_adCallback = std::move(onFinish);
    m_requestOpen = true;
    m_source = Source::None;
    m_startAnnounced = false;
    m_endAnnounced = false;
    ShowRewardAdBlocker();
    // Chosen once per request and kept, so a later retry goes to the same provider. It is null
    // when no waterfall has been built, and then only cross-promotion can fill the request.
    m_currentProviderInUse = m_providersWaterfall ? m_providersWaterfall->GetWinningProviderToUse() : nullptr;
    // Must be set before the first attempt: the availability check, the show calls and the
    // tracking schema all read it.
    m_currentAdLocation = location;

    std::string mediatorCause;
    std::string xPromoCause;
    if (TryShowXPromoAd(false, xPromoCause))
        m_source = Source::XPromo;
    else if (TryShowProviderAd(mediatorCause))
        m_source = Source::Provider;
    else if (TryShowXPromoAd(true, xPromoCause))
        m_source = Source::XPromo;
    if (m_source != Source::None) {
        SetAdShowing(true);
        return;
    }
    // Each source reports its own cause. For example, if cross-promotion declines its first turn,
    // the provider has no video and filling is not allowed, this posts NO_FILL together with
    // XPROMO_NO_FILL_IS_NOT_ALLOWED.
    PostAdNoFill(AD_UNIT_TYPE_REWARD, "", mediatorCause, xPromoCause);
    // Without a blocker nothing would ever answer: the caller hears Failed now.
    if (!m_rewardAdBlocker.Get()) CallRewardCallback(VideoResult::Failed);
}

// Leaves m_rewardAdBlocker unset when the settings, the delegate or the prefab are missing or the
// popup fails to open; ShowRewardAd relies on that to fail an unfilled request at once.
void AdSystemRewardVideos::ShowRewardAdBlocker() {
    const auto adSettings = CurrentAdSettings();
    if (!adSettings || !adSettings->rewardAdBlockerSettings || !adSettings->rewardAdBlockerSettings->enabled)
        return;
    if (!m_delegate) return;
    const eng::Template prefab = m_delegate->GetRewardAdBlocker();
    if (!prefab) return;
    UI::RewardAdBlocker* blocker = ZVCore::PopUpBase::ShowPopup<UI::RewardAdBlocker>(prefab, nullptr);
    if (!blocker) {
        AdsWarning("the rewarded-ad blocker could not be shown");
        return;
    }
    m_rewardAdBlocker = *blocker;
    blocker->Init(this);
}

// Can be called repeatedly: with no blocker up it just clears the handle, so callers need not
// check first.
void AdSystemRewardVideos::RemoveBlocker() {
    if (UI::RewardAdBlocker* blocker = m_rewardAdBlocker.Get()) {
        blocker->Detach();
        eng::Destroy(&blocker->Owner());
    }
    m_rewardAdBlocker = {};
}

// Passes the outcome of a load or a failed attempt to the blocker, which decides whether it is
// finished. Without a blocker there is nothing to update, so loads outside a waiting request are
// ignored.
void AdSystemRewardVideos::UpdateBlocker(bool failedAttempt) {
    UI::RewardAdBlocker* blocker = m_rewardAdBlocker.Get();
    if (!blocker) return;
    if (failedAttempt)
        blocker->AdShowFailed();
    else
        blocker->AdLoaded();
    // A finished blocker ends the request only while no source is showing; once one has taken
    // over, its own events decide the result.
    if (blocker->IsFinished() && m_source == Source::None) {
        // Its last attempt was answered without an ad: the request fails.
        RemoveBlocker();
        CallRewardCallback(VideoResult::Failed);
        AdEvents::SendAdFailedShowEvent();
    }
}

// Returns true only when a real cross-promotion ad was asked to show. A false from
// CanDisplayRewardAd or from simulation mode leaves cause as it was.
bool AdSystemRewardVideos::TryShowXPromoAd(bool noFill, std::string& cause) {
    if (!m_xPromoManager || !m_xPromoManager->IsXPromoEnabled()) {
        cause = "XPROMO_NOT_ENABLED";
        return false;
    }
    if (!m_xPromoManager->IsDeviceSupported()) {
        cause = "XPROMO_NOT_SUPPORTED";
        return false;
    }
    if (!m_xPromoManager->IsRewardAdAvailable()) {
        cause = "XPROMO_AD_NOT_READY";
        return false;
    }
    std::string adId;
    bool providerNoFill = false;
    if (noFill) {
        if (!m_xPromoManager->IsRewardNoFillAllowed()) {
            cause = "XPROMO_NO_FILL_IS_NOT_ALLOWED";
            return false;
        }
        adId = GenerateUniqueAdId("XPromoRVNoFill");
        providerNoFill = true;
    } else {
        if (!m_xPromoManager->CanDisplayRewardAd(m_currentProviderInUse.get())) return false;
        const auto data =
            m_currentProviderInUse ? m_currentProviderInUse->GetCoreRewardImpressionData() : std::nullopt;
        // Reuses the provider's ad unit as the id when it has impression data, and generates one
        // otherwise.
        adId = data ? data->AdUnitIdentifier : GenerateUniqueAdId("XPromoRV");
    }
    // In simulation mode the ad is still requested, for tracking, but the method returns false so
    // that the waterfall moves on to the provider.
    m_xPromoManager->ShowRewardAd(adId, m_currentAdLocation, m_currentProviderInUse.get(), providerNoFill,
                                  WhileAlive([this] { SendSelvarAdEvent(AdInteraction::SHOWN, true, 0); }));
    return !m_xPromoManager->SimulationMode();
}

bool AdSystemRewardVideos::TryShowProviderAd(std::string& cause) {
    if (!m_currentProviderInUse || !m_currentProviderInUse->IsRewardedVideoAvailable(m_currentAdLocation)) {
        cause = "NO_FILL";
        return false;
    }
    m_currentProviderInUse->ShowRewardedVideo(
        m_currentAdLocation, WhileAlive([this] { SendSelvarAdEvent(AdInteraction::SHOWN, false, 0); }));
    return true;
}

// Does nothing unless a request is open with nothing on screen, so a retry can't start a second
// video over a running one.
void AdSystemRewardVideos::RetryRewardVideo() {
    if (m_currentAdLocation.empty() || !m_currentProviderInUse || !m_requestOpen || m_source != Source::None)
        return;
    // The source is claimed before the show call, so an event raised during that call already
    // finds the request marked as the provider's.
    if (m_currentProviderInUse->IsRewardedVideoAvailable(m_currentAdLocation)) {
        m_source = Source::Provider;
        SetAdShowing(true);
    }
    // Called even when no video is available. The source then stays None, and a failure reported
    // for it reaches the blocker through HandleShowFailed as one more failed attempt.
    m_currentProviderInUse->ShowRewardedVideo(m_currentAdLocation, nullptr);
}

// Gives up on the open request: the caller hears Failed first, then the failure event goes out.
// With no open request only the popup is removed.
void AdSystemRewardVideos::KillRewardAdBlocker() {
    RemoveBlocker();
    if (!m_requestOpen) return;
    CallRewardCallback(VideoResult::Failed);
    AdEvents::SendAdFailedShowEvent();
}

// The single exit of an open request, whatever its result. It may run with or without an ad on
// screen and with or without a blocker.
void AdSystemRewardVideos::CallRewardCallback(VideoResult result) {
    if (m_requestOpen) SetAdShowing(false);
    RemoveBlocker();
    // A start that was announced must be followed by an end. If neither a shown nor a failed event
    // is marked as sent, the failure event is sent here.
    if (m_startAnnounced && !m_endAnnounced) AdEvents::SendAdFailedShowEvent();
    m_requestOpen = false;
    m_source = Source::None;
    m_startAnnounced = false;
    m_endAnnounced = false;
    // The callback is taken out and all request state reset before it runs, so a caller that asks
    // for another video from inside it opens a fresh request that isn't overwritten on return.
    Callback callback = std::exchange(m_adCallback, nullptr);
    InvokeGuarded<VideoResult>("rewarded video", callback, result);
}

// Repeated starts of one request are dropped, so listeners hear a single start, and the blocker
// goes once the video is up.
void AdSystemRewardVideos::HandleStarted(Source source) {
    if (!IsCurrent(source) || m_startAnnounced) return;
    m_startAnnounced = true;
    AdEvents::SendAdStartedShowEvent();
    RemoveBlocker();
}

// A simulated skip is only tracked, since the open request belongs to another source or to none.
void AdSystemRewardVideos::HandleSkipped(Source source) {
    if (source == Source::XPromo && IsXPromoSimulationMode()) {
        SendSelvarAdEvent(AdInteraction::SKIPPED, true, 0);
        return;
    }
    if (!IsCurrent(source)) {
        AdsWarning("a rewarded-video skip arrived with no such video showing; ignored");
        return;
    }
    SendSelvarAdEvent(AdInteraction::SKIPPED, source == Source::XPromo, 0);
    // Set before the callback step so that CallRewardCallback doesn't add a failure event to the
    // shown events below.
    m_endAnnounced = true;
    // A copy, so both events carry the same location even if a listener changes the member.
    const std::string location = m_currentAdLocation;
    AdEvents::SendRewardAdShownEvent(location);
    AdEvents::SendAdShownEvent(location);
    CallRewardCallback(VideoResult::Skipped);
}

void AdSystemRewardVideos::HandleRewarded(Source source) {
    if (source == Source::XPromo && IsXPromoSimulationMode()) {
        SendSelvarAdEvent(AdInteraction::REWARDED, true, 0);
        return;
    }
    if (!IsCurrent(source)) {
        AdsWarning("a reward arrived with no such video showing; ignored");
        return;
    }
    SendSelvarAdEvent(AdInteraction::REWARDED, source == Source::XPromo, 0);
    // Only provider videos count as watched for this tracker; cross-promotion rewards are left
    // out.
    if (source == Source::Provider) SentrixAdsTracker::SentrixAdWatchedEvent();
    m_endAnnounced = true;
    const std::string location = m_currentAdLocation;
    AdEvents::SendRewardAdShownEvent(location);
    AdEvents::SendAdShownEvent(location);
    CallRewardCallback(VideoResult::Finished);
}

void AdSystemRewardVideos::HandleShowFailed(Source source, int code) {
    if (source == Source::XPromo && IsXPromoSimulationMode()) {
        SendSelvarAdEvent(AdInteraction::FAILED, true, 0);
        return;
    }
    if (!IsCurrent(source)) {
        // A retry that found no video answers the blocker's outstanding attempt.
        if (m_requestOpen && m_source == Source::None)
            UpdateBlocker(true);
        else
            AdsWarning("a rewarded-video show failure arrived with no such video showing; ignored");
        return;
    }
    SendSelvarAdEvent(AdInteraction::FAILED, source == Source::XPromo, 0);
    // Having no connection skips any further attempts and gets its own result. Marking the end
    // first keeps CallRewardCallback from sending the failure event that follows it.
    if (code == ERROR_CODE_NO_INTERNET) {
        RemoveBlocker();
        m_endAnnounced = true;
        CallRewardCallback(VideoResult::FailedNoInternet);
        AdEvents::SendAdFailedShowEvent();
        return;
    }
    // Nothing is on screen any more while the blocker may still try again.
    m_source = Source::None;
    SetAdShowing(false);
    if (m_startAnnounced) {
        m_startAnnounced = false;
        AdEvents::SendAdFailedShowEvent();
    }
    // With a blocker that still has attempts left, the request stays open and unanswered for a
    // retry. Without one, or once it is finished, the failure is final.
    if (UI::RewardAdBlocker* blocker = m_rewardAdBlocker.Get()) {
        blocker->AdShowFailed();
        if (!blocker->IsFinished()) return;
        RemoveBlocker();
    }
    m_endAnnounced = true;
    CallRewardCallback(VideoResult::Failed);
    AdEvents::SendAdFailedShowEvent();
}

} // namespace ZVAds
