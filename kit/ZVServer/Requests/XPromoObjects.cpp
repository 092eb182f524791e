/*
 * Maps the JSON keys of cross-promotion ads, locations, campaigns, creatives and bid predictions
 * onto record fields, and translates their text tags into enums, tables and analytics names. The
 * records keep each tag as text, and the extension functions interpret it at every call, so an
 * unknown tag is still written back as it came while readers get a fallback. RegisterXPromoObjects
 * ties the document classes to their type tags, which Initialise later looks up through the
 * factory.
 */
#include "kit/ZVServer/Requests/XPromoObjects.hpp"

#include "kit/ZVServer/Server/ServerObjectFactory.hpp"

namespace ZVServer::Requests {

// The key is the wire name and may differ from the member, as timer_ms and timer do. Cache files
// keep the table form, so renaming a key also cuts off values already stored under the old one.
void CrossPromotionAd::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("location_id", &CrossPromotionAd::locationId);
    AddMapping("name", &CrossPromotionAd::name);
    AddMapping("ad_index", &CrossPromotionAd::adIndex);
    AddMapping("video_url", &CrossPromotionAd::videoUrl);
    AddMapping("loop_count", &CrossPromotionAd::loopCount);
    AddMapping("status", &CrossPromotionAd::status);
    AddMapping("actioned_url", &CrossPromotionAd::actionUrl);
    AddMapping("backup_image_url", &CrossPromotionAd::backupImageUrl);
    AddMapping("timer_ms", &CrossPromotionAd::timer);
}

void CrossPromotionLocationInfo::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &CrossPromotionLocationInfo::name);
    AddMapping("mute", &CrossPromotionLocationInfo::mute);
    AddMapping("show_ads", &CrossPromotionLocationInfo::showAds);
    AddMapping("daily_reset", &CrossPromotionLocationInfo::dailyReset);
    AddMapping("custom_settings", &CrossPromotionLocationInfo::customSettings);
}

// Unlike the documents, a campaign makes no base call here, so object_id, updated_on and the other
// identity keys are not mapped for it.
void XPromoCampaign::AddMappings() {
    AddMapping("xpromo_creative_id", &XPromoCampaign::creativeID);
    AddMapping("xpromo_campaign_id", &XPromoCampaign::campaignID);
    AddMapping("campaign_type", &XPromoCampaign::type);
    AddMapping("click_url", &XPromoCampaign::clickUrl);
    AddMapping("baltor_campaign_name", &XPromoCampaign::baltorCampaignName);
    AddMapping("xpromo_campaign_impression_index", &XPromoCampaign::impressionIndex);
    AddMapping("probability", &XPromoCampaign::probability);
    AddMapping("min_ltv", &XPromoCampaign::minLtv);
    AddMapping("max_bid", &XPromoCampaign::maxBid);
    AddMapping("min_bid", &XPromoCampaign::minBid);
}

void XPromoStruct::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("current_ltv", &XPromoStruct::currentLtv);
    AddMapping("max_impressions_per_session", &XPromoStruct::maxImpressionsPerSession);
    AddMapping("impression_cooldown_count", &XPromoStruct::cooldownCount);
    AddMapping("impression_cooldown_ms", &XPromoStruct::cooldownMs);
    AddMapping("ordered_campaigns", &XPromoStruct::orderedCampaigns);
    AddMapping("weighted_campaigns", &XPromoStruct::weightedCampaigns);
}

void XPromoCreative::Timer::AddMappings() {
    AddMapping("key", &Timer::key);
    AddMapping("value", &Timer::value);
}

void XPromoCreative::Stage::AddMappings() {
    AddMapping("url", &Stage::url);
    AddMapping("asset_type", &Stage::assetType);
    // The list can stay unset: when empty arrays are not kept, parsing an empty list leaves the
    // field alone. Readers therefore test it before looping.
    AddMapping("timers", &Stage::timers);
}

