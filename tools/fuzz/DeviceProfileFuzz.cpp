// A device profile file on arbitrary text: nothing may crash, and the profile it gives writes to a file
// that reads back, without errors, to the same profile.
#include "engine/device/DeviceProfile.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    eng::DeviceProfile profile;
    (void)eng::ApplyDeviceProfileJson(profile, text);
    const std::string written = eng::DeviceProfileToJson(profile);
    eng::DeviceProfile reread;
    const eng::ProfileLoadResult result = eng::ApplyDeviceProfileJson(reread, written);
    if (!result.ok || !(reread == profile) || eng::DeviceProfileToJson(reread) != written) std::abort();
    return 0;
}
