/*
 * Runs one interstitial request at a time, from the cool-down check to the caller's callback.
 * TryToShowInterstitial refuses or opens a request, an optional ad-break popup may come between,
 * and ShowInterstitialAd then tries cross-promotion, the provider, and cross-promotion again as a
 * no-fill substitute. m_source says who has the screen: None with m_requestOpen set means the
 * request is still waiting, and events from any other source are ignored. CallInterstitialCallback
 * is the usual way out and resets the whole state. A splash ad at startup uses the same path,
 * driven by the startup queue and Update.
 */
#include "kit/ZVAds/AdSystemInterstitials.hpp"

#include "engine/device/Random.hpp"
#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVAds/AdsLog.hpp"
#include "kit/ZVAds/AdsSettings.hpp"
#include "kit/ZVAds/SentrixAdsTracker.hpp"
#include "kit/ZVAds/UI/AdBreakPopup.hpp"
#include "kit/ZVAds/UI/ClearInterstitialPopUp.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"

#include <utility>

namespace ZVAds {

using ZVCore::Umbrella;

namespace {

ZVCore::EventsQueue* StartupQueue() {
    Umbrella::CoreAccess* core = Umbrella::Core();
    return core ? core->EventsQueue() : nullptr;
}

} // namespace

// The popups hold callbacks into this object, so they are destroyed with it, and the delayed clear
// popup is stopped before the members it uses are gone.
AdSystemInterstitials::~AdSystemInterstitials() {
    if (m_gameStartedSubscribed)
        ZVGameCore::GameCoreEvents::GameStageStarted.Unsubscribe(this, &AdSystemInterstitials::OnGameStarted);
    if (UI::ClearInterstitialPopUp* popup = m_clearInterstitialPopUp.Get()) eng::Destroy(&popup->Owner());
    if (UI::AdBreakPopup* popup = m_adBreakPopup.Get()) eng::Destroy(&popup->Owner());
    StopRoutine(m_clearPopupRoutine);
    // A request still open when the ads go would hold the flag for good.
    if (m_requestOpen && m_source != Source::None) SetAdShowing(false);
}

void AdSystemInterstitials::Initialise(const AdsProviderList& adsProvider, XPromoAdSource* xPromoManager,
                                       IDelegate* del) {
    AdSystemBase::Initialise(adsProvider, xPromoManager);
    InitialiseProviders(adsProvider);
    m_delegate = del;
    m_adsCoolDownManager = std::make_unique<AdsCoolDownManager>();
    // Subscribed directly and not through Listen, because OnGameStarted drops this subscription on
    // its first call and Listen's last for the life of the system.
    ZVGameCore::GameCoreEvents::GameStageStarted.Subscribe(this, &AdSystemInterstitials::OnGameStarted);
    m_gameStartedSubscribed = true;
    SubscribeSplash();
    // An ad that becomes ready later queues the splash attempt again; CanShowSplashAd turns it
    // down once one was tried or the game has started.
    Listen(AdsProviderBase::OnInterstitialAdReadyEvent, [this] { SubscribeSplash(); });
    Listen(AdsProviderBase::OnInterstitialAdLoadFailedEvent,
           [this](const std::string& error) { HandleProviderLoadFailed(error); });
    Listen(AdsProviderBase::OnInterstitialAdShowFailedEvent,
           [this](const std::string&) { HandleShowFailed(Source::Provider); });
    Listen(AdsProviderBase::OnInterstitialAdClickedEvent, [this](const std::string&) {
        // A click counts just while the provider's ad is the one on screen.
        if (m_source == Source::Provider) SendSelvarAdEvent(AdInteraction::CLICKED, false, 0);
    });
    Listen(AdsProviderBase::OnInterstitialAdStartedEvent,
           [this](const CoreAdImpressionData&) { HandleStarted(Source::Provider); });
    Listen(AdsProviderBase::OnInterstitialAdFinishedEvent, [this](const std::string&) {
        // An end without a matching request must not run a callback or clear the flag of some
        // other ad.
        if (m_requestOpen && m_source == Source::Provider)
            AdFinishedEvent(false);
        else
            AdsWarning("an interstitial end arrived with no interstitial showing; ignored");
    });
    Listen(XPromoAdEvents::InterstitialStarted, [this] {
        if (!IsXPromoSimulationMode()) HandleStarted(Source::XPromo);
    });
    Listen(XPromoAdEvents::InterstitialFinished, [this] {
        // A simulated ad never becomes m_source, so its end is reported to analytics and leaves
        // the real request untouched.
        if (IsXPromoSimulationMode())
            SendSelvarAdEvent(AdInteraction::CLOSED, true, 0);
        else if (m_requestOpen && m_source == Source::XPromo)
            AdFinishedEvent(true);
    });
    Listen(XPromoAdEvents::InterstitialShowFailed, [this](const std::string&) {
        if (!IsXPromoSimulationMode()) HandleShowFailed(Source::XPromo);
    });
    Listen(XPromoAdEvents::InterstitialClicked,
           [this] { SendSelvarAdEvent(AdInteraction::CLICKED, true, 0); });
}

void AdSystemInterstitials::InitialiseProviders(const AdsProviderList& adsProvider) {
    FillWaterfall<AdsProviderInterstitialWaterfall>(adsProvider);
}

void AdSystemInterstitials::DealProviderAd() {
    if (!m_providersWaterfall) return;
    for (const AdsProviderPtr& provider : m_providersWaterfall->GetListOfProviders())
        provider->DealInterstial();
}

std::shared_ptr<AdSchema> AdSystemInterstitials::GetNewAdSchema(bool isXPromoAd) {
    return MakeAdInterstitialSchema(GetMediatorName(isXPromoAd), m_currentAdLocation);
}

// A cross-promotion ad takes the id of the ad on display, a provider's ad the identifier in its
// impression data. Without that data the event goes out with no id set here.
void AdSystemInterstitials::SetAdUniqueIDToSchema(bool isXPromoAd, AdSchema& adSchema) {
    if (isXPromoAd) {
        if (m_xPromoManager) adSchema.SetAdUniqueID(m_xPromoManager->GetDisplayingInterstitialAdId());
        return;
    }
    if (!m_currentProviderInUse) return;
    if (const auto data = m_currentProviderInUse->GetCoreInterstitialImpressionData())
        adSchema.SetAdUniqueID(data->AdUnitIdentifier);
}

int AdSystemInterstitials::GetWaterfallIndex() const {
    // -1 stands for no provider; the value becomes the stack count of the SHOWN event.
    return m_currentProviderInUse ? m_currentProviderInUse->GetWaterfallIndex() : -1;
}

void AdSystemInterstitials::AdClickedEvent(bool isXPromoAd) {
    SendSelvarAdEvent(AdInteraction::CLICKED, isXPromoAd, 0);
}

// Either refuses, answering just `onFinish`, or opens a new request that owns the callback until
// it ends. Exactly one provider is chosen here and kept for the whole request, so later steps and
// analytics refer to the same one even if the waterfall's winner changes meanwhile.
void AdSystemInterstitials::TryToShowInterstitial(const std::string& location, Callback onFinish,
                                                  bool skipCoolDown) {
    const AdsProviderPtr provider =
        m_providersWaterfall ? m_providersWaterfall->GetWinningProviderToUse() : nullptr;
    const bool providerReady = provider && provider->IsInterstitialReady();
    const bool xPromoReady = m_xPromoManager && m_xPromoManager->IsInterstitialAdAvailable();
    // Stays 0 when no provider is ready or its data names no revenue.
    double impressionRevenue = 0.0;
    if (providerReady)
        if (const auto data = provider->GetCoreInterstitialImpressionData())
            impressionRevenue = data->Revenue.value_or(0.0);

    std::string systemCause;
    bool allowed = false;
    bool popupAllowed = false;
    // The first half covers full-screen ads of any system, the second this system's own ad. An
    // open request whose source is None is still waiting and doesn't count, so a newer one may
    // replace it.
    const bool showing = IsAdShowing() || (m_requestOpen && m_source != Source::None);
    if (m_adsEnabled && !showing) {
        const CoolDownAnswer answer =
            m_adsCoolDownManager
                ? m_adsCoolDownManager->CanShowInterstitialAtLocation(
                      location, m_showConsecutiveAd, impressionRevenue, !providerReady, skipCoolDown)
                : CoolDownAnswer{false, false, CoolDownCause::GAME_SETTINGS_MISSING};
        allowed = answer.allowed;
        popupAllowed = answer.canShowAdBreakPopup;
        systemCause = answer.rejectionCause;
    }
    if (!allowed) {
        // A refusal answers its own caller only: a request already under way keeps its callback and the flag.
        if (!m_adsEnabled) systemCause = "ADS_NOT_ENABLED";
        // Comes last on purpose: when ads are disabled and one is showing as well, this cause is
        // the one reported.
        if (showing) systemCause = "AD_SHOWING_ALREADY";
        PostAdNoFill(AD_UNIT_TYPE_INTERSTITIAL, systemCause, "", "");
        InvokeGuarded<>("interstitial", onFinish);
        return;
    }
    // A request still waiting (no ad on screen) is ended before this one replaces it, so its caller hears.
    if (m_requestOpen) CallInterstitialCallback();

    m_adCallback = std::move(onFinish);
    m_requestOpen = true;
    // Each accepted request gets a number of its own; refused ones leave it unchanged.
    ++m_requestId;
    m_source = Source::None;
    m_startAnnounced = false;
    m_endAnnounced = false;
    m_currentProviderInUse = provider;
    m_currentAdLocation = location;
    if (CanShowAdBreakPopup(popupAllowed, providerReady, xPromoReady)) {
        ShowAdBreakPopup();
        // With the popup up, its callbacks carry the request on. If it could not be shown the
        // handle is empty, and the ad follows directly.
        if (m_adBreakPopup.Get()) return;
    }
    ShowInterstitialAd({});
}

// The break is announced just when an ad is likely to follow: the provider is ready, or
// cross-promotion is ready and allowed to fill in for it.
bool AdSystemInterstitials::CanShowAdBreakPopup(bool popupAllowed, bool providerReady,
                                                bool xPromoReady) const {
    if (!popupAllowed || !m_delegate || !m_delegate->GetAdBreakPopup()) return false;
    return providerReady ||
           (xPromoReady && m_xPromoManager && m_xPromoManager->IsInterstitialNoFillAllowed());
}

void AdSystemInterstitials::ShowAdBreakPopup() {
    UI::AdBreakPopup* popup = ZVCore::PopUpBase::ShowPopup<UI::AdBreakPopup>(
        m_delegate->GetAdBreakPopup(), WhileAlive([this] { ClearAdBreakPopup(); }));
    if (!popup) {
        AdsWarning("the ad-break popup could not be shown; the interstitial goes ahead without it");
        return;
    }
    m_adBreakPopup = *popup;
    // One callback shows the ad, the other ends the request without one; either way the caller
    // gets an answer.
    popup->Initialize(ForThisRequest([this] { ShowInterstitialAd({}); }),
                      ForThisRequest([this] { CallInterstitialCallback(); }));
}

void AdSystemInterstitials::ClearAdBreakPopup() {
    m_adBreakPopup = {};
}

void AdSystemInterstitials::ShowInterstitialAd(std::string systemCause) {
    // Protects against a second call for the same request, and against one that arrives after the
    // request was ended.
    if (!m_requestOpen || m_source != Source::None) return;
    // The way out for the player is timed from here, before it is known whether an ad appears, so
    // it also covers an ad that is accepted but never reports its end.
    const bool canClear = m_delegate && m_delegate->GetInterstitialClearPrefab();
    if (canClear && !m_clearPopupRoutine.IsRunning())
        m_clearPopupRoutine = RunRoutine(ShowInterstitialClearPopUp());
    // Decided before the ad is shown, since AdFinishedEvent needs the answer when it ends.
    CheckProbabilityForConsecutiveAd();
    std::string mediatorCause;
    std::string xPromoCause;
    // Cross-promotion first competes with the provider's ad; the last attempt, with `true`, is the
    // substitute when the provider has none. Both write to the same cause, so a cause from the
    // later attempt replaces the earlier one.
    if (TryShowXPromoAd(false, xPromoCause))
        m_source = Source::XPromo;
    else if (TryShowProviderAd(mediatorCause))
        m_source = Source::Provider;
    else if (TryShowXPromoAd(true, xPromoCause))
        m_source = Source::XPromo;
    if (m_source != Source::None) {
        // From here on other requests are refused as already showing, until the request ends.
        SetAdShowing(true);
        return;
    }
    PostAdNoFill(AD_UNIT_TYPE_INTERSTITIAL, systemCause, mediatorCause, xPromoCause);
    // Nothing on screen and no clear popup to close: the caller is answered now rather than never.
    if (!canClear || !m_clearPopupRoutine.IsRunning()) CallInterstitialCallback();
}

// With `noFill` false the source itself decides whether it may take the place of the provider's
// ad; with true it has to be allowed to stand in for a missing one. Returns true if the request
// now belongs to cross-promotion.
bool AdSystemInterstitials::TryShowXPromoAd(bool noFill, std::string& cause) {
    if (!m_xPromoManager || !m_xPromoManager->IsXPromoEnabled()) {
        cause = "XPROMO_NOT_ENABLED";
        return false;
    }
    if (!m_xPromoManager->IsDeviceSupported()) {
        cause = "XPROMO_NOT_SUPPORTED";
        return false;
    }
    if (!m_xPromoManager->IsInterstitialAdAvailable()) {
        cause = "XPROMO_AD_NOT_READY";
        return false;
    }
    std::string adId;
    bool providerNoFill = false;
    if (noFill) {
        if (!m_xPromoManager->IsInterstitialNoFillAllowed()) {
            cause = "XPROMO_NO_FILL_IS_NOT_ALLOWED";
            return false;
        }
        adId = GenerateUniqueAdId("XPromoIntNoFill");
        providerNoFill = true;
    } else {
        // This refusal is a choice in the provider's favour, so no cause is written.
        if (!m_xPromoManager->CanDisplayInterstitialAd(m_currentProviderInUse.get())) return false;
        const auto data = m_currentProviderInUse ? m_currentProviderInUse->GetCoreInterstitialImpressionData()
                                                 : std::nullopt;
        // Reuses the identifier of the provider's ad that it displaces; without impression data a
        // new one is made.
        adId = data ? data->AdUnitIdentifier : GenerateUniqueAdId("XPromoInt");
    }
    m_xPromoManager->ShowInterstitialAd(
        adId, m_currentAdLocation, m_currentProviderInUse.get(), providerNoFill,
        WhileAlive([this] { SendSelvarAdEvent(AdInteraction::SHOWN, true, GetWaterfallIndex()); }));
    // In simulation mode the source was asked but no real ad counts as shown, so the answer is
    // false and ShowInterstitialAd goes on to the provider.
    return !m_xPromoManager->SimulationMode();
}

bool AdSystemInterstitials::TryShowProviderAd(std::string& cause) {
    // Checked again because the ad-break popup may have been up for a while since the first check.
    if (!m_currentProviderInUse || !m_currentProviderInUse->IsInterstitialReady()) {
        cause = "NO_FILL";
        return false;
    }
    m_currentProviderInUse->ShowInterstitial(
        m_currentAdLocation,
        WhileAlive([this] { SendSelvarAdEvent(AdInteraction::SHOWN, false, GetWaterfallIndex()); }));
    return true;
}

// Decides whether a second ad follows this one. A decision already made is kept and not drawn
// again.
void AdSystemInterstitials::CheckProbabilityForConsecutiveAd() {
    const auto adSettings = CurrentAdSettings();
    if (!adSettings || !adSettings->enableDoubleIntSystem || m_showConsecutiveAd) return;
    const float r = eng::Random::Value();
    std::shared_ptr<ZVGameSettings::GameSettings::InterstitialLocation> entry;
    if (adSettings->interstitialLocationSettings)
        for (const auto& candidate : *adSettings->interstitialLocationSettings)
            if (candidate && candidate->location &&
                candidate->location->find(m_currentAdLocation) != std::string::npos) {
                entry = candidate;
                break;
            }
    // Without an entry the answer is no. With a probability of 0.25, a draw of 0.2 gives a second
    // ad and 0.25 does not.
    m_showConsecutiveAd = entry && r < entry->probability;
}

// Ends the request: lowers the flag, removes both popups, announces a failure if one is due, and
// resets the state. The callback comes last, so one that asks for the next interstitial starts
// from a clean state and its new request isn't wiped.
void AdSystemInterstitials::CallInterstitialCallback() {
    if (m_source != Source::None || m_requestOpen) SetAdShowing(false);
    ClearInterstitialClearPopUp();
    if (UI::AdBreakPopup* popup = m_adBreakPopup.Get()) {
        // The handle is emptied before Close, so nothing that runs during the close finds this
        // popup again.
        m_adBreakPopup = {};
        popup->Close(false);
    }
    // A start without an end releases input blocking and audio as a failure.
    if (m_startAnnounced && !m_endAnnounced) AdEvents::SendAdFailedShowEvent();
    m_requestOpen = false;
    m_source = Source::None;
    m_startAnnounced = false;
    m_endAnnounced = false;
    Callback callback = std::exchange(m_adCallback, nullptr);
    InvokeGuarded<>("interstitial", callback);
}

eng::Routine AdSystemInterstitials::ShowInterstitialClearPopUp() {
    co_await eng::WaitRealSeconds(INTERSTITIAL_CLEAR_POP_UP_WAIT_TIME);
    // The request may have ended during the wait; then there is nothing left to clear.
    if (!m_delegate || !m_requestOpen) co_return;
    const eng::Template prefab = m_delegate->GetInterstitialClearPrefab();
    UI::ClearInterstitialPopUp* popup = ZVCore::PopUpBase::ShowPopup<UI::ClearInterstitialPopUp>(
        prefab, ForThisRequest([this] { ClearInterstitialAd(); }));
    if (popup) {
        m_clearInterstitialPopUp = *popup;
        co_return;
    }
    AdsWarning("the clear-interstitial popup could not be shown");
    // Nothing to close and nothing on screen: answer the caller now.
    if (m_source == Source::None) {
        // CallInterstitialCallback stops m_clearPopupRoutine, which is this very routine. Emptying
        // the handle first keeps it from stopping itself midway.
        m_clearPopupRoutine = {};
        CallInterstitialCallback();
    }
}

void AdSystemInterstitials::ClearInterstitialAd() {
    // The popup is closing by itself; with the handle empty, ClearInterstitialClearPopUp won't
    // destroy it as well.
    m_clearInterstitialPopUp = {};
    if (!m_requestOpen) return;
    CallInterstitialCallback();
    if (m_currentProviderInUse) m_currentProviderInUse->ClearInterstitial();
}

void AdSystemInterstitials::ClearInterstitialClearPopUp() {
    // Covers both stages: the wait before the popup appears, and the popup itself.
    StopRoutine(m_clearPopupRoutine);
    if (UI::ClearInterstitialPopUp* popup = m_clearInterstitialPopUp.Get()) {
        m_clearInterstitialPopUp = {};
        eng::Destroy(&popup->Owner());
    }
}

void AdSystemInterstitials::HandleProviderLoadFailed(const std::string& /*error*/) {
    // A load failure ends only a request that waits on the provider with nothing on screen.
    if (m_requestOpen && m_source == Source::None && !m_adBreakPopup.Get()) CallInterstitialCallback();
}

void AdSystemInterstitials::HandleShowFailed(Source source) {
    if (!m_requestOpen || m_source != source) {
        AdsWarning("an interstitial show failure arrived with no such interstitial showing; ignored");
        return;
    }
    // Keeps CallInterstitialCallback from announcing the failure too, so that the event below is
    // sent once whether or not a start was announced.
    m_endAnnounced = true;
    CallInterstitialCallback();
    AdEvents::SendAdFailedShowEvent();
}

void AdSystemInterstitials::HandleStarted(Source source) {
    // A repeated start is ignored, so each request announces at most one.
    if (!m_requestOpen || m_source != source || m_startAnnounced) return;
    m_startAnnounced = true;
    AdEvents::SendAdStartedShowEvent();
}

// Reports a finished ad, then either answers the caller or goes straight on to the second ad. The
// CLOSED event is sent first, while the provider and location still describe the ad that ended.
void AdSystemInterstitials::AdFinishedEvent(bool isXPromoAd) {
    SendSelvarAdEvent(AdInteraction::CLOSED, isXPromoAd, 0);
    if (isXPromoAd && IsXPromoSimulationMode()) return;
    if (!isXPromoAd) SentrixAdsTracker::SentrixAdWatchedEvent();
    if (Umbrella::CoreAccess* core = Umbrella::Core())
        core->SetInt(ZVCore::BucketUseStats::INTERSTITIALS_WATCHED,
                     core->GetInt(ZVCore::BucketUseStats::INTERSTITIALS_WATCHED, 0) + 1);
    // Set before the request is ended, or CallInterstitialCallback would report this ad as failed.
    m_endAnnounced = true;
    AdEvents::SendInterstitialAdShownEvent(m_currentAdLocation);
    AdEvents::SendAdShownEvent(m_currentAdLocation);
    if (!m_showConsecutiveAd) {
        CallInterstitialCallback();
        return;
    }
    // The caller's callback moves over to the second ad, so it hears once, after both. That is why
    // the state is reset by hand here and not through CallInterstitialCallback.
    Callback callback = std::exchange(m_adCallback, nullptr);
    m_requestOpen = false;
    m_source = Source::None;
    m_startAnnounced = false;
    m_endAnnounced = false;
    // Needed before the next call, which would otherwise refuse with AD_SHOWING_ALREADY.
    SetAdShowing(false);
    ClearInterstitialClearPopUp();
    TryToShowInterstitial(m_currentAdLocation, std::move(callback), false);
    // Cleared after the call, because the cool-down check inside it has to be told that this is
    // the consecutive ad.
    m_showConsecutiveAd = false;
}

void AdSystemInterstitials::OnGameStarted() {
    m_isGameStarted = true;
    // The first game start closes the splash window for good. Clearing the flag below keeps the
    // destructor from unsubscribing a second time.
    ZVGameCore::GameCoreEvents::GameStageStarted.Unsubscribe(this, &AdSystemInterstitials::OnGameStarted);
    m_gameStartedSubscribed = false;
}

namespace {
constexpr const char* SPLASH_EVENT_NAME = "AdSystemInterstitials.TryShowSplashAd";
} // namespace

// The queue may hold this event longer than the system lives, so the function checks the lifetime
// before touching any member. Once the system has gone, it uses the owner address just as a key to
// remove its own entry.
ZVCore::EventsQueue::Event AdSystemInterstitials::SplashEvent() {
    const void* owner = this;
    return ZVCore::EventsQueue::Event(owner, SPLASH_EVENT_NAME, [this, owner, alive = Lifetime()] {
        // The attempt waits for the next frame: the queue may run this while the program tears down.
        if (!alive.expired()) {
            m_splashAttemptDue = true;
            return;
        }
        if (ZVCore::EventsQueue* queue = StartupQueue())
            queue->Unsubscribe(ZVCore::EventsQueue::Event(owner, SPLASH_EVENT_NAME, nullptr));
    });
}

void AdSystemInterstitials::SubscribeSplash() {
    if (ZVCore::EventsQueue* queue = StartupQueue())
        (void)queue->Subscribe(SplashEvent(), SPLASH_INTERSTITIAL_PRIORITY);
}

void AdSystemInterstitials::UnsubscribeSplash() {
    if (ZVCore::EventsQueue* queue = StartupQueue()) queue->Unsubscribe(SplashEvent());
}

void AdSystemInterstitials::Update() {
    // Resets the flag as it reads it, so one run of the queue's event leads to one attempt.
    if (std::exchange(m_splashAttemptDue, false)) TryShowSplashAd();
}

void AdSystemInterstitials::TryShowSplashAd() {
    if (CanShowSplashAd()) {
        // Set before the attempt, so even a refused splash ad isn't tried again.
        m_isSplashAdShowAttempted = true;
        TryToShowInterstitial(SPLASH_INTERSTITIAL_LOCATION, nullptr, true);
    }
    // Leaves the queue whether or not an ad was shown; the next ready event subscribes again.
    UnsubscribeSplash();
}

bool AdSystemInterstitials::CanShowSplashAd() {
    if (m_isSplashAdShowAttempted || m_isGameStarted || IsAdShowing()) return false;
    const auto adSettings = CurrentAdSettings();
    if (!adSettings || !adSettings->splashInterstitialSettings) return false;
    const auto& splash = *adSettings->splashInterstitialSettings;
    Umbrella::CoreAccess* core = Umbrella::Core();
    const ZVCore::UseStatsManager* stats = core ? core->GetUseStats() : nullptr;
    const std::int32_t boots = stats ? stats->GetNumberOfBoots() : 0;
    // Values below 1 switch the splash ad off and also keep the remainder from dividing by zero.
    // With a start after 3 boots and every 2, boots 4, 6 and 8 qualify, while 3 does not. Without
    // use stats the count is 0, which is refused.
    if (splash.showEveryXBoots < 1 || splash.startShowingAfterBoots < 1 ||
        boots < splash.startShowingAfterBoots || boots % splash.showEveryXBoots != 0)
        return false;
    if (!CanShowInterstitial(SPLASH_INTERSTITIAL_LOCATION, true)) return false;
    const AdsProviderPtr provider =
        m_providersWaterfall ? m_providersWaterfall->GetWinningProviderToUse() : nullptr;
    // The provider itself must be ready; a cross-promotion ad alone doesn't justify a splash
    // attempt.
    return provider && provider->IsInterstitialReady();
}

// Asks the cool-down without opening a request, and assumes no revenue.
bool AdSystemInterstitials::CanShowInterstitial(const std::string& location, bool skipCoolDown) {
    if (!m_adsEnabled || !m_adsCoolDownManager) return false;
    return m_adsCoolDownManager
        ->CanShowInterstitialAtLocation(location, m_showConsecutiveAd, 0.0, false, skipCoolDown)
        .allowed;
}

} // namespace ZVAds
