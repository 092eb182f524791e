// Component on the persistent object "DeviceSettingsManager" that owns the platform's device settings.
// Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "kit/ZVCore/Device/DeviceSettings.hpp"

#include <memory>

namespace ZVCore {

// Least form: filled in with device settings.
class DeviceSettingsManager : public eng::Component {
public:
    // The plugins address their answers to an object of this name.
    static constexpr const char* OBJECT_NAME = "DeviceSettingsManager";

    DeviceSettingsManager() : m_settings(std::make_unique<DeviceSettings>()) {}

    [[nodiscard]] DeviceSettings& Settings() const noexcept { return *m_settings; }
    // Replaces the platform's settings (a scripted device in tests); null is ignored.
    void SetSettings(std::unique_ptr<DeviceSettings> settings) {
        if (settings) m_settings = std::move(settings);
    }

private:
    std::unique_ptr<DeviceSettings> m_settings;
};

} // namespace ZVCore
