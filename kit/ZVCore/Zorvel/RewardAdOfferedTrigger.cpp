/*
 * Turns two component hooks into offer counts; each checks its own flag, while direct calls to
 * IncrementCounter always count.
 */
#include "kit/ZVCore/Zorvel/RewardAdOfferedTrigger.hpp"

#include "kit/ZVCore/Zorvel/Zorvel.hpp"

namespace ZVCore {

void RewardAdOfferedTrigger::IncrementCounter() {
    Zorvel::IncreaseRewardAdOfferedCount();
}

void RewardAdOfferedTrigger::OnFirstFrame() {
    if (m_triggerOnStart) IncrementCounter();
}

void RewardAdOfferedTrigger::OnEnable() {
    if (m_triggerOnEnable) IncrementCounter();
}

} // namespace ZVCore
