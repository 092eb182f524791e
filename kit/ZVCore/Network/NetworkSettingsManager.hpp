// The "can play" check behind the force-connection popup, and airplane mode. Needs eng_device.
#pragma once

#include "kit/ZVCore/Network/NetworkSettings.hpp"

#include <functional>
#include <memory>

namespace ZVCore {

class CoreUIInterface;

// Least form: filled in with network settings.
class NetworkSettingsManager {
public:
    // Makes the network settings. The core UI interface will supply the force-connection popup.
    void Initialise(CoreUIInterface* del);

    [[nodiscard]] bool IsInAirplaneMode() const;
    // Whether play may go on; for now it always may (no popup to show), so the callback is not kept.
    [[nodiscard]] bool CheckCanPlay(std::function<void()> closeCallback);

    [[nodiscard]] NetworkSettings* Settings() const noexcept { return m_settings.get(); }

private:
    std::unique_ptr<NetworkSettings> m_settings;
};

} // namespace ZVCore