void XPromoCreative::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &XPromoCreative::name);
    AddMapping("ad_type", &XPromoCreative::adType);
    AddMapping("target_game_id", &XPromoCreative::targetGameID);
    AddMapping("orientation", &XPromoCreative::orientation);
    AddMapping("stages", &XPromoCreative::stages);
}

void XPromoPredict::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("app_creative_campaign_id", &XPromoPredict::campaignId);
    AddMapping("app_creative_target_game_id", &XPromoPredict::creativeTargetGameId);
    AddMapping("bid", &XPromoPredict::bid);
    AddMapping("model_bid", &XPromoPredict::model_bid);
    AddMapping("ltv", &XPromoPredict::ltv);
    AddMapping("ad_type", &XPromoPredict::adType);
    AddMapping("ad_unit", &XPromoPredict::adUnit);
}

using CampaignType = XPromoCampaignExtensions::CampaignType;
using AdType = XPromoCreativeExtensions::AdType;

// Matching is exact and case-sensitive, so "ML", an empty text and a type not listed here all
// count as DISABLED.
CampaignType XPromoCampaignExtensions::GetCampaignType(const XPromoCampaign& campaign) {
    if (campaign.type == "ml") return CampaignType::ML;
    if (campaign.type == "testing") return CampaignType::TESTING;
    if (campaign.type == "boost") return CampaignType::BOOST;
    return CampaignType::DISABLED;
}

// Keys are the member names, not the wire names: creativeID here is xpromo_creative_id in
// AddMappings. Parsing this table back into a campaign would fill probability alone, the one key
// both share. The result always holds a table.
std::optional<ZVCore::Hashtable> XPromoCampaignExtensions::GetHashtable(XPromoCampaign& campaign) {
    return ZVCore::Hashtable{{"creativeID", campaign.creativeID},
                             {"campaignID", campaign.campaignID},
                             {"type", campaign.type},
                             {"clickUrl", campaign.clickUrl},
                             {"baltorCampaignName", campaign.baltorCampaignName},
                             {"impressionIndex", campaign.impressionIndex},
                             {"probability", campaign.probability},
                             {"minLtv", campaign.minLtv},
                             {"maxBid", campaign.maxBid},
                             {"minBid", campaign.minBid}};
}

// The one place where ad type text becomes an enum, shared by creatives and predictions so both
// read a tag alike. "ban" has no test of its own: it reaches BANNER through the same fallback as
// empty or unknown text.
AdType XPromoPredictExtensions::AdTypeFromText(const std::string& text) {
    if (text == "rv") return AdType::REWARD;
    if (text == "int") return AdType::INTERSTITIAL;
    if (text == "bigban") return AdType::BIG_BANNER;
    return AdType::BANNER;
}

AdType XPromoCreativeExtensions::GetAdType(const XPromoCreative& creative) {
    return XPromoPredictExtensions::AdTypeFromText(creative.adType);
}

// Tests the text itself instead of calling GetAdType, which turns unknown tags into BANNER and
// would hide the "unknown" case. Both banner sizes are merged: "bigban" gives "banner" here but
// BIG_BANNER there.
std::string XPromoCreativeExtensions::GetAnalyticsAdType(const XPromoCreative& creative) {
    if (creative.adType == "rv") return "reward";
    if (creative.adType == "int") return "interstitial";
    if (creative.adType == "ban" || creative.adType == "bigban") return "banner";
    return "unknown";
}

XPromoCreativeExtensions::Orientation
XPromoCreativeExtensions::GetOrientation(const XPromoCreative& creative) {
    // Anything but the exact text "landscape", empty included, counts as portrait.
    return creative.orientation == "landscape" ? Orientation::LANDSCAPE : Orientation::PORTRAIT;
}

XPromoCreativeExtensions::AssetType
XPromoCreativeExtensions::GetAssetType(const XPromoCreative::Stage& stage) {
    if (stage.assetType == "gif") return AssetType::GIF;
    if (stage.assetType == "jpg") return AssetType::JPG;
    if (stage.assetType == "mp4") return AssetType::MP4;
    if (stage.assetType == "png") return AssetType::PNG;
    // Fallback for every other tag; "jpeg" lands here too, since just "jpg" is matched.
    return AssetType::HTML5;
}

