#include "kit/ZVServer/Player/PlayerCreatedSchema.hpp"

#include "engine/device/DeviceProfile.hpp"

#include <cmath>

namespace ZVAnalytics::Analytics {

PlayerCreatedSchema::PlayerCreatedSchema(const std::optional<std::string>& countryCode,
                                         const std::optional<std::vector<std::string>>& /*segmentIDs*/,
                                         bool reinstall)
    : ClosedSchema(EVENT_NAME) {
    const eng::DeviceProfile device = eng::Device::Profile();
    SetParameter("game_device_platform", "android");
    SetParameter("game_device_model", device.model);
    SetParameter("game_device_os",
                 device.osVersion.empty() ? device.osName : device.osName + " " + device.osVersion);
    SetParameter("game_device_screen_dpi", device.dpi);
    SetParameter("game_device_screen_height", device.screenHeight);
    SetParameter("game_device_screen_width", device.screenWidth);
    SetParameter("game_device_system_memory", device.systemMemoryMB);
    SetParameter("game_device_processor_type", device.processorType);
    SetParameter("game_reinstall", reinstall);
    if (countryCode && !countryCode->empty()) SetParameter("game_device_country", *countryCode);
    const float width = static_cast<float>(device.screenWidth);
    const float height = static_cast<float>(device.screenHeight);
    const float diagonal = device.dpi > 0.0f ? std::sqrt(width * width + height * height) / device.dpi : 0.0f;
    SetParameter("game_device_screen_size", diagonal);
    SetParameter("game_device_type", diagonal > TABLET_DIAGONAL_INCHES ? "TABLET" : "MOBILE");
}

AdvertisingIDSchema::AdvertisingIDSchema(const std::string& hashedAdvertisingID) : ClosedSchema(EVENT_NAME) {
    SetParameter("game_advertiser_id", hashedAdvertisingID);
}

} // namespace ZVAnalytics::Analytics
