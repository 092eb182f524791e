/*
 * Runs the load, show and completion cycle of interstitials, rewarded videos and banners on top of
 * the mediation SDK. Each provider subscribes to SDK events in its constructor and starts a first
 * load there; after that the callbacks drive it. m_pending carries the data of the ad being loaded
 * or shown, while m_showing and m_paid decide whether a full-screen callback still belongs to the
 * current attempt. When a full-screen attempt ends, AdAttemptCompleted replaces m_pending, resets
 * the flags and loads the next ad. Banners have no such attempt: ShowAds and StopAds switch them
 * on and off.
 */
#include "kit/ZVAds/Orvanta/OVFormatProviders.hpp"

#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVAds/AdsLog.hpp"
#include "kit/ZVAds/Orvanta/AdsProviderIS.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ZVAds::Orvanta {

using eng::sdk::MediationAdInfo;
using eng::sdk::MediationError;
using eng::sdk::MediationImpression;
using eng::sdk::MediationSdk;

namespace {

// Both parameters are taken by value so that the coroutine frame owns them during the wait; a
// reference to the caller's function could dangle before it is called.
eng::Routine WaitThen(double seconds, std::function<void()> action) {
    co_await eng::WaitRealSeconds(seconds);
    if (action) action();
}

CoreAdImpressionData StartedData(const OVImpressionDataWrapper* wrapper, const std::string& location) {
    std::optional<float> cost;
    // A missing, infinite or NaN revenue leaves the cost unset, so "unknown" stays distinct from a
    // real revenue of 0.
    if (wrapper)
        if (const std::optional<double> revenue = wrapper->GetRevenue(); revenue && std::isfinite(*revenue))
            cost = static_cast<float>(*revenue);
    return CoreAdImpressionData(wrapper ? wrapper->GetAdUniqueID() : std::string(), "", location, cost);
}

} // namespace

OVFormatProviderBase::~OVFormatProviderBase() {
    // The handlers capture `this`, so they have to leave the SDK's events before the object is
    // gone; the same holds for the action of a pending retry.
    for (const auto& unsubscribe : m_unsubscribers)
        unsubscribe();
    Stop(m_retryRoutine);
}

// The handle is cleared even when nothing runs or no runner exists, so callers may stop the same
// handle repeatedly.
void OVFormatProviderBase::Stop(eng::RoutineHandle& handle) {
    if (handle.IsRunning())
        if (ZVCore::CoroutineHelper* runner = ZVCore::CoroutineHelper::ExistingInstance())
            runner->Stop(handle);
    handle = {};
}

// The old wait is stopped first, which keeps at most one wait per handle. Without a runner the
// action is dropped and the handle stays empty.
void OVFormatProviderBase::WaitAndDo(eng::RoutineHandle& handle, double seconds,
                                     std::function<void()> action) {
    Stop(handle);
    ZVCore::CoroutineHelper* runner = ZVCore::CoroutineHelper::Instance();
    if (!runner) return;
    // The routine is built as a named local first (see the co_await note in docs/ARCHITECTURE.md).
    eng::Routine routine = WaitThen(seconds, std::move(action));
    handle = runner->Run(std::move(routine));
}

void OVFormatProviderBase::RetryLoad(std::function<void()> load) {
    ++m_retryAttempt;
    // The counter is raised before it is used, so the first failure waits 2 s, the second 4 s, and
    // the sixth and later ones 64 s. A successful load or a completed attempt sets it back to 0.
    const double wait = std::pow(2.0, std::min(6, m_retryAttempt));
    WaitAndDo(m_retryRoutine, wait, std::move(load));
}

void OVFormatProviderBase::SendCustomImpressionData(const char* type, bool sendInstantly) const {
    AdsProviderIS::SendCustomImpressionData(m_pending.get(), type, sendInstantly);
}

// ---- interstitials ----

