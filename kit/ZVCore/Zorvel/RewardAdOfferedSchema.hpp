// The open analytics event that counts how often a rewarded ad was offered ("ad_reward_offered"). It sits
// in the core because the static wrapper raises it. It carries no join id. Needs OpenSchema.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/OpenSchema.hpp"

#include <cstdint>

namespace ZVAnalytics::Analytics {

class RewardAdOfferedSchema : public OpenSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_reward_offered";

    RewardAdOfferedSchema() : OpenSchema(EVENT_NAME) {}

    [[nodiscard]] bool RequiresJoinKey() const override { return false; }

    // "app_ad_value"; 0 until set.
    [[nodiscard]] std::int32_t GetOfferedCount() const {
        return GetDictValue<AnalyticParameterTypes::AppAdValue, std::int32_t>();
    }
    void SetOfferedCount(std::int32_t count) { SetDictValue<AnalyticParameterTypes::AppAdValue>(count); }
};

} // namespace ZVAnalytics::Analytics
