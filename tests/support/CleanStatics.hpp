// Test guards that give each test clean static state: every hub, singleton and simulator reset on the way
// in and out. The reference-phone variant also pins the device profile to the fixed reference phone, so
// a test does not depend on the machine it runs on.
#pragma once

#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"

namespace eng::test {

struct CleanStatics {
    CleanStatics() { ResetAllStatics(); }
    ~CleanStatics() { ResetAllStatics(); }
    CleanStatics(const CleanStatics&) = delete;
    CleanStatics& operator=(const CleanStatics&) = delete;
};

struct CleanStaticsOnReferencePhone : CleanStatics {
    CleanStaticsOnReferencePhone() { Device::SetProfile(DeviceProfile{}); }
};

} // namespace eng::test
