// How the ads area posts its analytics events (the event classes are the analytics area's): the ad
// events of each format, "no_fill", "ad_interstitial_opportunity" and "ad_impression_unified", through
// the facade's analytics area. Empty texts are left out. Needs the analytics event classes.
#pragma once

#include "kit/ZVAnalytics/Analytics/Schemas/AdSchemas.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ZVAds {

using AdSchema = ZVAnalytics::Analytics::AdSchema;
using AdImpressionUnifiedValues = ZVAnalytics::Analytics::AdImpressionUnifiedSchema::Values;

// None for an empty text.
[[nodiscard]] std::optional<std::string> TextOrNone(const std::string& text);

[[nodiscard]] std::shared_ptr<AdSchema> MakeAdInterstitialSchema(const std::string& mediator,
                                                                 const std::string& location);
[[nodiscard]] std::shared_ptr<AdSchema> MakeAdRewardSchema(const std::string& mediator,
                                                           const std::string& location);
[[nodiscard]] std::shared_ptr<AdSchema> MakeAdBannerSchema(const std::string& mediator);
[[nodiscard]] std::shared_ptr<AdSchema> MakeAdNativeSchema(const std::string& mediator);

void PostAdNoFill(const std::string& adUnitFormat, const std::string& systemCause,
                  const std::string& mediatorCause, const std::string& xPromoCause);
void PostAdInterstitialOpportunity(const std::string& location, double playerAdScore, double threshold);
// `sendInstantly` then flushes the analytics session.
void PostAdImpressionUnified(const AdImpressionUnifiedValues& values, bool sendInstantly);
// Nothing without the analytics area.
void PostAdEvent(std::shared_ptr<ZVAnalytics::Analytics::ClosedSchema> schema);

} // namespace ZVAds
