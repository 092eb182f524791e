// Counts watched provider ads in save data and reports every fifth ("ads_watched_5", "ads_watched_10",
// ...) as an event of the crash-reporting SDK glue. Needs the facade's save data.
#pragma once

#include <functional>
#include <string>

class SentrixAdsTracker {
public:
    SentrixAdsTracker() = delete;

    // The last counted total.
    static int count;

    static void SentrixAdWatchedEvent();
    // Where the event goes; the crash-reporting glue sets it (the engine log without one).
    static void SetEventSink(std::function<void(const std::string&)> sink);
};
