// The open analytics event that counts how often a rewarded ad was offered ("ad_reward_offered"). It sits
// in the core because the static wrapper raises it. Needs the core's event base classes.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/OpenSchema.hpp"

#include <cstdint>

namespace ZVAnalytics::Analytics {

// Least form: filled in with analytics.
class RewardAdOfferedSchema : public OpenSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_reward_offered";
    static constexpr const char* OFFERED_COUNT_KEY = "app_ad_value";

    RewardAdOfferedSchema() : OpenSchema(EVENT_NAME) {}

    // 0 until set.
    [[nodiscard]] std::int32_t GetOfferedCount() const {
        const ZVCore::Value* count = GetParameters().Find(OFFERED_COUNT_KEY);
        return count != nullptr && count->IsNumber() ? count->ToInt() : 0;
    }
    void SetOfferedCount(std::int32_t count) { SetParameter(OFFERED_COUNT_KEY, count); }
};

} // namespace ZVAnalytics::Analytics
