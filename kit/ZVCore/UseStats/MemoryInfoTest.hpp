// Low-end device test: free storage and memory, measured each time the app goes to the background
// while the remote settings switch it on. Needs MemoryInfoUtils.
#pragma once

#include <cstdint>

namespace ZVCore {

class MemoryInfoTest {
public:
    void SetLowEndDeviceSupportTestEnabled(bool enabled) noexcept {
        m_isLowEndDeviceSupportTestEnabled = enabled;
    }
    [[nodiscard]] bool IsLowEndDeviceSupportTestEnabled() const noexcept {
        return m_isLowEndDeviceSupportTestEnabled;
    }

    void DoOnApplicationPause(bool paused);

    // 0 until measured.
    [[nodiscard]] std::int32_t GetAvailableDiskSpaceInMB() const noexcept { return m_availableDiskSpaceInMB; }
    [[nodiscard]] std::int32_t GetAvailableRAMSpaceInMB() const noexcept { return m_availableRAMSpaceInMB; }

private:
    bool m_isLowEndDeviceSupportTestEnabled = false;
    std::int32_t m_availableDiskSpaceInMB = 0;
    std::int32_t m_availableRAMSpaceInMB = 0;
};

} // namespace ZVCore
