#include "kit/ZVAds/AdSchemas.hpp"

#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"

#include <cmath>
#include <utility>

namespace ZVAds {

using ZVAnalytics::Analytics::ClosedSchema;

namespace {

void SetText(ClosedSchema& schema, const char* key, const std::string& value) {
    if (!value.empty()) schema.SetParameter(key, value);
}

void SetNumber(ClosedSchema& schema, const char* key, const std::optional<double>& value) {
    if (value && std::isfinite(*value)) schema.SetParameter(key, *value);
}

} // namespace

AdSchema::AdSchema(std::string eventName, const std::string& mediatorName,
                   const std::optional<std::string>& location)
    : ClosedSchema(std::move(eventName)) {
    SetParameter("app_ad_context", mediatorName);
    if (location) SetParameter("app_ad_location", *location);
}

void AdSchema::SetAdUniqueID(const std::string& id) {
    if (!id.empty()) SetParameter("app_ad_unique_id", id);
}

void AdSchema::SetStackCount(int count) {
    if (count >= 1) SetParameter("app_ad_stack_count", count);
}

std::shared_ptr<AdSchema> MakeAdInterstitialSchema(const std::string& mediator, const std::string& location) {
    return std::make_shared<AdSchema>("ad_interstitial", mediator, location);
}

std::shared_ptr<AdSchema> MakeAdRewardSchema(const std::string& mediator, const std::string& location) {
    return std::make_shared<AdSchema>("ad_reward", mediator, location);
}

std::shared_ptr<AdSchema> MakeAdBannerSchema(const std::string& mediator) {
    return std::make_shared<AdSchema>("ad_banner", mediator, std::nullopt);
}

std::shared_ptr<AdSchema> MakeAdNativeSchema(const std::string& mediator) {
    return std::make_shared<AdSchema>("ad_native", mediator, std::nullopt);
}

void PostAdEvent(std::shared_ptr<ClosedSchema> schema) {
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::move(schema));
}

void PostAdNoFill(const std::string& adUnitFormat, const std::string& systemCause,
                  const std::string& mediatorCause, const std::string& xPromoCause) {
    auto schema = std::make_shared<ClosedSchema>("no_fill");
    SetText(*schema, "app_ad_unit_format", adUnitFormat);
    SetText(*schema, "app_ad_rejection_cause_system", systemCause);
    SetText(*schema, "app_ad_rejection_cause_mediator", mediatorCause);
    SetText(*schema, "app_ad_rejection_cause_xpromo", xPromoCause);
    PostAdEvent(std::move(schema));
}

void PostAdInterstitialOpportunity(const std::string& location, double playerAdScore, double threshold) {
    auto schema = std::make_shared<ClosedSchema>("ad_interstitial_opportunity");
    SetText(*schema, "app_ad_location", location);
    SetNumber(*schema, "app_ad_player_score", std::round(playerAdScore * 1000.0) / 1000.0);
    SetNumber(*schema, "app_ad_threshold_value", threshold);
    PostAdEvent(std::move(schema));
}

void PostAdImpressionUnified(const AdImpressionUnifiedValues& values, bool sendInstantly) {
    auto schema = std::make_shared<ClosedSchema>("ad_impression_unified");
    SetText(*schema, "app_ad_type", values.type);
    SetText(*schema, "app_ad_context", values.mediatorName);
    SetText(*schema, "app_ad_unit_id", values.adUnitID);
    SetText(*schema, "app_ad_unit_name", values.adUnitName);
    SetText(*schema, "app_ad_unit_format", values.adUnitFormat);
    SetText(*schema, "app_ad_location", values.appAdLocation);
    SetNumber(*schema, "app_ad_publisher_revenue", values.bid);
    SetNumber(*schema, "app_ad_competitor_best_bid", values.competitorBestBid);
    SetText(*schema, "app_ad_competitor_best_mediator_name", values.competitorBestMediatorName);
    SetText(*schema, "app_ad_competitors_auction_result_json", values.allCompetitorsAuctionResultJson);
    SetText(*schema, "app_ad_network_name", values.networkName);
    SetText(*schema, "app_ad_network_placement_id", values.networkPlacementID);
    SetText(*schema, "app_ad_unique_id", values.adUniqueId);
    SetText(*schema, "app_creative_id", values.creativeId);
    if (values.loadTime)
        schema->SetParameter("app_ad_load_time",
                             *values.loadTime >= 2147483648LL ? std::int64_t{-1} : *values.loadTime);
    SetText(*schema, "app_ad_ab_group", values.abGroup);
    SetText(*schema, "app_ad_segment_name", values.segmentName);
    SetNumber(*schema, "app_ad_lifetime_revenue", values.lifetimeRevenue);
    ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics();
    if (!analytics) return;
    analytics->AddEvent(std::shared_ptr<ClosedSchema>(std::move(schema)));
    if (sendInstantly) analytics->FlushSession();
}

} // namespace ZVAds
