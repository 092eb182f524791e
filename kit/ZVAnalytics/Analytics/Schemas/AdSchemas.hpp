// The advertising analytics events: the four ad-format events with their common setters, the
// interstitial opportunity, no-fill, the unified impression and creative touches. Needs the core's event
// base classes.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace ZVAnalytics::Analytics {

class AdSchema : public ClosedSchema {
public:
    void SetInteractionClicked();
    void SetInteractionShown();
    void SetInteractionClosed();
    void SetInteractionSkipped();
    void SetInteractionFailed();
    void SetInteractionRewarded();
    // Only a non-empty id replaces the stored one.
    void SetAdUniqueID(const std::string& id);
    void SetSimulated(bool simulated);
    void SetImpressionsCount(std::int32_t count);
    // Only counts of 1 or more are stored.
    void SetStackCount(std::int32_t count);
    void SetBidUSD(float bid);
    void SetAdProvider(const std::string& provider);

protected:
    // "app_ad_context" = the mediator's name; "app_ad_location" when a location is given.
    AdSchema(std::string eventName, const std::optional<std::string>& mediatorName,
             const std::optional<std::string>& location = std::nullopt);
};

class AdBannerSchema : public AdSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_banner";
    explicit AdBannerSchema(const std::optional<std::string>& mediatorName)
        : AdSchema(EVENT_NAME, mediatorName) {}
};

class AdNativeSchema : public AdSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_native";
    explicit AdNativeSchema(const std::optional<std::string>& mediatorName)
        : AdSchema(EVENT_NAME, mediatorName) {}
};

class AdInterstitialSchema : public AdSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_interstitial";
    AdInterstitialSchema(const std::optional<std::string>& mediatorName,
                         const std::optional<std::string>& location)
        : AdSchema(EVENT_NAME, mediatorName, location) {}
};

class AdRewardSchema : public AdSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_reward";
    AdRewardSchema(const std::optional<std::string>& mediatorName, const std::optional<std::string>& location)
        : AdSchema(EVENT_NAME, mediatorName, location) {}
};

class AdInterstitialOpportunitySchema : public AdSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_interstitial_opportunity";
    // The score is sent rounded to 3 decimals, halves away from zero; level and stage are the current ones.
    AdInterstitialOpportunitySchema(const std::optional<std::string>& location, double playerAdScore,
                                    double threshold);
};

class AdNoFillSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "no_fill";
    AdNoFillSchema(const std::optional<std::string>& adUnitFormat,
                   const std::optional<std::string>& systemCause,
                   const std::optional<std::string>& mediatorCause,
                   const std::optional<std::string>& xPromoCause);
};

class AdImpressionUnifiedSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_impression_unified";
    // Load times from here on do not fit the int range the collector reads and go out as -1.
    static constexpr std::int64_t LOAD_TIME_LIMIT = 2147483648LL;

    struct Values {
        std::optional<std::string> type;
        std::optional<std::string> mediatorName;
        std::optional<std::string> adUnitId;
        std::optional<std::string> adUnitName;
        std::optional<std::string> adUnitFormat;
        std::optional<std::string> location;
        std::optional<double> revenue;
        std::optional<double> competitorsBestBid;
        std::optional<std::string> bestCompetitorMediator;
        std::optional<std::string> competitorsAuctionResultJson;
        std::optional<std::string> networkName;
        std::optional<std::string> networkPlacementId;
        std::optional<std::string> adUniqueId;
        std::optional<std::string> creativeId;
        std::optional<std::int64_t> loadTimeMs;
        std::optional<std::string> abGroup;
        std::optional<std::string> segmentName;
        std::optional<double> lifetimeRevenue;
    };

    explicit AdImpressionUnifiedSchema(const Values& values);
};

class AdTouchesSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_touches";
    AdTouchesSchema(const std::optional<std::string>& adId, const std::optional<std::string>& adUniqueId,
                    const std::optional<std::string>& touchData, std::int32_t stageIndex,
                    std::int32_t partitionIndex);
};

} // namespace ZVAnalytics::Analytics