OVInterstitialsProvider::OVInterstitialsProvider(AdsProviderIS& owner) : m_adsProvider(owner) {
    Listen(MediationSdk::InterstitialReady, [this](const MediationAdInfo& info) {
        // Readiness is tracked here rather than asked from the SDK: this event sets it, and a load
        // failure, ShowAd or AdAttemptCompleted clears it.
        m_isAdReady = true;
        m_loadInFlight = false;
        m_retryAttempt = 0;
        Stop(m_retryRoutine);
        m_pending->AdLoaded(info);
        SendCustomImpressionData("loaded", false);
        AdsProviderBase::OnInterstitialAdReady();
    });
    Listen(MediationSdk::InterstitialLoadFailed, [this](const MediationError& error) {
        m_isAdReady = false;
        // The in-flight flag must be cleared before the retry fires, otherwise LoadAd would skip
        // the SDK request.
        m_loadInFlight = false;
        AdsProviderBase::OnInterstitialAdLoadFailed(error.Text());
        RetryLoad([this] { LoadAd(); });
    });
    Listen(MediationSdk::InterstitialOpened, [this](const MediationAdInfo&) {
        if (!m_showing) return;
        AdsProviderBase::OnInterstitialAdStarted(StartedData(m_pending.get(), m_currentAdLocation));
        AdsProviderBase::OnInterstitialAdShowSucceeded();
    });
    Listen(MediationSdk::InterstitialClicked, [this](const MediationAdInfo&) {
        if (m_showing) AdsProviderBase::OnInterstitialAdClicked(m_currentAdLocation);
    });
    Listen(MediationSdk::InterstitialShowFailed, [this](const MediationError& error, const MediationAdInfo&) {
        if (!m_showing) {
            AdsWarning("an interstitial show failure arrived for no shown interstitial; ignored");
            return;
        }
        // The finished event and the failure report go out before AdAttemptCompleted, which
        // discards the impression data and starts the next load. An unmatched failure has to
        // return earlier, or it would throw away an ad that is loading or ready.
        AdEvents::SendFullscreenAdFinishedEvent(AdType::INTERSTITIAL);
        AdsProviderBase::OnInterstitialAdShowFailed(error.Text());
        AdAttemptCompleted();
    });
    Listen(MediationSdk::InterstitialClosed, [this](const MediationAdInfo&) {
        if (!m_showing) {
            AdsWarning("an interstitial close arrived for no shown interstitial; ignored");
            return;
        }
        AdEvents::SendFullscreenAdFinishedEvent(AdType::INTERSTITIAL);
        AdsProviderBase::OnInterstitialAdFinished({});
        AdAttemptCompleted();
    });
    // The SDK raises this one event for all formats; OnImpression filters by ad unit.
    Listen(MediationSdk::ImpressionDataReady,
           [this](const MediationImpression* impression) { OnImpression(impression); });
    // The wrapper has to exist before LoadAd, since LoadAd and the ready handler use it without a
    // null check.
    m_pending = std::make_unique<OVImpressionDataWrapper>();
    LoadAd();
}

void OVInterstitialsProvider::LoadAd() {
    // A ready ad or a running request suppresses a second SDK request, but the load notification
    // below is sent in either case.
    if (!m_isAdReady && !m_loadInFlight) {
        m_loadInFlight = true;
        m_pending->StartLoad();
        MediationSdk::LoadInterstitial();
    }
    AdsProviderBase::OnInterstitialAdLoad();
}

void OVInterstitialsProvider::ShowAd(const std::string& placement) {
    if (!m_isAdReady) return;
    m_currentAdLocation = placement;
    m_pending->SetAdLocation(placement);
    // The state is switched before the SDK is called, so a callback raised during ShowInterstitial
    // already finds m_showing set. Clearing readiness also makes a second ShowAd return until
    // another ad has loaded.
    m_isAdReady = false;
    m_showing = true;
    m_paid = false;
    AdEvents::SendFullscreenAdStartedEvent(AdsProviderIS::PROVIDER_NAME);
    MediationSdk::ShowInterstitial(placement);
}

