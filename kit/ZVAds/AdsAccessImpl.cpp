// The facade's ads area: forwards to the ads manager while its object exists.
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"

#include "engine/core/Handle.hpp"
#include "kit/ZVAds/AdsManager.hpp"

#include <utility>

namespace ZVCore {
namespace {

using ZVAds::AdsManager;

// Holds no ad state of its own: each call looks the manager up again, so the object can stay
// installed in the facade after the manager's component is gone.
class AdsAccessImpl final : public Umbrella::AdsAccess {
public:
    explicit AdsAccessImpl(AdsManager* adsManager) : m_adsManager(adsManager) {}

    // False is also the answer when there is no manager. The fixed false is skipCoolDown, so a
    // request through the facade does not ask to bypass the cool-down.
    bool CanShowInterstitialAd(std::string_view location) override {
        const AdsManager* ads = m_adsManager.Get();
        return ads && ads->CanShowInterstitial(location, false);
    }
    void ShowInterstitialAd(std::string_view location, std::function<void()> finished) override {
        if (AdsManager* ads = m_adsManager.Get())
            ads->TryToShowInterstitial(location, std::move(finished), false);
    }
    void ShowRewardAd(std::string_view location, std::function<void(AdVideoResult)> result) override {
        if (AdsManager* ads = m_adsManager.Get()) ads->ShowRewardAdAd(location, std::move(result));
    }
    void SetBannerAdsEnabled(bool enabled) override {
        if (AdsManager* ads = m_adsManager.Get()) ads->EnableBannerAds(enabled);
    }
    void SetBannerSizeToRegular() override {
        if (AdsManager* ads = m_adsManager.Get()) ads->SetBannerSizeToRegular();
    }
    void SetBannerSizeToRectangular() override {
        if (AdsManager* ads = m_adsManager.Get()) ads->SetBannerSizeToRectangular();
    }
    void SetBannerBackgroundColor(const eng::Colour& colour) override {
        if (AdsManager* ads = m_adsManager.Get()) ads->SetBannerBackgroundColor(colour);
    }
    // Three outcomes: an empty table when there is no manager, none when the manager exists but no
    // provider has a status, otherwise one entry per reporting provider, keyed by its name.
    std::optional<Hashtable> GetProvidersWaterfallStatus() override {
        const AdsManager* ads = m_adsManager.Get();
        if (!ads) return Hashtable();
        Hashtable statuses;
        for (const auto& provider : ads->GetAdsProviders()) {
            if (!provider) continue;
            if (std::optional<Value> status = provider->GetWaterfallStatusData())
                statuses.Set(provider->GetProviderName(), std::move(*status));
        }
        if (statuses.Empty()) return std::nullopt;
        return statuses;
    }

private:
    // A handle instead of a raw pointer, because the component can be destroyed first; Get() is
    // tested for null before each use.
    eng::Handle<AdsManager> m_adsManager;
};

} // namespace

void Umbrella::InitialiseAdsUmbrella(ZVAds::AdsManager* adsManager) {
    Umbrella& umbrella = Instance();
    // The first call wins: while an ads area is installed, a later call returns here and its
    // manager is ignored.
    if (umbrella.m_adsAccess) return;
    umbrella.m_adsAccess = std::make_unique<AdsAccessImpl>(adsManager);
}

} // namespace ZVCore
