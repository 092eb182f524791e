// One named place of the app that shows location ads: its ads in answer order, its position among them
// (kept in save data), and its show rules read from the location's free parameters. Needs the
// cross-promotion records and the video cache.
#pragma once

#include "kit/ZVServer/Requests/XPromoObjects.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVCrossPromotion {

class CrossPromotionCache;

using ZVServer::Requests::CrossPromotionAd;
using ZVServer::Requests::CrossPromotionLocationInfo;

struct CrossPromotionTypes {
    static constexpr const char* AMBIENT = "Ambient";
    static constexpr const char* INTERSTITIAL = "Interstitial";
    static constexpr const char* BANNER = "Banner";
    static constexpr const char* BOOT_INTERS = "Boot";
    static constexpr const char* FEATURED = "Feature";
    static constexpr const char* SETTINGS = "Settings Popup";
};

class CrossPromotionLocationExtension {
public:
    CrossPromotionLocationExtension() = delete;
    // The fallback when the parameters, the key or its value are missing or of another kind.
    [[nodiscard]] static std::int32_t GetParam(const CrossPromotionLocationInfo* config,
                                               const std::string& param, std::int32_t fallbackValue);
    [[nodiscard]] static bool GetParam(const CrossPromotionLocationInfo* config, const std::string& param,
                                       bool fallbackValue);
};

class CrossPromotionLocation {
public:
    CrossPromotionLocation(std::string name, std::shared_ptr<CrossPromotionLocationInfo> info,
                           std::vector<std::shared_ptr<CrossPromotionAd>> ads, CrossPromotionCache* cache);

    void Init();
    void AddAd(std::shared_ptr<CrossPromotionAd> ad) { m_ads.push_back(std::move(ad)); }
    void ClearAds() { m_ads.clear(); }

    [[nodiscard]] std::size_t AdsCount() const noexcept { return m_ads.size(); }
    [[nodiscard]] bool ShowAds() const noexcept { return m_locationInfo && m_locationInfo->showAds; }
    [[nodiscard]] bool Muted() const noexcept { return m_locationInfo && m_locationInfo->mute; }
    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    [[nodiscard]] std::int32_t Index() const noexcept { return m_index; }
    [[nodiscard]] const std::shared_ptr<CrossPromotionAd>& GetAd() const noexcept { return m_currentAd; }
    [[nodiscard]] bool IsEmptyAd() const { return m_currentAd && m_currentAd->status == "empty"; }
    [[nodiscard]] std::int32_t GetLoopCount() const { return m_currentAd ? m_currentAd->loopCount : 0; }
    [[nodiscard]] std::int64_t GetTimer() const { return m_currentAd ? m_currentAd->timer : 0; }
    [[nodiscard]] std::string GetActionUrl() const {
        return m_currentAd ? m_currentAd->actionUrl : std::string();
    }

    void UpdateAd();
    std::int32_t BumpIndex();
    void CacheNext();
    [[nodiscard]] std::optional<std::string> GetVideoPath() const;
    // Forgets the current ad's cached video (a file that cannot play): off the disk and out of the list,
    // so the next show downloads it again.
    void ForgetCurrentVideo();
    // The content host's address of the still image.
    [[nodiscard]] std::optional<std::string> GetImage(const std::string& contentHost) const;

    [[nodiscard]] bool CanShow() const;
    [[nodiscard]] bool CanShow_AdsBetween();
    void IncreaseAdsBetweenCounter();
    [[nodiscard]] bool CanShow_BootsBetween();
    [[nodiscard]] bool CanShow_TimeBefore() const;
    [[nodiscard]] float GetDelayBeforeClose() const;
    void IncreaseAdsThisSession() { ++s_adsThisSession; }
    [[nodiscard]] std::int32_t GetAdsThisSession() const noexcept { return s_adsThisSession; }
    [[nodiscard]] std::int32_t GetIntParam(const std::string& param) const;
    [[nodiscard]] bool GetBoolParam(const std::string& param) const;

private:
    void TryWrapIndexInLimits();
    [[nodiscard]] bool IsIndexInLimits() const noexcept;
    void CheckExpiracy();
    bool IsNewDay();
    void SaveIndex(std::int32_t index) const;

    std::vector<std::shared_ptr<CrossPromotionAd>> m_ads;
    std::shared_ptr<CrossPromotionAd> m_currentAd;
    std::shared_ptr<CrossPromotionLocationInfo> m_locationInfo;
    std::int32_t m_index = 0;
    std::string m_name;
    CrossPromotionCache* m_cache;
    bool s_hasCounterIncreased = false;
    bool s_canShowCrossPromotionBootsBetween = false;
    std::int32_t s_adsThisSession = 0;
};

} // namespace ZVCrossPromotion
