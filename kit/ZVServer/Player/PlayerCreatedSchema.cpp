/*
 * Fills the parameters of two analytics events entirely in their constructors, so a schema is
 * complete once built and the caller only has to post it. The first takes one snapshot of the
 * device profile and derives the screen size and device type from it; the second carries a single
 * hash that its caller has already computed.
 */
#include "kit/ZVServer/Player/PlayerCreatedSchema.hpp"

#include "engine/device/DeviceProfile.hpp"
#include "engine/sdk/InstallAttribution.hpp"

#include <cmath>

namespace ZVAnalytics::Analytics {

namespace P = AnalyticParameterTypes;

PlayerCreatedSchema::PlayerCreatedSchema(const std::optional<std::string>& countryCode,
                                         const std::optional<std::vector<std::string>>& /*segmentIDs*/,
                                         bool reinstall)
    : ClosedSchema(EVENT_NAME) {
    const eng::DeviceProfile device = eng::Device::Profile();
    SetDictValue<P::GameDevicePlatform>(std::string("android"));
    SetDictValue<P::GameDeviceModel>(device.model);
    // Without a version the name stands alone, which avoids a trailing space.
    SetDictValue<P::GameDeviceOS>(device.osVersion.empty() ? device.osName
                                                           : device.osName + " " + device.osVersion);
    SetDictValue<P::GameDeviceScreenDpi>(static_cast<float>(device.dpi));
    SetDictValue<P::GameDeviceScreenHeight>(static_cast<std::int32_t>(device.screenHeight));
    SetDictValue<P::GameDeviceScreenWidth>(static_cast<std::int32_t>(device.screenWidth));
    SetDictValue<P::GameDeviceSystemMemory>(static_cast<std::int32_t>(device.systemMemoryMB));
    SetDictValue<P::GameDeviceProcessorType>(device.processorType);
    SetDictValue<P::GameReinstall>(reinstall);
    SetTextIfSet<P::GameDeviceCountry>(countryCode);
    const float width = static_cast<float>(device.screenWidth);
    const float height = static_cast<float>(device.screenHeight);
    const float dpi = static_cast<float>(device.dpi);
    // Pixel diagonal divided by dpi gives inches: 1080 x 2400 at 400 dpi is about 2632 / 400 =
    // 6.58, so "MOBILE". A dpi of zero gives 0 instead of a division by zero, and also ends up as
    // "MOBILE".
    const float diagonal = dpi > 0.0f ? std::sqrt(width * width + height * height) / dpi : 0.0f;
    SetDictValue<P::GameDeviceScreenSize>(diagonal);
    // The comparison is strict: exactly 6.75 inches is still "MOBILE".
    SetDictValue<P::GameDeviceType>(std::string(diagonal > TABLET_DIAGONAL_INCHES ? "TABLET" : "MOBILE"));
    // The parameter is left out altogether when there is no id.
    if (std::string attributionId = eng::sdk::InstallAttribution::GetDeviceId(); !attributionId.empty())
        SetDictValue<P::GameAttrivoID>(std::move(attributionId));
}

AdvertisingIDSchema::AdvertisingIDSchema(const std::string& hashedAdvertisingID) : ClosedSchema(EVENT_NAME) {
    SetDictValue<P::GameAdvertiserID>(hashedAdvertisingID);
}

} // namespace ZVAnalytics::Analytics
