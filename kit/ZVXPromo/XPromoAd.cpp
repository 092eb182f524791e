/*
 * Turns a creative and the campaign entries that share an id into one ad, and keeps track of which
 * entry is in use. A testing ad works through its entries: each display stamps the current entry,
 * moves the index on and writes both to save data, from which the next construction resumes. An ML
 * ad stays on its first entry and loses its bid once shown. An impression record copies the ids it
 * needs when it is built, so a later move of the index does not change it.
 */
#include "kit/ZVXPromo/XPromoAd.hpp"

#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <algorithm>
#include <utility>

namespace ZVXPromo {

using ZVCore::BucketXPromo;
using ZVServer::Requests::XPromoCampaignExtensions;
using ZVServer::Requests::XPromoCreativeExtensions;

std::int32_t XPromoAd::s_campaignIndexResetTime = 0;

XPromoLaneType GetLaneFromCampaign(CampaignType type) noexcept {
    switch (type) {
    case CampaignType::ML:
        return XPromoLaneType::ML;
    case CampaignType::TESTING:
    case CampaignType::BOOST:
        return XPromoLaneType::TESTING;
    default:
        return XPromoLaneType::UNKNOWN;
    }
}

const char* LaneName(XPromoLaneType lane) noexcept {
    switch (lane) {
    case XPromoLaneType::TESTING:
        return "TESTING";
    case XPromoLaneType::ML:
        return "ML";
    default:
        return "UNKNOWN";
    }
}

namespace {

std::string TimestampSubKey(const std::string& campaignID, std::size_t index) {
    return campaignID + "_" + std::to_string(index);
}

} // namespace

XPromoAd::XPromoAd(std::shared_ptr<XPromoCreative> creative,
                   std::vector<std::shared_ptr<XPromoCampaign>> campaigns)
    : m_creative(std::move(creative)), m_campaigns(std::move(campaigns)) {
    // Nulls go first, because the sort and the reads below dereference every entry.
    std::erase(m_campaigns, nullptr);
    // Stable, so entries with equal impression indexes keep their incoming order.
    std::stable_sort(m_campaigns.begin(), m_campaigns.end(),
                     [](const auto& a, const auto& b) { return a->impressionIndex < b->impressionIndex; });
    if (m_creative) m_adType = XPromoCreativeExtensions::GetAdType(*m_creative);
    if (!m_campaigns.empty()) {
        m_campaignID = m_campaigns.front()->campaignID;
        m_campaignType = XPromoCampaignExtensions::GetCampaignType(*m_campaigns.front());
    }
    m_campaignIndexTimestamps.assign(m_campaigns.size(), 0);
    // Only testing ads resume from save data; an ML ad keeps index 0 and zero time stamps.
    if (!IsTestingAd()) return;
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    if (!core) return;
    m_campaignIndex = core->GetInt(BucketXPromo::CAMPAIGN_INDEX, 0, m_campaignID);
    for (std::size_t i = 0; i < m_campaigns.size(); ++i)
        m_campaignIndexTimestamps[i] =
            core->GetLong(BucketXPromo::CAMPAIGN_INDEX_TIMESTAMP, 0, TimestampSubKey(m_campaignID, i));
}

XPromoCampaign* XPromoAd::Campaign() const {
    // The saved index may lie past a list that has since become shorter, so it is checked on each
    // call.
    if (m_campaignIndex < 0 || static_cast<std::size_t>(m_campaignIndex) >= m_campaigns.size())
        return nullptr;
    return m_campaigns[static_cast<std::size_t>(m_campaignIndex)].get();
}

bool XPromoAd::IsTestingAd() const noexcept {
    return m_campaignType == CampaignType::TESTING || m_campaignType == CampaignType::BOOST;
}

std::int64_t XPromoAd::GetCampaignIndexTimestamp(std::size_t index) const {
    return index < m_campaignIndexTimestamps.size() ? m_campaignIndexTimestamps[index] : 0;
}

float XPromoAd::GetProbability() const {
    const XPromoCampaign* campaign = Campaign();
    if (!campaign) return 0;
    // With a reset time of 3600, an entry shown at 1000 yields 0 at 4000 (rested 3000) and its own
    // probability from 4600 on. An entry never shown has stamp 0 and so counts as long rested.
    const std::int64_t rested = ZVCore::TimeUtils::GetEpochTimeSeconds() -
                                GetCampaignIndexTimestamp(static_cast<std::size_t>(m_campaignIndex));
    return rested >= s_campaignIndexResetTime ? campaign->probability : 0;
}

void XPromoAd::CampaignDisplayed() {
    XPromoCampaign* campaign = Campaign();
    if (!campaign) return;
    if (!IsTestingAd()) {
        // The entry is shared, so the zero also reaches XPromoManager's bid comparisons.
        campaign->maxBid = 0;
        ResetMLPredictValues();
        return;
    }
    // Stamp before moving the index, or the rest time would fall on the next entry.
    SetCampaignIndexTimestamp(static_cast<std::size_t>(m_campaignIndex),
                              ZVCore::TimeUtils::GetEpochTimeSeconds());
    // Three entries run 0, 1, 2, 0; a single entry stays at 0 and is held back by its rest time
    // alone.
    m_campaignIndex =
        static_cast<std::size_t>(m_campaignIndex) + 1 >= m_campaigns.size() ? 0 : m_campaignIndex + 1;
    SaveCampaignIndex();
}

void XPromoAd::SetMlPredictValues(std::optional<float> modelBid, std::optional<float> pLTV) {
    m_mlPredictValues.modelBid = modelBid;
    m_mlPredictValues.pLTV = pLTV;
}

void XPromoAd::SaveCampaignIndex() const {
    if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core())
        core->SetInt(BucketXPromo::CAMPAIGN_INDEX, m_campaignIndex, m_campaignID);
}

void XPromoAd::SetCampaignIndexTimestamp(std::size_t index, std::int64_t timestamp) {
    if (index >= m_campaignIndexTimestamps.size()) return;
    m_campaignIndexTimestamps[index] = timestamp;
    if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core())
        core->SetLong(BucketXPromo::CAMPAIGN_INDEX_TIMESTAMP, timestamp,
                      TimestampSubKey(m_campaignID, index));
}

XPromoAdInfo::XPromoAdInfo(XPromoAdPtr adIn, std::string locationIn, std::string adUnitIdIn, bool noFill,
                           float costIn, float appliedBidIn, std::optional<float> modelBidIn,
                           std::optional<float> pLTVIn, std::int32_t impressions,
                           std::optional<std::string> adUnitTypeIn)
    : ad(std::move(adIn)), location(std::move(locationIn)), adUnitId(std::move(adUnitIdIn)),
      providerNoFill(noFill), cost(costIn), appliedBid(appliedBidIn), modelBid(modelBidIn), pLTV(pLTVIn),
      appAddImpressionCount(impressions), adUnitType(std::move(adUnitTypeIn)) {
    // adIn has been moved from by now, so the body reads the member.
    if (!ad) return;
    appCreativeID = ad->Creative().objectID;
    if (const XPromoCampaign* campaign = ad->Campaign()) campaignID = campaign->campaignID;
    creativeTargetGameID = ad->Creative().targetGameID;
}

} // namespace ZVXPromo
