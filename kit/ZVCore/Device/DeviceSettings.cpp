#include "kit/ZVCore/Device/DeviceSettings.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"

namespace ZVCore {

std::string DeviceSettings::GetLanguageCode() const {
    return eng::Device::Profile().language;
}

std::string DeviceSettings::GetRegion() const {
    return eng::Device::Profile().country;
}

void DeviceSettings::RequestPermission(std::string_view permission) {
    eng::Log(eng::LogLevel::Info, "device",
             "permission " + std::string(permission) + " requested; this platform has no prompt for it");
}

} // namespace ZVCore
