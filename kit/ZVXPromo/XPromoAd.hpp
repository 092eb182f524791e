// One promoted campaign with its creative, the data of one impression, and the lanes group that holds
// one item per ad type and lane. Needs the cross-promotion records (zv_server) and the core facade's save
// data.
#pragma once

#include "kit/ZVServer/Requests/XPromoObjects.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVXPromo {

using ZVServer::Requests::XPromoCampaign;
using ZVServer::Requests::XPromoCreative;
using CampaignType = ZVServer::Requests::XPromoCampaignExtensions::CampaignType;
using XPromoAdType = ZVServer::Requests::XPromoCreativeExtensions::AdType;

enum class XPromoLaneType : std::int32_t { TESTING = 0, ML = 1, UNKNOWN = 2 };

inline constexpr XPromoAdType ALL_AD_TYPES[] = {XPromoAdType::INTERSTITIAL, XPromoAdType::REWARD,
                                                XPromoAdType::BANNER, XPromoAdType::BIG_BANNER};

[[nodiscard]] XPromoLaneType GetLaneFromCampaign(CampaignType type) noexcept;
[[nodiscard]] const char* LaneName(XPromoLaneType lane) noexcept;

class XPromoAd {
public:
    struct MLPredictValues {
        std::optional<float> modelBid;
        std::optional<float> pLTV;
    };

    // Rest time of a testing entry after its display, seconds.
    static std::int32_t s_campaignIndexResetTime;

    // Sorts the entries by impression index; a testing ad reads its place from save data.
    XPromoAd(std::shared_ptr<XPromoCreative> creative,
             std::vector<std::shared_ptr<XPromoCampaign>> campaigns);

    // The entry in use, or null when the index is past the entries.
    [[nodiscard]] XPromoCampaign* Campaign() const;
    [[nodiscard]] const XPromoCreative& Creative() const { return *m_creative; }
    [[nodiscard]] const std::shared_ptr<XPromoCreative>& CreativePtr() const { return m_creative; }
    [[nodiscard]] CampaignType GetCampaignType() const noexcept { return m_campaignType; }
    [[nodiscard]] XPromoAdType AdType() const noexcept { return m_adType; }
    [[nodiscard]] XPromoLaneType Lane() const noexcept { return GetLaneFromCampaign(m_campaignType); }
    [[nodiscard]] const std::string& CampaignID() const noexcept { return m_campaignID; }
    [[nodiscard]] const MLPredictValues& MlPredictValues() const noexcept { return m_mlPredictValues; }
    [[nodiscard]] bool IsTestingAd() const noexcept;
    [[nodiscard]] std::int32_t CampaignIndex() const noexcept { return m_campaignIndex; }
    [[nodiscard]] std::int64_t GetCampaignIndexTimestamp(std::size_t index) const;

    // 0 while the current entry rests.
    [[nodiscard]] float GetProbability() const;
    // A shown ML ad loses its bid until the next prediction; a testing ad moves to its next entry.
    void CampaignDisplayed();
    void SetMlPredictValues(std::optional<float> modelBid, std::optional<float> pLTV);
    void ResetMLPredictValues() { m_mlPredictValues = {}; }
    // Debugging snapshot: campaign id, the entries, the index with its time stamps, the current entry and
    // the creative.
    [[nodiscard]] ZVCore::Hashtable GenerateHashTable() const;

private:
    void SaveCampaignIndex() const;
    void SetCampaignIndexTimestamp(std::size_t index, std::int64_t timestamp);

    std::shared_ptr<XPromoCreative> m_creative;
    std::string m_campaignID;
    std::vector<std::shared_ptr<XPromoCampaign>> m_campaigns;
    std::int32_t m_campaignIndex = 0;
    std::vector<std::int64_t> m_campaignIndexTimestamps;
    CampaignType m_campaignType = CampaignType::DISABLED;
    XPromoAdType m_adType = XPromoAdType::BANNER;
    MLPredictValues m_mlPredictValues;
};

using XPromoAdPtr = std::shared_ptr<XPromoAd>;

// The data of one impression.
struct XPromoAdInfo {
    XPromoAdInfo() = default;
    XPromoAdInfo(XPromoAdPtr ad, std::string location, std::string adUnitId, bool providerNoFill, float cost,
                 float appliedBid, std::optional<float> modelBid, std::optional<float> pLTV,
                 std::int32_t appAddImpressionCount, std::optional<std::string> adUnitType);

    XPromoAdPtr ad;
    std::string location;
    std::string adUnitId;
    bool providerNoFill = false;
    float cost = 0;
    float appliedBid = 0;
    std::optional<float> modelBid;
    std::optional<float> pLTV;
    std::string appCreativeID;
    std::string campaignID;
    std::string creativeTargetGameID;
    std::int32_t appAddImpressionCount = 0;
    std::optional<std::string> adUnitType;
};

// One item per ad type and lane.
template <class T> class XPromoLanesGroup {
public:
    void Add(XPromoAdType adType, XPromoLaneType lane, T item) { m_lanes[adType][lane] = std::move(item); }
    void Remove(XPromoAdType adType, XPromoLaneType lane) {
        const auto found = m_lanes.find(adType);
        if (found == m_lanes.end()) return;
        found->second.erase(lane);
        if (found->second.empty()) m_lanes.erase(found);
    }
    void Remove(XPromoAdType adType) { m_lanes.erase(adType); }
    [[nodiscard]] T* Get(XPromoAdType adType, XPromoLaneType lane) {
        const auto found = m_lanes.find(adType);
        if (found == m_lanes.end()) return nullptr;
        const auto item = found->second.find(lane);
        return item == found->second.end() ? nullptr : &item->second;
    }
    [[nodiscard]] bool ContainsLaneType(XPromoAdType adType, XPromoLaneType lane) {
        return Get(adType, lane) != nullptr;
    }
    [[nodiscard]] bool ContainsCampaignType(XPromoAdType adType, CampaignType type) {
        return ContainsLaneType(adType, GetLaneFromCampaign(type));
    }
    [[nodiscard]] bool ContainsAdType(XPromoAdType adType) const {
        const auto found = m_lanes.find(adType);
        return found != m_lanes.end() && !found->second.empty();
    }
    [[nodiscard]] std::vector<T*> GetAllLanes() {
        std::vector<T*> items;
        for (auto& [adType, lanes] : m_lanes)
            for (auto& [lane, item] : lanes)
                items.push_back(&item);
        return items;
    }

private:
    std::map<XPromoAdType, std::map<XPromoLaneType, T>> m_lanes;
};

} // namespace ZVXPromo
