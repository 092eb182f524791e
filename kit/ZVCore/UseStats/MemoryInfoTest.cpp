/*
 * Takes a snapshot of free storage and memory on a pause, and keeps the last one while the test is
 * off.
 */
#include "kit/ZVCore/UseStats/MemoryInfoTest.hpp"

#include "kit/ZVCore/UseStats/MemoryInfoUtils.hpp"

#include <algorithm>
#include <limits>

namespace ZVCore {

void MemoryInfoTest::DoOnApplicationPause(bool paused) {
    if (!paused || !m_isLowEndDeviceSupportTestEnabled) return;
    // Limited before the cast, because a 64-bit count of megabytes may not fit the 32-bit field.
    const std::int64_t disk = std::min<std::int64_t>(MemoryInfoUtils::GetAvailableDiskSpace(),
                                                     std::numeric_limits<std::int32_t>::max());
    m_availableDiskSpaceInMB = static_cast<std::int32_t>(disk);
    m_availableRAMSpaceInMB = MemoryInfoUtils::GetAvailableRAMSpace();
}

} // namespace ZVCore
