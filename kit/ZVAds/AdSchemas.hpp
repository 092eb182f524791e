// The analytics events the ads area posts, made in one place from the analytics area's event classes: the
// per-format ad event ("ad_interstitial", "ad_reward", "ad_banner", "ad_native") with its setters,
// "no_fill", "ad_interstitial_opportunity" and "ad_impression_unified". Posting goes through the facade's
// analytics area. Needs the analytics event classes.
#pragma once

#include "kit/ZVAnalytics/Analytics/Schemas/AdSchemas.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ZVAds {

// One ad interaction event (the analytics area's class).
using AdSchema = ZVAnalytics::Analytics::AdSchema;

[[nodiscard]] std::shared_ptr<AdSchema> MakeAdInterstitialSchema(const std::string& mediator,
                                                                 const std::string& location);
[[nodiscard]] std::shared_ptr<AdSchema> MakeAdRewardSchema(const std::string& mediator,
                                                           const std::string& location);
[[nodiscard]] std::shared_ptr<AdSchema> MakeAdBannerSchema(const std::string& mediator);
[[nodiscard]] std::shared_ptr<AdSchema> MakeAdNativeSchema(const std::string& mediator);

// "no_fill": each cause slot only when not empty.
void PostAdNoFill(const std::string& adUnitFormat, const std::string& systemCause,
                  const std::string& mediatorCause, const std::string& xPromoCause);

// "ad_interstitial_opportunity".
void PostAdInterstitialOpportunity(const std::string& location, double playerAdScore, double threshold);

// The values of one "ad_impression_unified".
struct AdImpressionUnifiedValues {
    std::string type{};
    std::string mediatorName{};
    std::string adUnitID{};
    std::string adUnitName{};
    std::string adUnitFormat{};
    std::string appAdLocation{};
    std::optional<double> bid{};
    std::optional<double> competitorBestBid{};
    std::string competitorBestMediatorName{};
    std::string allCompetitorsAuctionResultJson{};
    std::string networkName{};
    std::string networkPlacementID{};
    std::string adUniqueId{};
    std::string creativeId{};
    std::optional<std::int64_t> loadTime{};
    std::string abGroup{};
    std::string segmentName{};
    std::optional<double> lifetimeRevenue{};
};

// Posts it; `sendInstantly` then flushes the analytics session.
void PostAdImpressionUnified(const AdImpressionUnifiedValues& values, bool sendInstantly);

// Posts through the facade's analytics area; nothing without it.
void PostAdEvent(std::shared_ptr<ZVAnalytics::Analytics::ClosedSchema> schema);

} // namespace ZVAds
