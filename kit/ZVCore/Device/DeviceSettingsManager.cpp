#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/Device/AndroidDeviceSettings.hpp"

#include <utility>

namespace ZVCore {

DeviceSettingsManager::DeviceSettingsManager() : m_settings(std::make_unique<AndroidDeviceSettings>()) {}

DeviceSettingsManager::~DeviceSettingsManager() = default;

void DeviceSettingsManager::SetSettings(std::unique_ptr<DeviceSettings> settings) {
    if (settings) m_settings = std::move(settings);
}

void DeviceSettingsManager::OnProductLocaleFetched(std::string_view countryCode) {
    DeviceSettings::SendRecievedCountryCodeEvent(std::string(countryCode));
}

void DeviceSettingsManager::OnIDFAReceived(std::string_view status) {
    m_settings->HandleIDFAResponseReceived(status);
}

bool DeviceSettingsManager::OnAdvertisingIDReceived(std::string_view result) {
    std::optional<AdvertisingIdAnswer> answer = DeviceSettings::ParseAdvertisingIdAnswer(result);
    if (!answer) {
        eng::Log(eng::LogLevel::Warning, "device",
                 "advertising-id answer without \"~\" and a true/false flag");
        return false;
    }
    m_settings->SetAdvertisingInfo(std::move(answer->advertisingId), answer->isTrackingAllowed);
    return true;
}

void DeviceSettingsManager::OnMessage(std::string_view method, std::string_view argument) {
    if (method == ADVERTISING_ID_RECEIVED_MESSAGE) {
        (void)OnAdvertisingIDReceived(argument);
    } else if (method == PRODUCT_LOCALE_FETCHED_MESSAGE) {
        OnProductLocaleFetched(argument);
    } else if (method == IDFA_RECEIVED_MESSAGE) {
        OnIDFAReceived(argument);
    }
}

} // namespace ZVCore
