/*
 * Returns the stored vendor id, or derives one, stores it and returns that, so later calls read
 * the same text back.
 */
#include "kit/ZVServer/Requests/detail/VendorID.hpp"

#include "engine/device/DeviceProfile.hpp"
#include "engine/device/Random.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Utils/Encryption.hpp"

#include <charconv>

namespace ZVServer::Requests::detail {

std::string VendorID() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    if (!core) return {};
    const std::string_view key = ZVCore::BucketDevice::VENDOR_ID;
    std::string vendorId = core->GetString(key, "");
    if (!vendorId.empty()) return vendorId;
    const eng::DeviceProfile device = eng::Device::Profile();
    if (device.uniqueId == "n/a") {
        // The shortest text of a float or double takes at most 24 characters, so 32 are enough.
        // to_chars writes no terminating zero, hence the explicit end pointer below.
        char random[32];
        const auto written = std::to_chars(random, random + sizeof(random), eng::Random::Value());
        vendorId =
            device.packageId + ":" +
            ZVCore::Encryption::CalculateMD5Hash(std::to_string(ZVCore::TimeUtils::GetEpochTimeMills()) +
                                                 std::string(random, written.ptr));
    } else {
        vendorId = ZVCore::Encryption::CalculateMD5Hash(device.uniqueId);
    }
    // Without this the random branch would give a new id at every call.
    core->SetString(key, vendorId);
    return vendorId;
}

} // namespace ZVServer::Requests::detail
