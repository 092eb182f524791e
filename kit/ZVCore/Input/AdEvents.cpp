#include "kit/ZVCore/Input/AdEvents.hpp"

namespace ZVCore {

eng::Event<> AdEvents::AdStartedShow{eng::STATIC_HUB, "AdEvents.AdStartedShow"};
eng::Event<const std::string&> AdEvents::AdShown{eng::STATIC_HUB, "AdEvents.AdShown"};
eng::Event<> AdEvents::AdFailedShow{eng::STATIC_HUB, "AdEvents.AdFailedShow"};

void AdEvents::SendAdStartedShowEvent() {
    AdStartedShow.Raise();
}

void AdEvents::SendAdShownEvent(const std::string& location) {
    AdShown.Raise(location);
}

void AdEvents::SendAdFailedShowEvent() {
    AdFailedShow.Raise();
}

} // namespace ZVCore
