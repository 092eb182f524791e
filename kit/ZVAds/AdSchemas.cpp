#include "kit/ZVAds/AdSchemas.hpp"

#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"

#include <utility>

namespace ZVAds {

namespace Analytics = ZVAnalytics::Analytics;

namespace {

// Empty texts count as not set.
std::optional<std::string> IfSet(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace

std::shared_ptr<AdSchema> MakeAdInterstitialSchema(const std::string& mediator, const std::string& location) {
    return std::make_shared<Analytics::AdInterstitialSchema>(mediator, location);
}

std::shared_ptr<AdSchema> MakeAdRewardSchema(const std::string& mediator, const std::string& location) {
    return std::make_shared<Analytics::AdRewardSchema>(mediator, location);
}

std::shared_ptr<AdSchema> MakeAdBannerSchema(const std::string& mediator) {
    return std::make_shared<Analytics::AdBannerSchema>(mediator);
}

std::shared_ptr<AdSchema> MakeAdNativeSchema(const std::string& mediator) {
    return std::make_shared<Analytics::AdNativeSchema>(mediator);
}

void PostAdEvent(std::shared_ptr<Analytics::ClosedSchema> schema) {
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::move(schema));
}

void PostAdNoFill(const std::string& adUnitFormat, const std::string& systemCause,
                  const std::string& mediatorCause, const std::string& xPromoCause) {
    PostAdEvent(
        std::make_shared<Analytics::AdNoFillSchema>(adUnitFormat, systemCause, mediatorCause, xPromoCause));
}

void PostAdInterstitialOpportunity(const std::string& location, double playerAdScore, double threshold) {
    PostAdEvent(std::make_shared<Analytics::AdInterstitialOpportunitySchema>(IfSet(location), playerAdScore,
                                                                             threshold));
}

void PostAdImpressionUnified(const AdImpressionUnifiedValues& values, bool sendInstantly) {
    Analytics::AdImpressionUnifiedSchema::Values event;
    event.type = IfSet(values.type);
    event.mediatorName = IfSet(values.mediatorName);
    event.adUnitId = IfSet(values.adUnitID);
    event.adUnitName = IfSet(values.adUnitName);
    event.adUnitFormat = IfSet(values.adUnitFormat);
    event.location = IfSet(values.appAdLocation);
    event.revenue = values.bid;
    event.competitorsBestBid = values.competitorBestBid;
    event.bestCompetitorMediator = IfSet(values.competitorBestMediatorName);
    event.competitorsAuctionResultJson = IfSet(values.allCompetitorsAuctionResultJson);
    event.networkName = IfSet(values.networkName);
    event.networkPlacementId = IfSet(values.networkPlacementID);
    event.adUniqueId = IfSet(values.adUniqueId);
    event.creativeId = IfSet(values.creativeId);
    event.loadTimeMs = values.loadTime;
    event.abGroup = IfSet(values.abGroup);
    event.segmentName = IfSet(values.segmentName);
    event.lifetimeRevenue = values.lifetimeRevenue;
    ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics();
    if (!analytics) return;
    analytics->AddEvent(std::shared_ptr<Analytics::ClosedSchema>(
        std::make_shared<Analytics::AdImpressionUnifiedSchema>(event)));
    if (sendInstantly) analytics->FlushSession();
}

} // namespace ZVAds
