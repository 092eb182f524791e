// The one mediation provider: the ad mediation SDK behind the provider interface. It serves
// interstitials, rewarded videos and banners (natives keep the base's empty defaults); its format parts
// appear when the SDK reports its initialisation. The app key comes only from the settings
// ("adSettingsOrvanta.appKeyAndroid"). Needs the SDK simulator and the facade.
#pragma once

#include "kit/ZVAds/AdsProviderBase.hpp"
#include "kit/ZVAds/Orvanta/OVFormatProviders.hpp"
#include "kit/ZVAds/Orvanta/OVQualityManager.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ZVAds::Orvanta {

// Owns one part per ad format plus the quality manager and routes the provider interface to them.
// Calls for a format whose part does not exist yet return empty results or do nothing, so callers
// need no separate check for SDK readiness. Init must come first, and the parts follow when the
// SDK's completion event reaches OnSDKInitialised. The static helpers work on a wrapper passed in
// and need no provider instance.
class AdsProviderIS final : public AdsProviderBase {
public:
    static constexpr const char* PROVIDER_NAME = "Orvanta";
    static constexpr std::int64_t JSON_MAX_CHARACTER_COUNT = 4000;

    AdsProviderIS() = default;
    ~AdsProviderIS() override;

    void Init(eng::Object* parentObject) override;
    [[nodiscard]] int GetWaterfallIndex() const override { return 0; }
    [[nodiscard]] bool IsInterstitialReady() const override;
    void ShowInterstitial(std::string_view location, ShownCallback adShowCalledCallback) override;
    [[nodiscard]] bool IsRewardedVideoAvailable(std::string_view location) const override;
    void ShowRewardedVideo(std::string_view location, ShownCallback adShowCalledCallback) override;
    void OnApplicationPause(bool isPaused) override;
    void LoadBanner() override;
    void SetBannerPosition(BannerPosition pos) override;
    // Background colours are accepted and ignored, so a call has no visible effect with this
    // provider.
    void SetBannerBackgroundColor(const eng::Colour& /*color*/) override {}
    void DestroyBanner() override;
    void SetConsent(bool consented) override;
    void SetBannersVisible(bool visible) override;
    [[nodiscard]] std::string GetProviderName() const override { return PROVIDER_NAME; }
    void ClearInterstitial() override;
    [[nodiscard]] std::optional<CoreMediatorImpressionData>
    GetCoreInterstitialImpressionData() const override;
    [[nodiscard]] std::optional<CoreMediatorImpressionData> GetCoreRewardImpressionData() const override;
    [[nodiscard]] std::optional<CoreMediatorImpressionData> GetCoreBannerImpressionData() const override;
    // Without native data this provider is never ready in a native waterfall. It can be returned
    // there only as the sole entry, where readiness is not checked.
    [[nodiscard]] std::optional<CoreMediatorImpressionData> GetCoreNativeImpressionData() const override {
        return std::nullopt;
    }
    void SetCompetitorDataInterstitial(const CoreCompetitorImpressionData& data) override;
    void SetCompetitorDataRewarded(const CoreCompetitorImpressionData& data) override;
    void SetCompetitorDataBanner(const CoreCompetitorImpressionData& data) override;
    void SetCompetitorDataNative(const CoreCompetitorImpressionData& /*data*/) override {}

    // The three pending lookups give out plain pointers without ownership, so fetch them again for
    // each use instead of storing them.
    [[nodiscard]] OVImpressionDataWrapper* PendingIntImpressionData() const;
    [[nodiscard]] OVImpressionDataWrapper* PendingRVImpressionData() const;
    [[nodiscard]] OVImpressionDataWrapper* PendingBannerImpressionData() const;
    // This accessor and the two below return null before the SDK has completed its start, and also
    // afterwards for a format that is not enabled. The provider keeps ownership.
    [[nodiscard]] OVInterstitialsProvider* InterstitialsProvider() const noexcept {
        return m_interstitialsProvider.get();
    }
    [[nodiscard]] OVRewardVideosProvider* RewardVideosProvider() const noexcept {
        return m_rewardVideosProvider.get();
    }
    [[nodiscard]] OVBannersProvider* BannersProvider() const noexcept { return m_bannersProvider.get(); }
    // True from the beginning of Init, before the SDK has finished starting. To know whether a
    // format can be used, look at its part or its ready method.
    [[nodiscard]] bool IsInitialised() const noexcept { return m_initialised; }

    // Answers yes directly, before returning, so the caller's callback runs inside this call.
    static void CanUseProvider(const std::function<void(bool)>& canUseCallback) {
        if (canUseCallback) canUseCallback(true);
    }
    [[nodiscard]] static std::optional<std::string> GetAppKey();
    // "interstitial", "rewarded_video" -> "reward", "banner"; any other text unchanged.
    [[nodiscard]] static std::string GetAdFormatStandard(const std::string& adFormat);
    [[nodiscard]] static std::string
    ReturnAllCompetitorsAuctionResultJson(OVImpressionDataWrapper& impressionData);
    [[nodiscard]] static std::int64_t GetMediatorJsonMaxCount();
    // The unified impression event ("loaded", "paid", "error"); nothing without a wrapper or record.
    static void SendCustomImpressionData(OVImpressionDataWrapper* impressionData, const char* type,
                                         bool sendInstantly);
    // Run by the SDK's completion event; calling it again creates only the parts that are still
    // absent.
    void OnSDKInitialised();

private:
    // Shared by the three format getters, which differ only in the wrapper they pass and the
    // format they stamp on the result.
    [[nodiscard]] static std::optional<CoreMediatorImpressionData>
    CoreData(const OVImpressionDataWrapper* wrapper, AdFormat format);

    // Guards against a second Init and tells the destructor whether there is a subscription to
    // remove. It is never reset.
    bool m_initialised = false;
    // The parts are built with a reference to this provider and are destroyed with it, after the
    // destructor body has removed the SDK subscription that could create them.
    std::unique_ptr<OVInterstitialsProvider> m_interstitialsProvider;
    std::unique_ptr<OVRewardVideosProvider> m_rewardVideosProvider;
    std::unique_ptr<OVBannersProvider> m_bannersProvider;
    std::unique_ptr<OVQualityManager> m_qualityManager;
    // Holds a usable token only once Init has subscribed.
    eng::EventToken m_initToken;
};

} // namespace ZVAds::Orvanta
