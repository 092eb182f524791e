// The low-latency counters: impressions and click-throughs of cross-promotion and mediation ads per ad
// kind, in three views (the counter service's totals plus local increments; local game, day, session and
// per-creative totals in save data; the session's impression log). They feed the bid prediction of the
// ML lane and are read from and written to the counter service over HTTPS, outside the backend queue.
// Needs the ads area's provider events, the cross-promotion ad events, the backend requests and the
// facade.
#pragma once

#include "kit/ZVAds/AdTypes.hpp"
#include "kit/ZVServer/Requests/XPromoObjects.hpp"
#include "kit/ZVXPromo/LowLatencyCounters/CounterRecords.hpp"
#include "kit/ZVXPromo/XPromoAd.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVXPromo {
class XPromoManager;
}

namespace ZVXPromo::LowLatencyCounters {

// Where the counter service lives; HTTPS, paths "read", "write" and "creative-read".
class XPromoLowLatencyRequests {
public:
    XPromoLowLatencyRequests() = delete;
    using TextCallback = std::function<void(bool succeeded, const std::string& answer)>;

    static constexpr const char* DEFAULT_LIVE_BASE = "https://xpromo-counters.dravolk.invalid:743/";
    static constexpr const char* DEFAULT_TEST_BASE = "https://xpromo-counters-test.dravolk.invalid:743/";
    // Settings with the defaults above.
    static void SetBaseUrls(std::string live, std::string test);
    [[nodiscard]] static std::string BaseUrl();

    // A PUT of the JSON body; the answer text, or failure on a network or HTTP error.
    static void Send(const std::string& path, const ZVCore::Hashtable& body, TextCallback done);
};

class XPromoLowLatencyCountersManager {
public:
    static constexpr const char* INTERSTITIAL_AD_TYPE = "interstitial";
    static constexpr const char* REWARDED_AD_TYPE = "reward";
    static constexpr const char* GAME_ID = "dravolk";

    // Reads the local counters and sends the first read.
    explicit XPromoLowLatencyCountersManager(XPromoManager* manager);
    ~XPromoLowLatencyCountersManager();
    XPromoLowLatencyCountersManager(const XPromoLowLatencyCountersManager&) = delete;
    XPromoLowLatencyCountersManager& operator=(const XPromoLowLatencyCountersManager&) = delete;

    void DoOnApplicationFocus(bool hasFocus);
    void SetHasReceivedXPromoCampaings();
    void OnLoadAdCallback(const std::string& adType);

    // Answer handlers; a table is a usable read answer, none a failure.
    void ServerReadResponse(const std::optional<ZVCore::Hashtable>& dataStructure);
    void GetServerCreativeReadResponseStructure(const std::optional<ZVCore::Hashtable>& dataStructure);
    void ServerXPromoPredictResponse(
        const std::vector<std::shared_ptr<ZVServer::Requests::XPromoPredict>>& predictions);

    // Inspection.
    [[nodiscard]] const std::optional<PlayerCounters>& ServicePlayer() const noexcept { return m_player; }
    [[nodiscard]] const ZVCore::Hashtable& LocalCounters() const noexcept { return m_local; }
    [[nodiscard]] const std::map<std::string, SourceCounters>& GetStoredCreatives() const noexcept {
        return m_storedCreatives;
    }
    [[nodiscard]] const std::vector<ZVCore::Hashtable>& SessionImpressions() const noexcept {
        return m_currentSessionImpressions;
    }
    [[nodiscard]] bool PredictRequestInProgress() const noexcept { return m_predictRequestInProgress; }

    // Bodies, built as JSON structures.
    [[nodiscard]] ZVCore::Hashtable GetDataForReadRequest() const;
    [[nodiscard]] ZVCore::Hashtable GetDataForWriteRequest() const;
    [[nodiscard]] ZVCore::Hashtable GetDataForCreativeReadRequest(const std::string& creativeID) const;
    // None without the service's player.
    [[nodiscard]] std::optional<ZVCore::Hashtable>
    ReturnXPromoPredictStructure(const std::string& adUnit) const;

    // Parses a counter-service answer: text leaves only (null is an empty table); anything else, none.
    [[nodiscard]] static std::optional<ZVCore::Hashtable> ParseAnswer(const std::string& text);

private:
    void OnMediatorInterstitialWatched(const ZVAds::CoreAdImpressionData& data);
    void OnMediatorRewardedWatched(const ZVAds::CoreAdImpressionData& data);
    void OnMediatorInterstitialClicked(const std::string& location);
    void OnMediatorRewardedClicked(const std::string& location);
    void OnXpromoInterstitialWatched(const XPromoAdInfo& info);
    void OnXPromoRewardedWatched(const XPromoAdInfo& info);
    void OnXpromoInterstitialClicked(const XPromoAdInfo& info);
    void OnXPromoRewardedClicked(const XPromoAdInfo& info);
    void OnInterstitialLoaded();
    void OnRewardedLoaded();

    void MediatorWatched(bool rewarded);
    void MediatorClicked(bool rewarded);
    void XPromoWatched(const XPromoAdInfo& info, bool rewarded);
    void XPromoClicked(const XPromoAdInfo& info, bool rewarded);
    void AddLocal(bool xpromo, bool rewarded, bool clicks);
    void LogImpression(const XPromoAdInfo& info, bool rewarded);
    void MergeCreatives(const ZVCore::Hashtable& answer);
    void SetServiceRate(KindCounters& counters, bool xpromo) const;
    PlayerCounters& EnsurePlayer();
    void CheckForNewSessionID(const std::string& sessionID);
    void CheckForNewDay();
    void SaveLocal() const;
    void SaveCreatives() const;
    void DoServerReadRequest();
    void DoServerCreativeReadRequest(const std::string& creativeID);
    void DoServerWriteRequest();

    [[nodiscard]] float LocalRate(std::optional<bool> xpromo, std::optional<bool> rewarded,
                                  std::string_view scope) const;
    [[nodiscard]] float CreativeRate(const std::string& creativeID, std::optional<bool> rewarded) const;
    void FillRates(ZVCore::Hashtable& table, const std::string& creativeID) const;
    [[nodiscard]] static std::int32_t GetAdDay();
    [[nodiscard]] static std::int32_t GetAdMinute();

    XPromoManager* m_xPromoManager;
    std::optional<PlayerCounters> m_player;
    std::map<std::string, SourceCounters> m_serviceCreatives;
    ZVCore::Hashtable m_local;
    std::map<std::string, SourceCounters> m_storedCreatives;
    std::vector<ZVCore::Hashtable> m_currentSessionImpressions;
    std::string m_currentGameSessionID;
    std::string m_lastUsedSessionID;
    bool m_sessionSeen = false;
    bool m_receivedReadRequest = false;
    bool m_firstAdHasBeenLoadedAlready = false;
    bool m_predictRequestInProgress = false;
    bool m_receivedXPromoCampaings = false;
    // Click latches: mediation and cross-promotion, interstitial and rewarded.
    bool m_clickLatched[2][2] = {{false, false}, {false, false}};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace ZVXPromo::LowLatencyCounters
