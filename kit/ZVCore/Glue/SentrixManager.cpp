#include "kit/ZVCore/Glue/SentrixManager.hpp"

#include "engine/device/DeviceProfile.hpp"
#include "engine/time/Time.hpp"

namespace ZVCore {

SentrixManager::SentrixManager() {
    eng::Time::SetTargetFrameRate(eng::Device::Profile().refreshRate);
}

} // namespace ZVCore
