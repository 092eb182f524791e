#include "kit/ZVCore/Device/VendorID.hpp"

#include "engine/device/DeviceProfile.hpp"
#include "engine/device/Random.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Utils/Encryption.hpp"

#include <charconv>
#include <mutex>

namespace ZVCore {
namespace {

// The id made in this run, for when save data cannot keep it (none yet, or writes dropped).
struct MadeId {
    std::mutex mutex;
    std::string id;
};

MadeId& Made() {
    static MadeId made;
    static const eng::ResetHookId reset = eng::StaticRegistry::Register("VendorID", [] {
        std::lock_guard lock(made.mutex);
        made.id.clear();
    });
    (void)reset;
    return made;
}

std::string MakeVendorId() {
    const eng::DeviceProfile device = eng::Device::Profile();
    if (device.uniqueId != VendorID::NO_DEVICE_ID && !device.uniqueId.empty())
        return Encryption::CalculateMD5Hash(device.uniqueId);
    char draw[32];
    const auto written = std::to_chars(draw, draw + sizeof(draw), eng::Random::Value());
    return device.packageId + ":" +
           Encryption::CalculateMD5Hash(std::to_string(TimeUtils::GetEpochTimeMills()) +
                                        std::string(draw, written.ptr));
}

} // namespace

std::string VendorID::get() {
    Umbrella::CoreAccess* core = Umbrella::Core();
    if (core) {
        std::string stored = core->GetString(VENDOR_ID_KEY, "");
        if (!stored.empty()) return stored;
    }
    MadeId& made = Made();
    std::string id;
    {
        std::lock_guard lock(made.mutex);
        if (made.id.empty()) made.id = MakeVendorId();
        id = made.id;
    }
    if (core) core->SetString(VENDOR_ID_KEY, id);
    return id;
}

} // namespace ZVCore
