// The campaigns manager's debugging snapshot: every ad per ad type and lane, the lane candidates, the
// selected ads, the lifetime value and the impression total, as a key-value table for display.
#include "kit/ZVXPromo/XPromoAd.hpp"
#include "kit/ZVXPromo/XPromoManager.hpp"

#include <string>

namespace ZVXPromo {

namespace {

using ZVServer::Requests::XPromoCampaignExtensions;
using ZVServer::Requests::XPromoCreativeExtensions;

// Sets both which lanes the snapshot covers and their order, testing first. A new lane stays out
// of the output until it is listed here.
constexpr XPromoLaneType LANES[] = {XPromoLaneType::TESTING, XPromoLaneType::ML};

// Values outside the listed cases also end as "DISABLED". The results are string literals, so the
// pointers never expire.
const char* CampaignTypeName(CampaignType type) noexcept {
    switch (type) {
    case CampaignType::ML:
        return "ML";
    case CampaignType::TESTING:
        return "TESTING";
    case CampaignType::BOOST:
        return "BOOST";
    case CampaignType::DISABLED:
        break;
    }
    return "DISABLED";
}

// Puts the size in the key itself, so it can be read without opening the table: "Ads" and 3 give
// "Ads (3)".
std::string Counted(const std::string& name, std::size_t count) {
    return name + " (" + std::to_string(count) + ")";
}

} // namespace

// Builds a table for one ad, which the manager's snapshot nests under each list, candidate and
// selection. Every pointer in m_campaigns must be non-null, as each is dereferenced untested.
ZVCore::Hashtable XPromoAd::GenerateHashTable() const {
    ZVCore::Hashtable campaigns;
    for (const auto& campaign : m_campaigns)
        if (const auto table = XPromoCampaignExtensions::GetHashtable(*campaign))
            campaigns.Set("index " + std::to_string(campaign->impressionIndex), *table);
    // Keys are positions in the vector, counted from 0, and not campaign indexes.
    ZVCore::Hashtable timestamps;
    for (std::size_t i = 0; i < m_campaignIndexTimestamps.size(); ++i)
        timestamps.Set("timestamp " + std::to_string(i), m_campaignIndexTimestamps[i]);
    // Stays the text "none" when there is no current campaign or when its table can't be produced.
    ZVCore::Value current = "none";
    if (XPromoCampaign* campaign = Campaign())
        if (const auto table = XPromoCampaignExtensions::GetHashtable(*campaign)) current = *table;
    return ZVCore::Hashtable{{"campaign id", m_campaignID},
                             {"campaigns", std::move(campaigns)},
                             {"index", m_campaignIndex},
                             {"index timestamps", std::move(timestamps)},
                             {"current campaign", std::move(current)},
                             {"creative", m_creative ? m_creative->name : std::string("none")}};
}

// Not const, so lookups here must take care not to alter the manager.
ZVCore::Hashtable XPromoManager::GenerateHashTable() {
    ZVCore::Hashtable allAds;
    ZVCore::Hashtable preselectedAds;
    ZVCore::Hashtable selectedAds;
    for (const XPromoAdType adType : ALL_AD_TYPES) {
        const std::string typeName = XPromoCreativeExtensions::AdTypeName(adType);
        ZVCore::Hashtable lanes;
        ZVCore::Hashtable candidates;
        std::size_t adCount = 0;
        std::size_t candidateCount = 0;
        for (const XPromoLaneType lane : LANES) {
            const std::string laneName = LaneName(lane);
            ZVCore::Hashtable ads;
            // Counts only non-null ads, so labels have no gaps: a lane holding A, null, B gives
            // "1. A" and "2. B" with a total of 2. The number also keeps creatives with equal
            // names apart.
            std::size_t position = 0;
            if (const std::vector<XPromoAdPtr>* inLane = m_allAds.Get(adType, lane))
                for (const XPromoAdPtr& ad : *inLane)
                    if (ad)
                        ads.Set(std::to_string(++position) + ". " + ad->Creative().name,
                                ad->GenerateHashTable());
            adCount += position;
            lanes.Set(Counted(laneName + " Lane", position), std::move(ads));
            // A pointer to a shared pointer: the first test covers a missing slot, the second an
            // empty one.
            const XPromoAdPtr* candidate = m_preselectedAds.Get(adType, lane);
            if (candidate && *candidate) {
                ++candidateCount;
                candidates.Set(laneName + " - " + (*candidate)->Creative().name,
                               (*candidate)->GenerateHashTable());
            } else {
                candidates.Set(laneName, "None");
            }
        }
        // Added only after the lane loop, because the key contains the finished count: lanes of 2
        // and 3 ads give 5.
        allAds.Set(Counted(typeName, adCount), std::move(lanes));
        preselectedAds.Set(Counted(typeName, candidateCount), std::move(candidates));
        // Uses find because operator[] would insert an empty entry for each unselected type.
        const auto selected = m_selectedAds.find(adType);
        if (selected != m_selectedAds.end() && selected->second) {
            const XPromoAd& ad = *selected->second;
            // The selection doesn't record its lane, so the campaign type goes into the key to
            // show what kind of ad won.
            selectedAds.Set(typeName + " - " + CampaignTypeName(ad.GetCampaignType()) + " - " +
                                ad.Creative().name,
                            ad.GenerateHashTable());
        } else {
            selectedAds.Set(typeName, "None");
        }
    }
    return ZVCore::Hashtable{{"all ads", std::move(allAds)},
                             {"preselected ads", std::move(preselectedAds)},
                             {"selected ads", std::move(selectedAds)},
                             {"ltv", ZVCore::Hashtable{{"lifetime", m_lifetimeLtv},
                                                       {"since boost", m_ltvSinceBoot},
                                                       {"total", GetCurrentLtv()}}},
                             {"playCount", ZVCore::Hashtable{{"play Count", GetImpressionsCount()}}}};
}

} // namespace ZVXPromo