// Returns -1 when the stage has no timer list or no timer of that name, so callers must check for
// it before using the value as a length of time. With duplicates the first wins: close=5 followed
// by close=9 gives 5.
std::int32_t XPromoCreativeExtensions::GetTimerValue(const XPromoCreative::Stage& stage, TimerType type) {
    if (!stage.timers) return -1;
    // Any type other than CLOSE and SKIP reads "duration", so a new TimerType needs its own
    // branch.
    const char* name = type == TimerType::CLOSE ? "close" : type == TimerType::SKIP ? "skip" : "duration";
    for (const auto& timer : *stage.timers)
        if (timer && timer->key == name) return timer->value;
    return -1;
}

// An unset list of stages or timers comes out as an empty list, not as null. Null entries are
// dropped, so positions in the table can differ from those in the record: stages {A, null, B} give
// B index 1 instead of 2.
std::optional<ZVCore::Hashtable> XPromoCreativeExtensions::GetHashtable(XPromoCreative& creative) {
    ZVCore::ArrayList stages;
    if (creative.stages)
        for (const auto& stage : *creative.stages) {
            if (!stage) continue;
            // Declared inside the loop because it is moved into the stage's table below; each
            // stage needs a fresh list.
            ZVCore::ArrayList timers;
            if (stage->timers)
                for (const auto& timer : *stage->timers)
                    if (timer) timers.Add(ZVCore::Hashtable{{"key", timer->key}, {"value", timer->value}});
            stages.Add(ZVCore::Hashtable{
                {"url", stage->url}, {"assetType", stage->assetType}, {"timers", std::move(timers)}});
        }
    return ZVCore::Hashtable{{"objectID", creative.objectID},       {"name", creative.name},
                             {"adType", creative.adType},           {"targetGameID", creative.targetGameID},
                             {"orientation", creative.orientation}, {"stages", std::move(stages)}};
}

const char* XPromoCreativeExtensions::AdTypeName(AdType type) {
    switch (type) {
    case AdType::INTERSTITIAL:
        return "INTERSTITIAL";
    case AdType::REWARD:
        return "REWARD";
    case AdType::BANNER:
        return "BANNER";
    case AdType::BIG_BANNER:
        return "BIG_BANNER";
    }
    // Reached just by a value outside the enum. Without a default label, compilers can warn when a
    // new enumerator has no case.
    return "BANNER";
}

AdType XPromoPredictExtensions::GetAdType(const XPromoPredict& prediction) {
    return AdTypeFromText(prediction.adType);
}

// Reverse of AdTypeFromText for the four known tags: "int" becomes INTERSTITIAL and then "int"
// again. An unknown tag does not survive the round trip, since it turns into BANNER and comes back
// as "ban".
std::string XPromoPredictExtensions::GetAdType(AdType type) {
    switch (type) {
    case AdType::INTERSTITIAL:
        return "int";
    case AdType::REWARD:
        return "rv";
    case AdType::BIG_BANNER:
        return "bigban";
    default:
        return "ban";
    }
}

// Run this before any of these documents is made with Initialise, which takes objectType from the
// factory. Campaigns, stages and timers are left out: they map no identity keys and so carry no
// object_type.
void RegisterXPromoObjects() {
    Server::ServerObjectFactory::RegisterType<CrossPromotionAd>(CrossPromotionAd::TYPE_TAG);
    Server::ServerObjectFactory::RegisterType<CrossPromotionLocationInfo>(
        CrossPromotionLocationInfo::TYPE_TAG);
    Server::ServerObjectFactory::RegisterType<XPromoStruct>(XPromoStruct::TYPE_TAG);
    Server::ServerObjectFactory::RegisterType<XPromoCreative>(XPromoCreative::TYPE_TAG);
    Server::ServerObjectFactory::RegisterType<XPromoPredict>(XPromoPredict::TYPE_TAG);
}

} // namespace ZVServer::Requests
