/*
 * Runs the lifetime of the four ad systems and of the providers they share. Initialise has to come
 * first: it builds the systems, turns each one's waterfall names into providers and collects
 * those, without repeats, in one list. After that, game requests go to the single system for their
 * format, while frame, pause, enable and consent calls fan out over the provider list. Before
 * Initialise that list is empty and the system pointers are null, so forwarding does nothing and
 * requests that carry a callback are answered at once.
 */
#include "kit/ZVAds/AdsManager.hpp"

#include "engine/time/Time.hpp"
#include "kit/ZVAds/AdsInterface.hpp"
#include "kit/ZVAds/AdsLog.hpp"
#include "kit/ZVGDPR/GDPREvents.hpp"
#include "kit/ZVMarket/Events/MarketEvents.hpp"

#include <exception>
#include <string>
#include <utility>

namespace ZVAds {

AdsManager::AdsManager() = default;

AdsManager::~AdsManager() {
    // A set m_intsSystem doubles as the sign that Initialise ran, so a manager that was never
    // initialised has no subscriptions to undo. The handlers are bound to this object and must be
    // gone before it is.
    if (m_intsSystem) {
        ZVGDPR::GDPREvents::GDPRCanTrackEvent.Unsubscribe(this, &AdsManager::SetConsent);
        ZVMarket::Events::MarketEvents::InventoryFetched.Unsubscribe(this,
                                                                     &AdsManager::HandleProductsStateUpdated);
    }
    // The systems go before the providers they use.
    m_adSystems.clear();
    // The providers need no reset here: m_providersToUse is a member, so it is destroyed only
    // after this body has ended and the systems are gone.
    m_nativeSystem.reset();
    m_bannersSystem.reset();
    m_rvsSystem.reset();
    m_intsSystem.reset();
}

void AdsManager::Initialise(AdsInterface* rewardedVideoDelegate, AdsInterface* interstitialDelegate,
                            AdsInterface* bannerDelegate, AdsInterface* nativeAdDelegate,
                            XPromoAdSource* xPromoManager) {
    // Makes a second call harmless: rebuilding the systems would destroy the ones in use and
    // subscribe both handlers again.
    if (m_intsSystem) return;
    m_providerChecker = std::make_unique<AdsProviderChecker>();
    m_intsSystem = std::make_unique<AdSystemInterstitials>();
    m_rvsSystem = std::make_unique<AdSystemRewardVideos>();
    m_bannersSystem = std::make_unique<AdSystemBanners>();
    m_nativeSystem = std::make_unique<AdSystemNative>();
    // Plain pointers for the calls that go to every system; the unique_ptr members own the
    // objects, which is why the destructor empties this list first.
    m_adSystems = {m_intsSystem.get(), m_rvsSystem.get(), m_bannersSystem.get(), m_nativeSystem.get()};
    // The receivers capture this function's parameters by reference, so GetAdSystemProvider has to
    // run them before Initialise returns; they must not be stored for later.
    GetAdSystemProvider(*m_intsSystem, [&](const AdsProviderList& providers) {
        m_intsSystem->Initialise(providers, xPromoManager, interstitialDelegate);
    });
    GetAdSystemProvider(*m_rvsSystem, [&](const AdsProviderList& providers) {
        m_rvsSystem->Initialise(providers, xPromoManager, rewardedVideoDelegate);
    });
    GetAdSystemProvider(*m_bannersSystem, [&](const AdsProviderList& providers) {
        m_bannersSystem->Initialise(providers, xPromoManager, bannerDelegate);
    });
    GetAdSystemProvider(*m_nativeSystem, [&](const AdsProviderList& providers) {
        m_nativeSystem->Initialise(providers, xPromoManager, nativeAdDelegate);
    });
    // Subscribed last, when the lists both handlers walk are already filled.
    ZVGDPR::GDPREvents::GDPRCanTrackEvent.Subscribe(this, &AdsManager::SetConsent);
    ZVMarket::Events::MarketEvents::InventoryFetched.Subscribe(this, &AdsManager::HandleProductsStateUpdated);
}

// Hands the receiver the providers the settings name for this system. The receiver also runs with
// an empty list when no names are set, so the system is still initialised and can answer requests
// without a provider.
void AdsManager::GetAdSystemProvider(AdSystemBase& adSystem,
                                     const std::function<void(const AdsProviderList&)>& receiver) {
    const std::optional<std::vector<std::string>> names = adSystem.GetProvidersWaterfall();
    if (!names || names->empty()) {
        eng::Log(eng::LogLevel::Info, "ads", "the settings name no ad provider for " + adSystem.SystemName());
        receiver({});
        return;
    }
    m_providerChecker->GetAvailableProvider(*names, [&](const AdsProviderList& providers) {
        for (const AdsProviderPtr& provider : providers) {
            if (!provider) continue;
            bool known = false;
            // One provider may serve several formats. If the interstitial and the rewarded list
            // both name A, the first pass adds and initialises A and the second finds its name
            // here and skips it; a double entry would get every frame update and pause call twice.
            for (const AdsProviderPtr& used : m_providersToUse)
                known = known || used->GetProviderName() == provider->GetProviderName();
            if (known) continue;
            m_providersToUse.push_back(provider);
            provider->Init(&Owner());
        }
        if (providers.empty())
            AdsWarning("no provider the settings name for " + adSystem.SystemName() +
                       " exists; it shows no ads");
        // The whole list goes on, including providers already known from an earlier system: the
        // name check limits only the shared list and the Init call.
        receiver(providers);
    });
}

void AdsManager::CoreInitialisationCompleted() {
    for (AdSystemBase* system : m_adSystems)
        system->CoreInitialisationCompleted();
}

void AdsManager::DoOnApplicationPause(bool paused) {
    for (const AdsProviderPtr& provider : m_providersToUse)
        provider->OnApplicationPause(paused);
}

void AdsManager::OnUpdate() {
    if (m_intsSystem) m_intsSystem->Update();
    // Providers get unscaled time, so their timers do not follow the game's time scale.
    const float dt = eng::Time::UnscaledDeltaTime();
    for (const AdsProviderPtr& provider : m_providersToUse)
        provider->Update(dt);
}

void AdsManager::OnEnable() {
    for (const AdsProviderPtr& provider : m_providersToUse)
        provider->OnEnable();
}

void AdsManager::OnDisable() {
    for (const AdsProviderPtr& provider : m_providersToUse)
        provider->OnDisable();
}

bool AdsManager::CanShowInterstitial(std::string_view location, bool skipCoolDown) const {
    // Before Initialise the answer is false, whatever the location.
    return m_intsSystem && m_intsSystem->CanShowInterstitial(std::string(location), skipCoolDown);
}

void AdsManager::TryToShowInterstitial(std::string_view location, std::function<void()> finished,
                                       bool skipCoolDown) {
    // The caller may be holding the game until the callback comes, so a request that cannot be
    // passed on still completes, through InvokeGuarded, which tolerates an empty callback.
    if (!m_intsSystem) {
        AdsWarning("an interstitial was asked for before the ads were initialised; answered at once");
        InvokeGuarded<>("interstitial", finished);
        return;
    }
    m_intsSystem->TryToShowInterstitial(std::string(location), std::move(finished), skipCoolDown);
}

void AdsManager::ShowRewardAdAd(std::string_view location, std::function<void(VideoResult)> result) {
    if (!m_rvsSystem) {
        AdsWarning("a rewarded video was asked for before the ads were initialised; answered Failed");
        // Failed rather than Skipped: no video was offered, so the player did not turn one down.
        InvokeGuarded<VideoResult>("rewarded video", result, VideoResult::Failed);
        return;
    }
    m_rvsSystem->ShowRewardAd(std::string(location), std::move(result));
}

void AdsManager::EnableBannerAds(bool enabled) {
    if (m_bannersSystem) m_bannersSystem->EnableBannerAds(enabled);
}

void AdsManager::SetBannerSizeToRegular() {
    SetBannerSize(BannerSize::REGULAR);
}

void AdsManager::SetBannerSize(BannerSize size) {
    if (m_bannersSystem) m_bannersSystem->SetBannerSize(size);
}

void AdsManager::SetBannerPosition(BannerPosition pos) {
    if (m_bannersSystem) m_bannersSystem->SetBannerPosition(pos);
}

void AdsManager::SetBannerBackgroundColor(const eng::Colour& colour) {
    if (m_bannersSystem) m_bannersSystem->SetBannerBackgroundColor(colour);
}

void AdsManager::ShowNativeAd(std::string_view location, const std::any& nativeObject,
                              std::function<void()> onAdShowCompleted) {
    if (!m_nativeSystem) {
        // Completes the request without an ad, so a caller waiting for the end is not left
        // hanging.
        InvokeGuarded<>("native ad", onAdShowCompleted);
        return;
    }
    m_nativeSystem->ShowNativeAd(std::string(location), nativeObject, std::move(onAdShowCompleted));
}

void AdsManager::SetAdsEnabled(bool enabled) {
    for (AdSystemBase* system : m_adSystems)
        system->SetAdsEnabled(enabled);
}

void AdsManager::SetConsent(bool canTrack) {
    for (const AdsProviderPtr& provider : m_providersToUse) {
        // The try block sits inside the loop so that an exception costs only the one provider its
        // consent update; around the loop it would cut off all providers after it.
        try {
            provider->SetConsent(canTrack);
        } catch (const std::exception& error) {
            AdsError(std::string("a provider's consent handler threw: ") + error.what());
        } catch (...) {
            AdsError("a provider's consent handler threw");
        }
    }
}

void AdsManager::HandleProductsStateUpdated() {
    // The enable comes before the product update on purpose of order: whatever a system decides
    // from the new product state in ProductsStateUpdated is then not overwritten by this general
    // enable.
    SetAdsEnabled(true);
    for (AdSystemBase* system : m_adSystems)
        system->ProductsStateUpdated();
}

} // namespace ZVAds
