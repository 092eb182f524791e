#include "kit/ZVCore/Device/DeviceSettings.hpp"

#include "engine/device/DeviceProfile.hpp"

namespace ZVCore {

std::string DeviceSettings::GetLanguageCode() const {
    return eng::Device::Profile().language;
}

std::string DeviceSettings::GetRegion() const {
    return eng::Device::Profile().country;
}

} // namespace ZVCore
