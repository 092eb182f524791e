// The full-screen ad events the core hears (input blocking, use statistics): an ad is about to show, it
// was shown (with its location), it failed to show, and the full-screen start/finish pair. The ads area
// raises them; they live in the core because the core cannot link to the areas above it. Needs
// eng_events.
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
    // The mediation adapter starts showing an interstitial or rewarded video (its provider name), or
    // the cross-promotion ad opens ("" then).
    static eng::Event<const std::string&> OnFullscreenAdStartedEvent;
    // A full-screen ad closed, was skipped, rewarded or failed to display: its type as the ads area's
    // AdType value (1 interstitial, 2 rewarded; the core cannot see that enumeration).
    static eng::Event<int> OnFullscreenAdFinishedEvent;

    static void SendAdStartedShowEvent();
    static void SendAdShownEvent(const std::string& location);
    static void SendAdFailedShowEvent();
    static void SendFullscreenAdStartedEvent(const std::string& providerName);
    static void SendFullscreenAdFinishedEvent(int adType);
};

} // namespace ZVCore
