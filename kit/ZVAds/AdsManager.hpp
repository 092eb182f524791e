// Component on the persistent object "AdsManager": builds the interstitial, rewarded, banner and native
// systems, gives each the providers the settings name for its format, and forwards the per-frame update,
// pause, enable and consent to the providers and the game's requests to the systems. Needs eng_core and
// the ad systems.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/render/Colour.hpp"
#include "kit/ZVAds/AdSystemBanners.hpp"
#include "kit/ZVAds/AdSystemInterstitials.hpp"
#include "kit/ZVAds/AdSystemRewardVideos.hpp"
#include "kit/ZVAds/AdsProviderWaterfall.hpp"
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ZVAds {

class AdsInterface;

class AdsManager : public eng::Component {
public:
    using VideoResult = ZVCore::AdVideoResult;
    using BannerSize = ZVAds::BannerSize;
    using BannerPosition = ZVAds::BannerPosition;

    static constexpr const char* OBJECT_NAME = "AdsManager";

    AdsManager();
    ~AdsManager() override;

    void Initialise(AdsInterface* rewardedVideoDelegate, AdsInterface* interstitialDelegate,
                    AdsInterface* bannerDelegate, AdsInterface* nativeAdDelegate,
                    XPromoAdSource* xPromoManager);
    void CoreInitialisationCompleted();
    void DoOnApplicationPause(bool paused);

    [[nodiscard]] bool CanShowInterstitial(std::string_view location, bool skipCoolDown) const;
    // The callback runs exactly once per request.
    void TryToShowInterstitial(std::string_view location, std::function<void()> finished, bool skipCoolDown);
    // The callback hears exactly one result per request.
    void ShowRewardAdAd(std::string_view location, std::function<void(VideoResult)> result);
    void EnableBannerAds(bool enabled);
    void SetBannerSizeToRegular();
    // Also the regular size.
    void SetBannerSizeToRectangular() { SetBannerSizeToRegular(); }
    void SetBannerSize(BannerSize size);
    void SetBannerPosition(BannerPosition pos);
    void SetBannerBackgroundColor(const eng::Colour& colour);
    void ShowNativeAd(std::string_view location, const std::any& nativeObject,
                      std::function<void()> onAdShowCompleted);
    void SetAdsEnabled(bool enabled);
    // The consent event's handler: every provider hears it; one that throws does not stop the others.
    void SetConsent(bool canTrack);
    // The market's inventory-fetched handler.
    void HandleProductsStateUpdated();

    [[nodiscard]] const AdsProviderList& GetProvidersInProject() const noexcept { return m_providersToUse; }
    [[nodiscard]] const AdsProviderList& GetAdsProviders() const noexcept { return m_providersToUse; }
    [[nodiscard]] AdSystemInterstitials* Interstitials() const noexcept { return m_intsSystem.get(); }
    [[nodiscard]] AdSystemRewardVideos* RewardVideos() const noexcept { return m_rvsSystem.get(); }
    [[nodiscard]] AdSystemBanners* Banners() const noexcept { return m_bannersSystem.get(); }
    [[nodiscard]] AdSystemNative* Native() const noexcept { return m_nativeSystem.get(); }

protected:
    void OnFirstFrame() override { SetAdsEnabled(true); }
    void OnUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

    AdsProviderList m_providersToUse;

private:
    void GetAdSystemProvider(AdSystemBase& adSystem,
                             const std::function<void(const AdsProviderList&)>& receiver);

    std::unique_ptr<AdSystemInterstitials> m_intsSystem;
    std::unique_ptr<AdSystemRewardVideos> m_rvsSystem;
    std::unique_ptr<AdSystemBanners> m_bannersSystem;
    std::vector<AdSystemBase*> m_adSystems;
    std::unique_ptr<AdSystemNative> m_nativeSystem;
    std::unique_ptr<AdsProviderChecker> m_providerChecker;
};

} // namespace ZVAds
