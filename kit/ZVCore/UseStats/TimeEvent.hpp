// One stretch of a session's timeline: an interstitial, a rewarded ad or a stay in the background, in
// device epoch milliseconds. Standard library only.
#pragma once

#include <cstdint>

namespace ZVCore {

enum class TimeEventType : std::int32_t { INTERSTITIAL = 0, REWARD = 1, PAUSE = 2 };

struct TimeEvent {
    std::int64_t startTime = 0;
    std::int64_t finishTime = 0;
    TimeEventType type = TimeEventType::PAUSE;

    friend bool operator==(const TimeEvent&, const TimeEvent&) = default;
};

} // namespace ZVCore
