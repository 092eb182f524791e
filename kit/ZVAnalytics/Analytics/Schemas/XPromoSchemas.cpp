/*
 * Turns plain structs of cross-promotion data into closed events, entirely inside the
 * constructors. Optional texts go through SetTextIfSet, while numbers and flags go through
 * SetDictValue. Both events begin with the same six parameters, from ad type to campaign type, so
 * an addition to that shared part belongs in both.
 */
#include "kit/ZVAnalytics/Analytics/Schemas/XPromoSchemas.hpp"

namespace ZVAnalytics::Analytics {

namespace P = AnalyticParameterTypes;

XPromoAdSchema::XPromoAdSchema(const Values& values) : ClosedSchema(EVENT_NAME) {
    SetTextIfSet<P::AppAdType>(values.adType);
    SetTextIfSet<P::AppAdUniqueID>(values.adUniqueId);
    SetTextIfSet<P::AppCreativeID>(values.creativeId);
    SetTextIfSet<P::AppCreativeTargetGameID>(values.targetGameId);
    SetTextIfSet<P::AppCampaignID>(values.campaignId);
    SetTextIfSet<P::AppCampaignType>(values.campaignType);
    SetTextIfSet<P::AppCampaignBaltorCampaignName>(values.campaignName);
    // From here on the fields are not optional, so one the caller never filled is written as 0 or
    // false and looks like a real value.
    SetDictValue<P::AppCampaignImpressionIndex>(values.impressionIndex);
    SetDictValue<P::AppAdImpressionsCount>(values.impressionsCount);
    SetDictValue<P::AppCampaignProbability>(values.probability);
    // The field names differ from the parameters here: campaignValue feeds AppCampaignLtv, and
    // userValue below feeds AppUserLtv.
    SetDictValue<P::AppCampaignLtv>(values.campaignValue);
    SetDictValue<P::AppCampaignBid>(values.bid);
    SetDictValue<P::AppCampaignMinBid>(values.minBid);
    SetDictValue<P::AppUserLtv>(values.userValue);
    SetDictValue<P::AppAdNoFill>(values.noFill);
    SetDictValue<P::AppAdSimulation>(values.simulated);
}

XPromoStageLoadedSchema::XPromoStageLoadedSchema(const Values& values) : ClosedSchema(EVENT_NAME) {
    SetTextIfSet<P::AppAdType>(values.adType);
    SetTextIfSet<P::AppAdUniqueID>(values.adUniqueId);
    SetTextIfSet<P::AppCreativeID>(values.creativeId);
    SetTextIfSet<P::AppCreativeTargetGameID>(values.targetGameId);
    SetTextIfSet<P::AppCampaignID>(values.campaignId);
    SetTextIfSet<P::AppCampaignType>(values.campaignType);
    SetTextIfSet<P::AppCreativeStageType>(values.stageType);
    SetTextIfSet<P::AppCreativeStageUrl>(values.stageUrl);
    // Written even when the caller left it at its default of 0.
    SetDictValue<P::AppAdLoadTime>(values.loadDurationMs);
}

} // namespace ZVAnalytics::Analytics
