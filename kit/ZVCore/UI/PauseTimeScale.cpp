/*
 * Shares one static count among all instances, so overlapping pauses end together.
 */
#include "kit/ZVCore/UI/PauseTimeScale.hpp"

#include "engine/time/Time.hpp"

namespace ZVCore {

int PauseTimeScale::m_pauseCount = 0;

const eng::ResetHookId PauseTimeScale::s_resetHook =
    eng::StaticRegistry::Register("ZVCore.PauseTimeScale", [] { m_pauseCount = 0; });

void PauseTimeScale::OnCreate() {
    ++m_pauseCount;
    eng::Time::SetTimeScale(0.0f);
}

void PauseTimeScale::OnDestroy() {
    --m_pauseCount;
    // With two pausers, the first destruction leaves 1 and time stays stopped.
    if (m_pauseCount <= 0) eng::Time::SetTimeScale(1.0f);
}

} // namespace ZVCore
