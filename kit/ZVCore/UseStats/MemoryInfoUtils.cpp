/*
 * Reads free storage and memory from the device profile but the disk's total size from the file
 * system, raising negative figures to 0.
 */
#include "kit/ZVCore/UseStats/MemoryInfoUtils.hpp"

#include "engine/device/DeviceProfile.hpp"
#include "engine/storage/Folders.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ZVCore {
namespace {

constexpr std::uintmax_t BYTES_PER_MB = 1024u * 1024u;

} // namespace

std::int64_t MemoryInfoUtils::GetAvailableDiskSpace() {
    return std::max<std::int64_t>(eng::Device::Profile().freeStorageMB, 0);
}

std::int64_t MemoryInfoUtils::GetTotalDiskSpace() {
    // With an error code, the file system calls report failure here instead of throwing.
    std::error_code error;
    std::filesystem::path folder = eng::Folders::PersistentDataPath();
    // The data folder may not exist yet: measure the nearest folder that does.
    while (!folder.empty() && !std::filesystem::exists(folder, error) && folder != folder.parent_path())
        folder = folder.parent_path();
    const std::filesystem::space_info space = std::filesystem::space(folder.empty() ? "/" : folder, error);
    // The standard library marks an unknown capacity with the largest value, which must not be
    // divided as if it were a size.
    if (error || space.capacity == static_cast<std::uintmax_t>(-1)) return 0;
    return static_cast<std::int64_t>(space.capacity / BYTES_PER_MB);
}

std::int64_t MemoryInfoUtils::GetOccupiedDiskSpace() {
    // The two figures have different sources, so free can exceed total: 100 total and 120 free
    // give 0, not -20.
    return std::max<std::int64_t>(GetTotalDiskSpace() - GetAvailableDiskSpace(), 0);
}

std::int32_t MemoryInfoUtils::GetAvailableRAMSpace() {
    return std::max(eng::Device::Profile().FreeAndCachedMemoryMB(), 0);
}

} // namespace ZVCore
