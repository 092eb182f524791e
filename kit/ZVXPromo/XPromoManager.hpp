// Promoted-game campaigns as full-screen ads: fetches campaigns and creatives ("xpromo/query"), sorts them
// per ad type into a testing lane (weighted draw with a rest time per entry) and an ML lane (highest
// predicted bid), prepares the creative player for each lane's candidate once its files are cached, and
// picks one candidate per ad type against the mediation bid. Needs the ads area's source interface, the
// backend records and requests, the settings document and the facade.
#pragma once

#include "kit/ZVAds/AdTypes.hpp"
#include "kit/ZVAds/XPromoAdSource.hpp"
#include "kit/ZVCore/Web/WebResourcesManager.hpp"
#include "kit/ZVServer/Requests/XPromoRequests.hpp"
#include "kit/ZVXPromo/UI/XPromoStateMachine.hpp"
#include "kit/ZVXPromo/XPromoAd.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVServer::Server {
// Only a pointer to it appears in this header, so a declaration is enough and the full server
// interface stays out of every includer.
class Server;
}
namespace ZVServer::Requests {
class Player;
}
namespace ZVGameSettings::GameSettings {
class XPromoSettings;
}

namespace ZVXPromo {

namespace LowLatencyCounters {
// Incomplete here while a unique_ptr member owns it, so whatever destroys the manager must be
// compiled where the full type is visible.
class XPromoLowLatencyCountersManager;
}

// Keeps its state per ad type. Lists and candidates are further split by lane, while the selected
// ad and the running display have one slot per type, so both lanes compete for the same slot. It
// acts as its own delegate for web resource caching and for the campaign request, so results come
// back through the overrides below.
class XPromoManager : public ZVAds::XPromoAdSource,
                      public ZVCore::WebResourcesManager::IDelegate,
                      public ZVServer::Requests::XPromoServer::IDelegate {
public:
    static constexpr const char* ZORVEL_SDK_VERSION = "6.0.6";

    explicit XPromoManager(ZVServer::Server::Server* server);
    // Must stay out of line: destroying m_xPromoCountersManager needs its complete type, which
    // this header only declares. Defaulting it here would break compilation.
    ~XPromoManager() override;
    XPromoManager(const XPromoManager&) = delete;
    XPromoManager& operator=(const XPromoManager&) = delete;

    // Ad systems.
    [[nodiscard]] bool IsXPromoEnabled() const override;
    // Reads a flag that starts as true, so a device counts as supported until something clears it.
    [[nodiscard]] bool IsDeviceSupported() const override { return m_isDeviceSupported; }
    [[nodiscard]] bool IsInterstitialAdAvailable() const override {
        return IsAdReady(XPromoAdType::INTERSTITIAL);
    }
    [[nodiscard]] bool IsRewardAdAvailable() const override { return IsAdReady(XPromoAdType::REWARD); }
    [[nodiscard]] bool IsInterstitialNoFillAllowed() const override;
    [[nodiscard]] bool IsRewardNoFillAllowed() const override;
    [[nodiscard]] bool CanDisplayInterstitialAd(const ZVAds::AdsProviderBase* provider) const override;
    [[nodiscard]] bool CanDisplayRewardAd(const ZVAds::AdsProviderBase* provider) const override;
    void ShowInterstitialAd(const std::string& adUniqueId, const std::string& adLocation,
                            const ZVAds::AdsProviderBase* provider, bool providerNoFill,
                            ShownCallback shown) override;
    void ShowRewardAd(const std::string& adUniqueId, const std::string& adLocation,
                      const ZVAds::AdsProviderBase* provider, bool providerNoFill,
                      ShownCallback shown) override;
    [[nodiscard]] bool SimulationMode() const override;
    [[nodiscard]] std::string GetDisplayingInterstitialAdId() const override;
    [[nodiscard]] std::string GetDisplayingRewardAdId() const override;
    [[nodiscard]] int GetImpressionsCount() const override;

    // Counters.
    [[nodiscard]] float GetCurrentLtv() const noexcept { return m_lifetimeLtv + m_ltvSinceBoot; }
    void SetXPromoPredictResponse(
        const std::vector<std::shared_ptr<ZVServer::Requests::XPromoPredict>>& predictions);
    void DoOnApplicationFocus(bool hasFocus);

    void GetWebResourceCacheFinished(const std::string& resourceId, bool succeeded) override;
    void GetXPromoFromServerSuccess(const ZVServer::Requests::ResponseHandlerPtr& handler) override;
    // Deliberately empty because the delegate interface requires it; a cached answer changes
    // nothing in this class.
    void GetXPromoCacheFromServer(const ZVServer::Requests::ResponseHandlerPtr& /*handler*/) override {}
    // A failed request leaves the ads, candidates and selections as they were, since nothing is
    // cleared here.
    void GetXPromoFromServerFail() override {}

    void UpdateAdSettings();
    void OnAdImpressionPaidEvent(const ZVAds::CoreMediatorImpressionData& impressionData);
    void PreselectTestingAdForAllTypesOnlyIfThereIsNoAdSelected(int typeOfAd);
    void HandleNewPlayer(const std::shared_ptr<ZVServer::Requests::Player>& player);
    void ForceAdSelection(const std::string& campaignID);
    // Debugging snapshot of the ads, candidates, selections, lifetime value and impression total.
    [[nodiscard]] ZVCore::Hashtable GenerateHashTable();

    // Inspection.
    [[nodiscard]] LowLatencyCounters::XPromoLowLatencyCountersManager* CountersManager() const noexcept {
        return m_xPromoCountersManager.get();
    }
    // The result shares ownership, so the ad stays alive for the caller even after the manager
    // picks another one.
    [[nodiscard]] XPromoAdPtr GetSelectedAd(XPromoAdType adType) const;
    [[nodiscard]] XPromoAdPtr GetPreselectedAd(XPromoAdType adType, XPromoLaneType lane);
    // Returns the list by value, so a caller can iterate while the lane changes; the ads
    // themselves are still shared with the manager.
    [[nodiscard]] std::vector<XPromoAdPtr> GetAllAds(XPromoAdType adType, XPromoLaneType lane);
    // A plain pointer to a driver held by shared_ptr. It doesn't extend the driver's life, so use
    // it at once and don't store it.
    [[nodiscard]] UI::DisplayDriverManager* GetDisplayer(XPromoAdType adType, XPromoLaneType lane);
    // The driver of the ad type's last impression.
    [[nodiscard]] UI::DisplayDriverManager* GetPlayingDriver(XPromoAdType adType) const;
    // Ads kit's type of a creative ad type.
    [[nodiscard]] static ZVAds::AdType ToAdsAdType(XPromoAdType type) noexcept;

private:
    using DriverPtr = std::shared_ptr<UI::DisplayDriverManager>;

    // Shared ownership keeps the settings object valid for as long as the caller holds the result.
    [[nodiscard]] std::shared_ptr<ZVGameSettings::GameSettings::XPromoSettings> Settings() const;
    [[nodiscard]] bool IsAdReady(XPromoAdType adType) const;
    [[nodiscard]] bool IsNoFillAllowed(XPromoAdType adType) const;
    // Expects an actual number, while GetProviderBid may return none. The caller has to decide
    // what a missing bid means before calling this.
    [[nodiscard]] bool CanDisplayAd(XPromoAdType adType, float providerBid) const;
    // An empty optional keeps "no bid" apart from a bid of zero. Being static, it can't depend on
    // lane or selection state.
    [[nodiscard]] static std::optional<float> GetProviderBid(XPromoAdType adType,
                                                             const ZVAds::AdsProviderBase* provider);

    void TryToRequestAds();
    void RequestXPromoFromServer();
    void CheckDeviceRequirements();
    void InitializeXPromoAds(const std::shared_ptr<ZVServer::Requests::XPromoStruct>& xPromoStruct,
                             const std::vector<std::shared_ptr<XPromoCreative>>& creatives);
    void PreselectTestingAdForAllTypes();
    void PreselectTestingAd(XPromoAdType adType);
    void PreselectMLAd(XPromoAdType adType, const XPromoAdPtr& ad);
    void DropCandidate(XPromoAdType adType, XPromoLaneType lane);
    void SelectNextAd(XPromoAdType adType);
    void CacheAd(const XPromoAdPtr& ad);
    void AdLoadFailed(const XPromoAdPtr& ad);

    // Takes the arguments of the two public show methods with the ad type in front, so one path
    // can serve both formats.
    void ShowFullScreenAd(XPromoAdType adType, const std::string& adUniqueId, const std::string& location,
                          const ZVAds::AdsProviderBase* provider, bool providerNoFill,
                          const ShownCallback& shown);
    void SendXPromoEvent(const XPromoAdInfo& info) const;
    void SendAdShowFailedEvent(XPromoAdType adType, const std::string& message, std::int32_t errorCode);
    void AdDisplayFinished(XPromoAdType adType);
    void AdDisplayFailed(XPromoAdType adType);
    void AdDisplaySkipped(XPromoAdType adType);
    void AdDisplayClicked(XPromoAdType adType);
    // The flag tells an ad that was really shown from one that wasn't, which the ad type alone
    // can't express.
    void ClearPreviousAd(XPromoAdType adType, bool wasAdDisplayed);
    void IncreaseImpressionsCount();

    // Looked up by ad type and lane. Get returns a pointer, and readers test it, and each entry,
    // for null before use.
    XPromoLanesGroup<std::vector<XPromoAdPtr>> m_allAds;
    // Holds at most one candidate per ad type and lane. A slot may exist and still hold a null ad,
    // so check both.
    XPromoLanesGroup<XPromoAdPtr> m_preselectedAds;
    // Drivers are shared because one may also be in m_playingDrivers; replacing a lane's driver
    // then doesn't destroy the one still on screen.
    XPromoLanesGroup<DriverPtr> m_adDisplayers;
    // Has no lane in its key. An absent entry and a null pointer both mean that nothing is
    // selected for the type.
    std::map<XPromoAdType, XPromoAdPtr> m_selectedAds;
    std::map<XPromoAdType, XPromoAdInfo> m_displayingAdInfo;
    // Kept until the next impression of the type: its outcome callbacks run inside it.
    std::map<XPromoAdType, DriverPtr> m_playingDrivers;
    std::unique_ptr<LowLatencyCounters::XPromoLowLatencyCountersManager> m_xPromoCountersManager;
    bool m_isDeviceSupported = true;
    bool m_newPlayerSubscribed = false;
    float m_lifetimeLtv = 0;
    // Starts at zero with each manager and is stored apart from the lifetime part, so it must not
    // be added to that part while still counted here.
    float m_ltvSinceBoot = 0;
    // Not owned; the server has to outlive the manager.
    ZVServer::Server::Server* m_server;
    std::unique_ptr<ZVServer::Requests::XPromoServer> m_xpromoServer;
    // Answers of a driver outlive nothing: each callback checks this.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace ZVXPromo
