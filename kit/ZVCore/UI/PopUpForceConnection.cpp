/*
 * Counts m_timer down by each frame's delta and, once it is used up, tests airplane mode and
 * rearms it.
 */
#include "kit/ZVCore/UI/PopUpForceConnection.hpp"

#include "kit/ZVCore/UI/detail/PopUpServices.hpp"

#include "engine/time/Time.hpp"

namespace ZVCore {

void PopUpForceConnection::OnUpdate() {
    m_timer -= eng::Time::DeltaTime();
    if (m_timer > 0.0f) return;
    if (!detail::IsInAirplaneMode()) Close(true);
    m_timer = CHECK_TIME;
}

} // namespace ZVCore
