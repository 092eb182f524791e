// The device's network state as the kit reads it. Needs eng_device (reachability of the profile).
#pragma once

namespace ZVCore {

class NetworkSettings {
public:
    // True when the network is reachable neither by carrier data nor by local network.
    [[nodiscard]] bool IsAirplaneMode() const;
};

} // namespace ZVCore
