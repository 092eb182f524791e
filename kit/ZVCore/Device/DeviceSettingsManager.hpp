// Component on the persistent object "DeviceSettingsManager": owns the platform's device settings and
// takes the plugins' answers, which are addressed to this object by name. Needs eng_core and eng_sdk.
#pragma once

#include "engine/core/Component.hpp"
#include "kit/ZVCore/Device/DeviceSettings.hpp"

#include <memory>
#include <string_view>

namespace ZVCore {

class DeviceSettingsManager : public eng::Component {
public:
    // The plugins address their answers to an object of this name.
    static constexpr const char* OBJECT_NAME = "DeviceSettingsManager";
    // The plugins' message names.
    static constexpr std::string_view PRODUCT_LOCALE_FETCHED_MESSAGE = "_OnProductLocaleFetched";
    static constexpr std::string_view IDFA_RECEIVED_MESSAGE = "_OnIDFAReceived";
    static constexpr std::string_view ADVERTISING_ID_RECEIVED_MESSAGE = "_OnAdvertisingIDReceived";

    // With the Android device settings.
    DeviceSettingsManager();
    ~DeviceSettingsManager() override;

    [[nodiscard]] DeviceSettings& Settings() const noexcept { return *m_settings; }
    // Replaces the platform's settings (a scripted device in tests); null is ignored.
    void SetSettings(std::unique_ptr<DeviceSettings> settings);

    // Raises the country-code event.
    void OnProductLocaleFetched(std::string_view countryCode);
    void OnIDFAReceived(std::string_view status);
    // Stores the id and flag of "<id>~<True|False>" and serves the waiting callers. A malformed answer
    // changes nothing (the callers keep waiting for a good one) and returns false.
    bool OnAdvertisingIDReceived(std::string_view result);

protected:
    void OnMessage(std::string_view method, std::string_view argument) override;

private:
    std::unique_ptr<DeviceSettings> m_settings;
};

} // namespace ZVCore
