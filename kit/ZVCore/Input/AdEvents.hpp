// The full-screen ad events the core hears (input blocking): an ad is about to show, it was shown (with
// its location), it failed to show. The ads area raises them; they live in the core because the core
// cannot link to the areas above it. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

#include <string>

namespace ZVCore {

class AdEvents {
public:
    AdEvents() = delete;

    // An interstitial or rewarded video is about to show.
    static eng::Event<> AdStartedShow;
    // An ad finished (closed, skipped or rewarded), with its location.
    static eng::Event<const std::string&> AdShown;
    static eng::Event<> AdFailedShow;

    static void SendAdStartedShowEvent();
    static void SendAdShownEvent(const std::string& location);
    static void SendAdFailedShowEvent();
};

} // namespace ZVCore
