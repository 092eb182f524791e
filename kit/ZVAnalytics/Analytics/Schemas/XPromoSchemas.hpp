// The cross-promotion analytics events: an impression of a promoted game's ad and a creative stage that
// finished loading. Needs the core's event base classes.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace ZVAnalytics::Analytics {

// The inputs come in one struct because seven texts and five floats in an argument list could be
// swapped unnoticed; named fields prevent that.
class XPromoAdSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "xpromo_impression";

    // An empty optional marks a text as unknown, which differs from a text that is known but
    // empty.
    struct Values {
        std::optional<std::string> adType;
        std::optional<std::string> adUniqueId;
        std::optional<std::string> creativeId;
        std::optional<std::string> targetGameId;
        std::optional<std::string> campaignId;
        std::optional<std::string> campaignType;
        std::optional<std::string> campaignName;
        // The defaults from here on keep a partly filled struct free of indeterminate values.
        std::int32_t impressionIndex = 0;
        std::int32_t impressionsCount = 0;
        float probability = 0.0f;
        float campaignValue = 0.0f;
        float bid = 0.0f;
        float minBid = 0.0f;
        float userValue = 0.0f;
        bool noFill = false;
        bool simulated = false;
    };

    explicit XPromoAdSchema(const Values& values);
};

// Has its own Values struct, sharing no base with the one in XPromoAdSchema, so common fields must
// be kept in step by hand.
class XPromoStageLoadedSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "xpromo_stage_loaded";

    struct Values {
        std::optional<std::string> adType;
        std::optional<std::string> adUniqueId;
        std::optional<std::string> creativeId;
        std::optional<std::string> targetGameId;
        std::optional<std::string> campaignId;
        std::optional<std::string> campaignType;
        std::optional<std::string> stageType;
        std::optional<std::string> stageUrl;
        std::int64_t loadDurationMs = 0;
    };

    // Being explicit, it stops a Values object from turning into an event unnoticed.
    explicit XPromoStageLoadedSchema(const Values& values);
};

} // namespace ZVAnalytics::Analytics
