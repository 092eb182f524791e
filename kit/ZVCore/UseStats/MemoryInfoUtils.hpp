// Free and total storage and free memory of the device, in megabytes. Needs eng_device (the device
// profile, which holds this machine's figures unless a test or profile file set others) and
// eng_storage (the data folder whose disk is measured).
#pragma once

#include <cstdint>

namespace ZVCore {

class MemoryInfoUtils {
public:
    MemoryInfoUtils() = delete;

    // Free space of the disk holding the persistent data.
    [[nodiscard]] static std::int64_t GetAvailableDiskSpace();
    // Size of that disk; 0 when it cannot be read.
    [[nodiscard]] static std::int64_t GetTotalDiskSpace();
    // Total minus free, never below 0.
    [[nodiscard]] static std::int64_t GetOccupiedDiskSpace();
    // Free plus cached memory; 0 when it cannot be read.
    [[nodiscard]] static std::int32_t GetAvailableRAMSpace();
};

} // namespace ZVCore
