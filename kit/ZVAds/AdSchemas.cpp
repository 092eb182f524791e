/*
 * Builds the analytics events for ads and hands them to the analytics area. The Make functions
 * create a format's event and return it through the shared base type, so the caller can still fill
 * in the interaction and ids before it posts the event. The Post functions end in AddEvent;
 * without an analytics area the event is dropped without a message. Empty texts in the no-fill and
 * opportunity events become absent values, not empty strings.
 */
#include "kit/ZVAds/AdSchemas.hpp"

#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"

#include <utility>

namespace ZVAds {

using namespace ZVAnalytics::Analytics;

std::optional<std::string> TextOrNone(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

std::shared_ptr<AdSchema> MakeAdInterstitialSchema(const std::string& mediator, const std::string& location) {
    return std::make_shared<AdInterstitialSchema>(mediator, location);
}

std::shared_ptr<AdSchema> MakeAdRewardSchema(const std::string& mediator, const std::string& location) {
    return std::make_shared<AdRewardSchema>(mediator, location);
}

std::shared_ptr<AdSchema> MakeAdBannerSchema(const std::string& mediator) {
    return std::make_shared<AdBannerSchema>(mediator);
}

std::shared_ptr<AdSchema> MakeAdNativeSchema(const std::string& mediator) {
    return std::make_shared<AdNativeSchema>(mediator);
}

void PostAdEvent(std::shared_ptr<ClosedSchema> schema) {
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::move(schema));
}

void PostAdNoFill(const std::string& adUnitFormat, const std::string& systemCause,
                  const std::string& mediatorCause, const std::string& xPromoCause) {
    PostAdEvent(std::make_shared<AdNoFillSchema>(TextOrNone(adUnitFormat), TextOrNone(systemCause),
                                                 TextOrNone(mediatorCause), TextOrNone(xPromoCause)));
}

void PostAdInterstitialOpportunity(const std::string& location, double playerAdScore, double threshold) {
    PostAdEvent(
        std::make_shared<AdInterstitialOpportunitySchema>(TextOrNone(location), playerAdScore, threshold));
}

void PostAdImpressionUnified(const AdImpressionUnifiedValues& values, bool sendInstantly) {
    // Fetches the area itself instead of going through PostAdEvent, because the flush below needs
    // the same pointer.
    ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics();
    if (!analytics) return;
    analytics->AddEvent(std::shared_ptr<ClosedSchema>(std::make_shared<AdImpressionUnifiedSchema>(values)));
    // The flush must follow AddEvent, so that this event has been handed over when the session is
    // flushed.
    if (sendInstantly) analytics->FlushSession();
}

} // namespace ZVAds
