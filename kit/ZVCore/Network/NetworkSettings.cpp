/*
 * Answers the airplane-mode question from the device profile's reachability, keeping no state.
 */
#include "kit/ZVCore/Network/NetworkSettings.hpp"

#include "engine/device/DeviceProfile.hpp"

namespace ZVCore {

bool NetworkSettings::IsAirplaneMode() const {
    return eng::Device::Profile().reachability == eng::Reachability::None;
}

} // namespace ZVCore
