// Banners: keeps the winning provider's banner loaded and on screen while the game wants banners,
// chooses the provider again on a doubling real-time timer (with a ceiling), takes the banner down for
// another source's full-screen ad and brings it back after, and shows an optional background object.
// Natives have the same shape; no provider supplies them, so the native system never shows an ad.
// Needs the providers and the kit's routine runner.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Template.hpp"
#include "kit/ZVAds/AdSystemBase.hpp"

#include <any>
#include <functional>
#include <string>

namespace ZVAds {

// The banner system. Size, position and background colour are passed straight to the providers and
// not stored here, so setting them before Initialise has no effect. The load and show state
// changes through provider events, the reload timer and the full-screen ad events.
class AdSystemBanners final : public AdSystemBase {
public:
    using BannerPosition = ZVAds::BannerPosition;
    using BannerSize = ZVAds::BannerSize;

    // Supplies the optional background; an empty template means that no background is shown.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual eng::Template GetBannerBackgroundPrefab() = 0;
    };

    // Seconds of the first reload wait, and the value each successful load returns to.
    static constexpr float AD_RELOAD_WAIT_TIME = 10.0f;
    // The doubling reload wait stops growing here.
    static constexpr float MAX_AD_RELOAD_WAIT_TIME = 320.0f;

    AdSystemBanners() : AdSystemBase("Banners") {}
    ~AdSystemBanners() override;

    void Initialise(const AdsProviderList& adsProvider, XPromoAdSource* xPromoManager, IDelegate* del);
    void EnableBannerAds(bool enabled);
    void SetBannerSize(BannerSize size);
    void SetBannerSizeToRegular() { SetBannerSize(BannerSize::REGULAR); }
    void SetBannerSizeToRectangular() { SetBannerSize(BannerSize::RECTANGULAR); }
    void SetBannerPosition(BannerPosition pos);
    void SetBannerBackgroundColor(const eng::Colour& color);

    void InitialiseProviders(const AdsProviderList& adsProvider) override;
    void SetAdsEnabled(bool enabled) override;
    // LoadBanner looks at the switches again, so this call either takes the banner down or tries
    // to load one.
    void ProductsStateUpdated() override { LoadBanner(); }
    // Returns a reference into `placement`, so the result must be copied or used while that object
    // lives; GetProvidersWaterfall copies it.
    [[nodiscard]] const std::optional<std::vector<std::string>>& GetWaterfallFromAdsPlacementProvider(
        const ZVGameSettings::GameSettings::AdPlacementProviderWaterfall& placement) const override {
        return placement.banner;
    }
    void DealProviderAd() override;
    [[nodiscard]] std::shared_ptr<AdSchema> GetNewAdSchema(bool isXPromoAd) override;

    void LoadBanner();
    void DestroyBanner();

    [[nodiscard]] bool BannerAdsEnabled() const noexcept { return m_bannerAdsEnabled; }
    [[nodiscard]] bool BannerLoadingOrShowing() const noexcept { return m_bannerLoadingOrShowing; }
    [[nodiscard]] float AdReloadTime() const noexcept { return m_adReloadTime; }
    // True while a reload wait is pending.
    [[nodiscard]] bool ReloadRoutineHeld() const noexcept { return m_reloadRoutine.IsRunning(); }
    [[nodiscard]] eng::Object* BannerBackground() const noexcept { return m_bannerBackground.Get(); }

private:
    void SelectPossibleWinningAdProviderFromWaterfall();
    void StartReloadRoutine();
    eng::Routine WaitLoadBanner();
    void OnAdStarted(const std::string& adsProviderName);
    void OnAdFinished(int adType);
    void ShowBannerBackground();

    // Not owned; it has to stay valid for as long as banners can be loaded. Null is allowed and
    // means no background.
    IDelegate* m_delegate = nullptr;
    bool m_bannerAdsEnabled = false;
    // Set when a provider is asked for a banner, not when the banner appears. Cleared on load
    // failure, dismissal, a change of provider and DestroyBanner.
    bool m_bannerLoadingOrShowing = false;
    // Seconds for the next wait: doubled after each one, up to the ceiling.
    float m_adReloadTime = AD_RELOAD_WAIT_TIME;
    // The background created by ShowBannerBackground, kept for reuse while hidden.
    eng::Handle<eng::Object> m_bannerBackground;
    eng::RoutineHandle m_reloadRoutine;
    // Set when a full-screen ad from another source took the banner down, and cleared once
    // OnAdFinished has asked for banners again.
    bool m_bannerDestroyedOnAdPlayed = false;
};

// The native system. It holds one request at a time: a newer ShowNativeAd answers the previous
// caller before it stores its own callback. Loading repeats on a fixed delay, without the doubling
// that banners use.
class AdSystemNative final : public AdSystemBase {
public:
    using Callback = std::function<void()>;

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual eng::Template GetNativeView() = 0;
    };

    static constexpr const char* AD_UNIT_TYPE_NATIVE = "native";
    // Seconds between two attempts to find a provider.
    static constexpr double LOAD_DELAY = 3.0;

    AdSystemNative() : AdSystemBase("Native") {}

    void Initialise(const AdsProviderList& adsProvider, XPromoAdSource* xPromoManager, IDelegate* del);
    void EnableNativeAds(bool enabled);
    void LoadNative();
    // `onFinish` is also called when ads are disabled or no provider wins, so a caller may wait on
    // it without checking first.
    void ShowNativeAd(const std::string& location, const std::any& nativeAdView, Callback onFinish);
    void DestroyNativeAd();
    [[nodiscard]] eng::Template GetNativeView() const;

    void AdShowFailEvent(const std::string& error, bool isXPromoAd);
    void AdClickedEvent(bool isXPromoAd);
    void AdStartedEvent(bool /*isXPromoAd*/) {}
    void AdFinishedEvent(bool isXPromoAd);

    void InitialiseProviders(const AdsProviderList& adsProvider) override;
    void SetAdsEnabled(bool enabled) override;
    [[nodiscard]] const std::optional<std::vector<std::string>>& GetWaterfallFromAdsPlacementProvider(
        const ZVGameSettings::GameSettings::AdPlacementProviderWaterfall& placement) const override {
        return placement.native;
    }
    void DealProviderAd() override;
    [[nodiscard]] std::shared_ptr<AdSchema> GetNewAdSchema(bool isXPromoAd) override;

private:
    void CallNativeCallBack();
    void StartLoadDelay();
    eng::Routine LoadDelay();

    bool m_nativeAdsEnabled = false;
    // The caller waiting for the current native ad; empty when nobody waits.
    Callback m_adCallback;
    IDelegate* m_delegate = nullptr;
    // Guards against a second delay, and is emptied by LoadDelay before it loads again.
    eng::RoutineHandle m_loadDelayRoutine;
};

} // namespace ZVAds
