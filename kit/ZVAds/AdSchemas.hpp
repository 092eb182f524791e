// The analytics events the ads area posts, built in one place: the per-format ad event ("ad_interstitial",
// "ad_reward", "ad_banner", "ad_native") with its setters, "no_fill", "ad_interstitial_opportunity" and
// "ad_impression_unified". Posting goes through the facade's analytics area. Needs the event base classes.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ZVAds {

// One ad interaction event.
class AdSchema : public ZVAnalytics::Analytics::ClosedSchema {
public:
    // `location` is stored when given (interstitials and rewarded videos).
    AdSchema(std::string eventName, const std::string& mediatorName,
             const std::optional<std::string>& location);

    void SetInteractionClicked() { SetParameter("app_ad_type", "clicked"); }
    void SetInteractionShown() { SetParameter("app_ad_type", "shown"); }
    void SetInteractionClosed() { SetParameter("app_ad_type", "closed"); }
    void SetInteractionSkipped() { SetParameter("app_ad_type", "skipped"); }
    void SetInteractionFailed() { SetParameter("app_ad_type", "failed"); }
    void SetInteractionRewarded() { SetParameter("app_ad_type", "rewarded"); }
    // An empty id is not stored.
    void SetAdUniqueID(const std::string& id);
    void SetSimulated(bool simulated) { SetParameter("app_ad_simulation", simulated); }
    void SetImpressionsCount(int count) { SetParameter("app_ad_impressions_count", count); }
    // Stored only when 1 or more.
    void SetStackCount(int count);
};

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
