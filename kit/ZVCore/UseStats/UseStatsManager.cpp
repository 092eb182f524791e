#include "kit/ZVCore/UseStats/UseStatsManager.hpp"

namespace ZVCore {

eng::Event<std::int64_t> UseStatsManager::OnAdDisplayedDurationEvent{
    eng::STATIC_HUB, "UseStatsManager.OnAdDisplayedDurationEvent"};

void UseStatsManager::SendAdDisplayedDurationEvent(std::int64_t adWatchedTime) {
    OnAdDisplayedDurationEvent.Raise(adWatchedTime);
}

void UseStatsManager::DoOnApplicationPause(bool /*paused*/) {}

bool UseStatsManager::CheckSessionIDChanged() {
    return false;
}

} // namespace ZVCore
