// The ad-tracking consent manager. This platform has no tracking prompt, so start-up completes at once
// and every prompt request calls straight back. Needs eng_core and the core's events and facade.
#pragma once

#include "engine/core/Handle.hpp"

#include <functional>

namespace ZVCore {

class CoreUIInterface;
class DeviceSettingsManager;
class EventsQueue;

class ZVIDFAManager {
public:
    // Raises CoreEvents.OnIDFACompleted at once.
    void Initialise(CoreUIInterface* coreUI, DeviceSettingsManager* device, EventsQueue* queue);
    void SetExistingTrackingEnabled() {}

    // False unless the device offers the hard prompt; then the saved answer.
    [[nodiscard]] bool IsIDFAAnswered() const;
    [[nodiscard]] bool IsIDFARejected() const;

    void TryShowSoftIDFAPopUp(const std::function<void()>& callback);
    void TryShowHardIDFAPopUp(const std::function<void()>& callback);
    void TryShowUsingTimeDelay(const std::function<void()>& callback);

private:
    eng::Handle<DeviceSettingsManager> m_deviceSettingsManager;
};

} // namespace ZVCore
