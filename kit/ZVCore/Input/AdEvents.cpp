/*
 * Defines the shared ad events and the Send methods that raise them, passing each argument on
 * unchanged. Listeners subscribe to the events directly and no state is kept here.
 */
#include "kit/ZVCore/Input/AdEvents.hpp"

namespace ZVCore {

eng::Event<> AdEvents::AdStartedShow{eng::STATIC_HUB, "AdEvents.AdStartedShow"};
eng::Event<const std::string&> AdEvents::AdShown{eng::STATIC_HUB, "AdEvents.AdShown"};
eng::Event<> AdEvents::AdFailedShow{eng::STATIC_HUB, "AdEvents.AdFailedShow"};
eng::Event<const std::string&> AdEvents::OnFullscreenAdStartedEvent{eng::STATIC_HUB,
                                                                    "AdEvents.OnFullscreenAdStartedEvent"};
eng::Event<int> AdEvents::OnFullscreenAdFinishedEvent{eng::STATIC_HUB,
                                                      "AdEvents.OnFullscreenAdFinishedEvent"};

// Must be followed by a shown or failed event: ZVInputController can block input from this one on,
// and either of those lifts the block.
void AdEvents::SendAdStartedShowEvent() {
    AdStartedShow.Raise();
}

// Also makes ZVInputController discard the current presses, which the failed event does not.
void AdEvents::SendAdShownEvent(const std::string& location) {
    AdShown.Raise(location);
}

void AdEvents::SendAdFailedShowEvent() {
    AdFailedShow.Raise();
}

} // namespace ZVCore

namespace ZVCore {

void AdEvents::SendFullscreenAdStartedEvent(const std::string& providerName) {
    OnFullscreenAdStartedEvent.Raise(providerName);
}

void AdEvents::SendFullscreenAdFinishedEvent(int adType) {
    OnFullscreenAdFinishedEvent.Raise(adType);
}

} // namespace ZVCore
