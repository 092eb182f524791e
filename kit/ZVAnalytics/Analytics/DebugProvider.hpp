// The provider that keeps events in memory for inspection and raises an event for each. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"
#include "kit/ZVAnalytics/Analytics/BaseProvider.hpp"

#include <cstddef>
#include <deque>

namespace ZVAnalytics::Analytics {

class DebugProvider final : public BaseProvider {
public:
    // The oldest events go beyond this many, so a long run does not grow without bound.
    static constexpr std::size_t MAX_EVENTS = 2000;

    static inline eng::Event<const ZVCore::Hashtable&> DebugAnalyticSent{eng::STATIC_HUB,
                                                                         "DebugProvider.DebugAnalyticSent"};

    void StartSession() override {}
    void FlushSession() override {}
    void LogEventInternal(BaseSchema& schema) override;

    [[nodiscard]] const std::deque<ZVCore::Hashtable>& GetEventList() const noexcept { return m_eventList; }

private:
    std::deque<ZVCore::Hashtable> m_eventList;
};

} // namespace ZVAnalytics::Analytics