// Ends the attempt whatever its outcome. The flags must be reset before LoadAd, which requests
// nothing while m_isAdReady or m_loadInFlight is set, and the new wrapper must be in place so that
// StartLoad does not touch the finished ad's data.
void OVInterstitialsProvider::AdAttemptCompleted() {
    Stop(m_retryRoutine);
    m_pending = std::make_unique<OVImpressionDataWrapper>();
    m_isAdReady = false;
    m_showing = false;
    m_paid = false;
    m_loadInFlight = false;
    m_retryAttempt = 0;
    LoadAd();
}

void OVInterstitialsProvider::OnApplicationPause(bool paused) {
    if (m_pending) m_pending->OnApplicationPause(paused);
}

void OVInterstitialsProvider::OnImpression(const MediationImpression* impression) {
    if (!impression || impression->adUnit != "interstitial") return;
    // Revenue is accepted once per show: m_paid turns away a repeated event, which would otherwise
    // be reported as a second payment.
    if (!m_showing || m_paid) {
        AdsWarning("interstitial impression data arrived for no shown interstitial; ignored");
        return;
    }
    // m_paid is set only after the data was parsed, so an unreadable event does not block a valid
    // one that follows for the same show.
    if (!m_pending->AdPaid(*impression)) return;
    m_paid = true;
    if (m_pending->AdImpressionLocation.empty() && !m_currentAdLocation.empty())
        m_pending->SetAdLocation(m_currentAdLocation);
    SendCustomImpressionData("paid", true);
    if (const auto data = m_adsProvider.GetCoreInterstitialImpressionData())
        AdEvents::SendMediatorRevenuePaidEvent(*data);
}

// ---- rewarded videos ----

OVRewardVideosProvider::OVRewardVideosProvider(AdsProviderIS& owner) : m_adsProvider(owner) {
    Listen(MediationSdk::RewardedReady, [this](const MediationAdInfo& info) {
        m_retryAttempt = 0;
        m_loadInFlight = false;
        Stop(m_retryRoutine);
        m_pending->AdLoaded(info);
        SendCustomImpressionData("loaded", false);
        AdsProviderBase::OnRewardedVideoAdLoaded();
    });
    Listen(MediationSdk::RewardedLoadFailed, [this](const MediationError&) {
        // Clearing the flag lets the delayed LoadAd issue a request again.
        m_loadInFlight = false;
        RetryLoad([this] { LoadAd(); });
    });
    Listen(MediationSdk::RewardedOpened, [this](const MediationAdInfo&) {
        if (m_showing)
            AdsProviderBase::OnRewardedVideoAdStarted(StartedData(m_pending.get(), m_currentAdLocation));
    });
    Listen(MediationSdk::RewardedShowFailed, [this](const MediationError& error, const MediationAdInfo&) {
        if (!m_showing) {
            AdsWarning("a rewarded-video show failure arrived for no shown video; ignored");
            return;
        }
        AdEvents::SendFullscreenAdFinishedEvent(AdType::REWARD);
        AdsProviderBase::OnRewardedVideoAdShowFailed(error.code, error.description);
        // The error data is read from m_pending, so it must be sent before AdAttemptCompleted
        // replaces the wrapper.
        SendCustomImpressionData("error", false);
        AdAttemptCompleted();
    });
    Listen(MediationSdk::RewardedClicked, [this](const std::string&, const MediationAdInfo&) {
        if (m_showing) AdsProviderBase::OnRewardedVideoAdClicked(m_currentAdLocation);
    });
    Listen(MediationSdk::RewardedRewarded,
           [this](const std::string&, const MediationAdInfo&) { OnRewarded(); });
    Listen(MediationSdk::RewardedClosed, [this](const MediationAdInfo&) { OnClosed(); });
    Listen(MediationSdk::ImpressionDataReady,
           [this](const MediationImpression* impression) { OnImpression(impression); });
    m_pending = std::make_unique<OVImpressionDataWrapper>();
    LoadAd();
}

// Unlike the interstitial provider, this asks the SDK on each call and keeps no readiness flag of
// its own.
bool OVRewardVideosProvider::IsAdReady() const {
    return MediationSdk::IsRewardedVideoAvailable();
}

