/*
 * Copies each event's table into a bounded in-memory list, dropping the oldest beyond the limit,
 * then raises it to subscribers.
 */
#include "kit/ZVAnalytics/Analytics/DebugProvider.hpp"

namespace ZVAnalytics::Analytics {

void DebugProvider::LogEventInternal(BaseSchema& schema) {
    m_eventList.push_back(schema.GetDataHastable());
    if (m_eventList.size() > MAX_EVENTS) m_eventList.pop_front();
    if (!DebugAnalyticSent.Empty()) DebugAnalyticSent.Raise(m_eventList.back());
}

} // namespace ZVAnalytics::Analytics
