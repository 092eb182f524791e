/*
 * Drives the banner and native ad systems from provider events and timers. For banners, every
 * route to a new banner ends in LoadBanner, which takes the banner down if ads are off, picks the
 * winning provider, and either asks it for a banner or starts the reload timer.
 * m_bannerLoadingOrShowing keeps a provider from being asked twice, and the provider in use is
 * cleared together with it in DestroyBanner. For natives, ShowNativeAd stores one callback, and
 * the provider's failure or finish event answers it later. Initialise has to run first, since it
 * creates the waterfall that the other methods test for.
 */
#include "kit/ZVAds/AdSystemBanners.hpp"

#include "engine/ui/Canvas.hpp"
#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVAds/AdsLog.hpp"
#include "kit/ZVCore/Input/AdEvents.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"

#include <algorithm>
#include <utility>

namespace ZVAds {

// ---- banners ----

AdSystemBanners::~AdSystemBanners() {
    // WaitLoadBanner uses members of this class, so it is stopped here, while they still exist,
    // ahead of the base destructor's own clean-up.
    StopRoutine(m_reloadRoutine);
}

void AdSystemBanners::Initialise(const AdsProviderList& adsProvider, XPromoAdSource* xPromoManager,
                                 IDelegate* del) {
    AdSystemBase::Initialise(adsProvider, xPromoManager);
    // Fills the waterfall and deals the providers their banner role before the subscriptions below
    // are made.
    InitialiseProviders(adsProvider);
    m_delegate = del;
    Listen(AdsProviderBase::OnBannerAdLoadedEvent, [this] {
        // A successful load ends the back-off: after failures had raised the wait to 80 seconds,
        // for example, the next one is 10 again.
        m_adReloadTime = AD_RELOAD_WAIT_TIME;
        StartReloadRoutine();
        // A load asked for earlier can complete after banners were switched off; its banner is
        // taken down at once.
        if (!m_bannerAdsEnabled) DestroyBanner();
    });
    Listen(AdsProviderBase::OnBannerAdLoadFailedEvent, [this](const std::string&) {
        StartReloadRoutine();
        // Frees the slot, so that LoadBanner may ask a provider again when the timer fires.
        m_bannerLoadingOrShowing = false;
    });
    Listen(AdsProviderBase::OnBannerAdClickedEvent,
           [this] { SendSelvarAdEvent(AdInteraction::CLICKED, false, 0); });
    Listen(AdsProviderBase::OnBannerAdScreenPresentedEvent,
           [this] { SendSelvarAdEvent(AdInteraction::SHOWN, false, 0); });
    Listen(AdsProviderBase::OnBannerAdScreenDismissedEvent, [this] {
        SendSelvarAdEvent(AdInteraction::CLOSED, false, 0);
        m_bannerLoadingOrShowing = false;
        StartReloadRoutine();
    });
    Listen(ZVCore::AdEvents::OnFullscreenAdStartedEvent,
           [this](const std::string& name) { OnAdStarted(name); });
    Listen(ZVCore::AdEvents::OnFullscreenAdFinishedEvent, [this](int adType) { OnAdFinished(adType); });
}

void AdSystemBanners::InitialiseProviders(const AdsProviderList& adsProvider) {
    FillWaterfall<AdsProviderBannersWaterfall>(adsProvider);
}

void AdSystemBanners::DealProviderAd() {
    if (!m_providersWaterfall) return;
    for (const AdsProviderPtr& provider : m_providersWaterfall->GetListOfProviders())
        provider->DealBanners();
}

std::shared_ptr<AdSchema> AdSystemBanners::GetNewAdSchema(bool isXPromoAd) {
    return MakeAdBannerSchema(GetMediatorName(isXPromoAd));
}

void AdSystemBanners::SetAdsEnabled(bool enabled) {
    m_adsEnabled = enabled;
    if (!enabled) DestroyBanner();
}

void AdSystemBanners::SetBannerSize(BannerSize size) {
    if (!m_providersWaterfall) return;
    for (const AdsProviderPtr& provider : m_providersWaterfall->GetListOfProviders())
        provider->SetBannerSize(size);
}

void AdSystemBanners::SetBannerPosition(BannerPosition pos) {
    if (!m_providersWaterfall) return;
    for (const AdsProviderPtr& provider : m_providersWaterfall->GetListOfProviders())
        provider->SetBannerPosition(pos);
}

void AdSystemBanners::SetBannerBackgroundColor(const eng::Colour& color) {
    if (!m_providersWaterfall) return;
    for (const AdsProviderPtr& provider : m_providersWaterfall->GetListOfProviders())
        provider->SetBannerBackgroundColor(color);
}

void AdSystemBanners::EnableBannerAds(bool enabled) {
    // A call made while a full-screen ad shows is ignored as a whole: the flag keeps its old value
    // and nothing is loaded or destroyed.
    if (enabled == m_bannerAdsEnabled || IsAdShowing()) return;
    m_bannerAdsEnabled = enabled;
    // Serves both directions, because LoadBanner destroys the banner when the new flag is false.
    LoadBanner();
}

void AdSystemBanners::LoadBanner() {
    // Either switch is enough to take the banner down: m_adsEnabled covers ads as a whole,
    // m_bannerAdsEnabled just this format.
    if (!m_adsEnabled || !m_bannerAdsEnabled) {
        DestroyBanner();
        return;
    }
    // Must come before the test below, since it may change the provider and clear
    // m_bannerLoadingOrShowing, which is what lets a new winner load at once.
    SelectPossibleWinningAdProviderFromWaterfall();
    if (!m_bannerLoadingOrShowing && m_currentProviderInUse && !IsAdShowing()) {
        m_currentProviderInUse->LoadBanner();
        m_bannerLoadingOrShowing = true;
        ShowBannerBackground();
        return;
    }
    StartReloadRoutine();
}

void AdSystemBanners::SelectPossibleWinningAdProviderFromWaterfall() {
    if (!m_providersWaterfall) return;
    const AdsProviderPtr winner = m_providersWaterfall->GetWinningProviderToUse();
    // With no winner and nothing in use there is nothing to compare; LoadBanner then falls through
    // to the reload timer.
    if (!winner && !m_currentProviderInUse) {
        m_bannerLoadingOrShowing = false;
        return;
    }
    // Compared by provider name. If the same provider wins again, the banner it is loading or
    // showing is left undisturbed.
    if (!AdsProviderBase::DoProvidersNamesMatch(winner.get(), m_currentProviderInUse.get())) {
        // The outgoing provider's banner is hidden before the pointer is replaced; afterwards this
        // system would no longer know which one to hide.
        if (m_bannerLoadingOrShowing && m_currentProviderInUse)
            m_currentProviderInUse->SetBannersVisible(false);
        m_bannerLoadingOrShowing = false;
        m_currentProviderInUse = winner;
    }
}

void AdSystemBanners::StartReloadRoutine() {
    // At most one timer runs at a time, so several events close together don't stack up loads.
    if (m_reloadRoutine.IsRunning() || IsAdShowing()) return;
    m_reloadRoutine = RunRoutine(WaitLoadBanner());
}

eng::Routine AdSystemBanners::WaitLoadBanner() {
    co_await eng::WaitRealSeconds(m_adReloadTime);
    // A full-screen ad may have started during the wait; the load is held back until it has gone.
    co_await eng::WaitWhile([] { return AdSystemBase::IsAdShowing(); });
    // Doubled before the load, so the next wait is already the longer one if this load fails.
    // Starting from 10, successive failures wait 10, 20, 40, 80, 160 and 320 seconds; then 640 is
    // cut back to 320.
    m_adReloadTime = std::min(m_adReloadTime * 2.0f, MAX_AD_RELOAD_WAIT_TIME);
    LoadBanner();
    m_reloadRoutine = {};
}

void AdSystemBanners::OnAdStarted(const std::string& adsProviderName) {
    if (!m_currentProviderInUse) return;
    StopRoutine(m_reloadRoutine);
    // An ad from the banner's own provider leaves the banner in place. An unnamed source counts as
    // a different one, so its ad takes the banner down.
    if (adsProviderName.empty() || adsProviderName != m_currentProviderInUse->GetProviderName()) {
        // Remembered for OnAdFinished, which brings banners back just when this handler took them
        // down.
        m_bannerDestroyedOnAdPlayed = true;
        DestroyBanner();
    }
}

void AdSystemBanners::OnAdFinished(int /*adType*/) {
    if (!m_adsEnabled || !m_bannerAdsEnabled || !m_bannerDestroyedOnAdPlayed) return;
    if (m_providersWaterfall)
        for (const AdsProviderPtr& provider : m_providersWaterfall->GetListOfProviders())
            provider->LoadBanner();
    StartReloadRoutine();
    m_bannerDestroyedOnAdPlayed = false;
}

// Asks every provider in the waterfall, not just the current one, because OnAdFinished may have
// started loads on several. A pending reload timer is left running; LoadBanner checks the switches
// again when it fires.
void AdSystemBanners::DestroyBanner() {
    if (!m_providersWaterfall) return;
    for (const AdsProviderPtr& provider : m_providersWaterfall->GetListOfProviders())
        provider->DestroyBanner();
    m_bannerLoadingOrShowing = false;
    m_currentProviderInUse = nullptr;
    // The background is hidden and kept, so ShowBannerBackground can switch the same object on
    // again.
    if (eng::Object* background = m_bannerBackground.Get()) background->SetActive(false);
}

void AdSystemBanners::ShowBannerBackground() {
    // The prefab is instantiated once; later calls find the object through the handle and just
    // activate it.
    if (eng::Object* background = m_bannerBackground.Get()) {
        background->SetActive(true);
        return;
    }
    if (!m_delegate) return;
    const eng::Template prefab = m_delegate->GetBannerBackgroundPrefab();
    if (!prefab) return;
    // Under the core canvas, so it is laid out and drawn with the other UI.
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    eng::Canvas* canvas = core ? core->GetCanvas() : nullptr;
    eng::Object* background = prefab.Instantiate(canvas ? &canvas->Owner() : nullptr);
    if (!background) return;
    m_bannerBackground = *background;
    background->SetActive(m_bannerAdsEnabled);
}

// ---- natives ----

void AdSystemNative::Initialise(const AdsProviderList& adsProvider, XPromoAdSource* xPromoManager,
                                IDelegate* del) {
    AdSystemBase::Initialise(adsProvider, xPromoManager);
    InitialiseProviders(adsProvider);
    m_delegate = del;
    Listen(AdsProviderBase::OnNativeAdLoadFailedEvent, [this](const std::string& error) {
        // Answers the waiting caller first. AdShowFailEvent calls the same method again, but by
        // then the stored callback is empty.
        CallNativeCallBack();
        AdShowFailEvent(error, false);
        StartLoadDelay();
    });
    Listen(AdsProviderBase::OnNativeAdClickedEvent, [this] { AdClickedEvent(false); });
    Listen(AdsProviderBase::OnNativeAdFinishedEvent, [this](const std::string&) { AdFinishedEvent(false); });
}

void AdSystemNative::InitialiseProviders(const AdsProviderList& adsProvider) {
    FillWaterfall<AdsProviderNativeWaterfall>(adsProvider);
}

void AdSystemNative::DealProviderAd() {
    if (!m_providersWaterfall) return;
    for (const AdsProviderPtr& provider : m_providersWaterfall->GetListOfProviders())
        provider->DealNatives();
}

std::shared_ptr<AdSchema> AdSystemNative::GetNewAdSchema(bool isXPromoAd) {
    return MakeAdNativeSchema(GetMediatorName(isXPromoAd));
}

void AdSystemNative::SetAdsEnabled(bool enabled) {
    m_adsEnabled = enabled;
    if (!enabled) DestroyNativeAd();
}

void AdSystemNative::EnableNativeAds(bool enabled) {
    if (enabled == m_nativeAdsEnabled) return;
    m_nativeAdsEnabled = enabled;
    LoadNative();
}

// Chooses the provider afresh on each call. While none wins, it tries again through LoadDelay,
// every 3 seconds.
void AdSystemNative::LoadNative() {
    if (!m_providersWaterfall) return;
    m_currentProviderInUse = m_providersWaterfall->GetWinningProviderToUse();
    if (m_currentProviderInUse)
        m_currentProviderInUse->LoadNativeAd();
    else
        StartLoadDelay();
}

void AdSystemNative::StartLoadDelay() {
    if (m_loadDelayRoutine.IsRunning()) return;
    m_loadDelayRoutine = RunRoutine(LoadDelay());
}

eng::Routine AdSystemNative::LoadDelay() {
    co_await eng::WaitRealSeconds(LOAD_DELAY);
    // The handle is cleared before LoadNative, because StartLoadDelay refuses to start while it is
    // running; the other way round, the retries would stop after the first.
    m_loadDelayRoutine = {};
    LoadNative();
}

void AdSystemNative::ShowNativeAd(const std::string& location, const std::any& nativeAdView,
                                  Callback onFinish) {
    m_currentProviderInUse = m_providersWaterfall ? m_providersWaterfall->GetWinningProviderToUse() : nullptr;
    // A newer request answers the one it replaces.
    if (m_adCallback) CallNativeCallBack();
    m_adCallback = std::move(onFinish);
    if (!m_adsEnabled) {
        CallNativeCallBack();
        return;
    }
    // Set before the provider is asked, since AdFinishedEvent reports this location.
    m_currentAdLocation = location;
    if (!m_currentProviderInUse) {
        PostAdNoFill(AD_UNIT_TYPE_NATIVE, "", "NO_FILL", "XPROMO_NOT_ENABLED");
        // No provider can ever end it: the caller hears now.
        CallNativeCallBack();
        return;
    }
    // No callback is passed on: the stored one is answered by the finish or load-failure event.
    m_currentProviderInUse->ShowNativeAd(location, nativeAdView, nullptr);
}

void AdSystemNative::DestroyNativeAd() {
    if (m_currentProviderInUse) m_currentProviderInUse->DestroyNative();
    StartLoadDelay();
}

eng::Template AdSystemNative::GetNativeView() const {
    return m_delegate ? m_delegate->GetNativeView() : eng::Template();
}

void AdSystemNative::CallNativeCallBack() {
    // The member is emptied before the call, so a callback runs once, and one that asks for
    // another native ad can store its successor without losing it.
    Callback callback = std::exchange(m_adCallback, nullptr);
    InvokeGuarded<>("native ad", callback);
}

void AdSystemNative::AdShowFailEvent(const std::string& /*error*/, bool isXPromoAd) {
    // A simulated cross-promotion ad was not what the caller waited for, so its failure must not
    // end the request.
    if (isXPromoAd && IsXPromoSimulationMode()) return;
    CallNativeCallBack();
    AdEvents::SendAdFailedShowEvent();
}

void AdSystemNative::AdClickedEvent(bool isXPromoAd) {
    SendSelvarAdEvent(AdInteraction::CLICKED, isXPromoAd, 0);
}

void AdSystemNative::AdFinishedEvent(bool isXPromoAd) {
    SendSelvarAdEvent(AdInteraction::CLOSED, isXPromoAd, 0);
    if (isXPromoAd && IsXPromoSimulationMode()) return;
    CallNativeCallBack();
    AdEvents::SendAdShownEvent(m_currentAdLocation);
}

} // namespace ZVAds