void OVRewardVideosProvider::LoadAd() {
    if (!IsAdReady() && !m_loadInFlight) {
        m_loadInFlight = true;
        m_pending->StartLoad();
        MediationSdk::LoadRewardedVideo();
    }
    AdsProviderBase::OnRewardedAdLoad();
}

void OVRewardVideosProvider::ShowAd(const std::string& placement) {
    m_currentAdLocation = placement;
    if (!IsAdReady() || m_showing) return;
    m_pending->SetAdLocation(placement);
    m_showing = true;
    m_paid = false;
    // Reward and close marks are wiped before the show, because either one left over would make
    // the first callback of this video look like the second.
    ClearAdFlags();
    AdEvents::SendFullscreenAdStartedEvent(AdsProviderIS::PROVIDER_NAME);
    MediationSdk::ShowRewardedVideo(placement);
}

// Reward and close may come in either order, and whichever comes second completes the attempt.
// With a close at 0 s and a reward at 0.3 s, the 0.5 s wait is still running; it is stopped here
// and the reward is given once. After the wait has expired m_showing is false, and a late reward
// is ignored.
void OVRewardVideosProvider::OnRewarded() {
    if (!m_showing || m_isAdRewarded) return;
    m_isAdRewarded = true;
    if (m_isAdClosed) {
        Stop(m_skipWait);
        GiveReward();
    }
}

void OVRewardVideosProvider::OnClosed() {
    if (!m_showing || m_isAdClosed) return;
    m_isAdClosed = true;
    if (m_isAdRewarded) {
        GiveReward();
        return;
    }
    // A close without a reward is not yet a skip; the reward callback gets AD_REWARD_MAX_WAIT_TIME
    // seconds to arrive before the video is reported as skipped.
    WaitAndDo(m_skipWait, AD_REWARD_MAX_WAIT_TIME, [this] {
        // The handle is emptied first so that the Stop inside ClearAdFlags does not try to stop
        // the very routine that is running this action.
        m_skipWait = {};
        AdEvents::SendFullscreenAdFinishedEvent(AdType::REWARD);
        AdsProviderBase::OnRewardedVideoAdSkipped();
        ClearAdFlags();
        AdAttemptCompleted();
    });
}

void OVRewardVideosProvider::GiveReward() {
    AdEvents::SendFullscreenAdFinishedEvent(AdType::REWARD);
    AdsProviderBase::OnRewardedVideoAdRewarded();
    ClearAdFlags();
    AdAttemptCompleted();
}

void OVRewardVideosProvider::ClearAdFlags() {
    m_isAdRewarded = false;
    m_isAdClosed = false;
    Stop(m_skipWait);
}

// The next load starts last, when the flags are clear and a new wrapper is there to record it. A
// set m_loadInFlight would suppress the request.
void OVRewardVideosProvider::AdAttemptCompleted() {
    Stop(m_retryRoutine);
    ClearAdFlags();
    m_showing = false;
    m_paid = false;
    m_loadInFlight = false;
    m_retryAttempt = 0;
    m_pending = std::make_unique<OVImpressionDataWrapper>();
    LoadAd();
}

void OVRewardVideosProvider::OnApplicationPause(bool paused) {
    if (m_pending) m_pending->OnApplicationPause(paused);
}

// Follows the same rules as the interstitial version: one accepted payment per show, and
// unreadable data leaves m_paid unset.
void OVRewardVideosProvider::OnImpression(const MediationImpression* impression) {
    if (!impression || impression->adUnit != "rewarded_video") return;
    if (!m_showing || m_paid) {
        AdsWarning("rewarded-video impression data arrived for no shown video; ignored");
        return;
    }
    if (!m_pending->AdPaid(*impression)) return;
    m_paid = true;
    if (m_pending->AdImpressionLocation.empty() && !m_currentAdLocation.empty())
        m_pending->SetAdLocation(m_currentAdLocation);
    SendCustomImpressionData("paid", true);
    if (const auto data = m_adsProvider.GetCoreRewardImpressionData())
        AdEvents::SendMediatorRevenuePaidEvent(*data);
}

// ---- banners ----

OVBannersProvider::OVBannersProvider(AdsProviderIS& owner) : m_adsProvider(owner) {
    Listen(MediationSdk::BannerLoaded, [this](const MediationAdInfo& info) {
        // The constructor requests a banner without creating a wrapper, so the first load can
        // arrive while m_pending is still null.
        if (!m_pending) m_pending = std::make_unique<OVImpressionDataWrapper>();
        m_pending->StartLoad();
        m_pending->AdLoaded(info);
        m_retryAttempt = 0;
        Stop(m_retryRoutine);
        // A banner preloaded before ShowAds is hidden as soon as it arrives; later loads leave the
        // visibility alone.
        if (!m_firstTimeBannerLoaded) {
            m_firstTimeBannerLoaded = true;
            MediationSdk::HideBanner();
        }
        AdsProviderBase::OnBannerAdLoaded();
    });
    Listen(MediationSdk::BannerLoadFailed, [this](const MediationError& error) {
        AdsProviderBase::OnBannerAdLoadFailed(error.Text());
        // The retry goes through LoadAd, which does nothing while ads are disabled. ShowAds then
        // makes the request itself if no banner has loaded.
        RetryLoad([this] { LoadAd(); });
    });
    Listen(MediationSdk::BannerClicked, [](const MediationAdInfo&) { AdsProviderBase::OnBannerAdClicked(); });
    Listen(MediationSdk::BannerScreenPresented,
           [](const MediationAdInfo&) { AdsProviderBase::OnBannerAdScreenPresented(); });
    Listen(MediationSdk::BannerScreenDismissed,
           [](const MediationAdInfo&) { AdsProviderBase::OnBannerAdScreenDismissed(); });
    Listen(MediationSdk::ImpressionDataReady,
           [this](const MediationImpression* impression) { OnImpression(impression); });
    MediationSdk::LoadBanner(m_bannerPosition);
}

void OVBannersProvider::ShowAds() {
    m_adsEnabled = true;
    // A wrapper means a banner was loaded or requested earlier, so displaying it is enough.
    if (m_pending) {
        MediationSdk::DisplayBanner();
        return;
    }
    // Set before loading so that the BannerLoaded handler does not hide a banner that was asked
    // for explicitly.
    m_firstTimeBannerLoaded = true;
    LoadAd();
}

void OVBannersProvider::LoadAd() {
    if (!m_adsEnabled) return;
    m_pending = std::make_unique<OVImpressionDataWrapper>();
    MediationSdk::LoadBanner(m_bannerPosition);
}

// Stopping the retry keeps a delayed load from following the destroyed banner. The null m_pending
// makes the next ShowAds request a new one.
void OVBannersProvider::StopAds() {
    if (!m_adsEnabled) return;
    m_adsEnabled = false;
    Stop(m_retryRoutine);
    MediationSdk::DestroyBanner();
    m_pending.reset();
    m_firstTimeBannerLoaded = false;
}

// Changes visibility only; m_adsEnabled, the loaded data and a pending retry stay as they are.
void OVBannersProvider::SetBannersVisible(bool visible) {
    if (visible)
        MediationSdk::DisplayBanner();
    else
        MediationSdk::HideBanner();
}

// Each banner impression is recorded as a load of its own, which gives it a new unique id before
// the paid data is sent. Parsing comes first, so unreadable data leaves the current wrapper
// untouched.
void OVBannersProvider::OnImpression(const MediationImpression* impression) {
    if (!impression || impression->adUnit != "banner") return;
    const std::optional<MediationAdInfo> info = OVImpressionDataWrapper::Parse(*impression);
    if (!info) return;
    if (!m_pending) m_pending = std::make_unique<OVImpressionDataWrapper>();
    m_pending->StartLoad();
    m_pending->AdLoaded(*info);
    SendCustomImpressionData("paid", true);
    if (const auto data = m_adsProvider.GetCoreBannerImpressionData())
        AdEvents::SendMediatorRevenuePaidEvent(*data);
}

} // namespace ZVAds::Orvanta
