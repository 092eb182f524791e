#include "kit/ZVCore/Glue/GeoviaManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/sdk/SocialSdk.hpp"
#include "kit/ZVCore/Glue/SdkFeeds.hpp"
#include "kit/ZVCore/Glue/SdkSettings.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"

#include <algorithm>
#include <cctype>

namespace ZVCore {

void ZVGeoviaAndroidNative::Initialize() {
    const std::string key = SdkSettings::Get(SdkSettings::LOCATION_DATA_API_KEY);
    if (key.empty()) {
        eng::Log(eng::LogLevel::Error, "Geovia", "no location-data API key is set: not started");
        return;
    }
    eng::sdk::LocationDataSdk::StartRecording("currentActivity", key);
}

ZVGeoviaNativeWrapper::ZVGeoviaNativeWrapper()
    : m_geoviaAndroidNative(std::make_unique<ZVGeoviaAndroidNative>()) {
    m_geoviaAndroidNative->Initialize();
}

GeoviaManager::GeoviaManager() {
    SdkFeeds::GameSettingsUpdated.Subscribe(this, &GeoviaManager::HandleGameSettingsUpdated);
}

GeoviaManager::~GeoviaManager() {
    SdkFeeds::GameSettingsUpdated.Unsubscribe(this, &GeoviaManager::HandleGameSettingsUpdated);
}

void GeoviaManager::HandleGameSettingsUpdated() {
    if (m_decided) return;
    m_decided = true;
    std::optional<Umbrella::GameSettingsAccess::GeoviaValues> values;
    if (m_settingsSource) {
        values = m_settingsSource();
    } else if (Umbrella::GameSettingsAccess* settings = Umbrella::GameSettings()) {
        values = settings->GetGeoviaSettings();
    }
    if (!values || values->geoviaCountries.empty() || !values->initialiseGeoviaSDK) return;
    Umbrella::CoreAccess* core = Umbrella::Core();
    std::optional<std::string> region = core ? core->DeviceGetRegion() : std::nullopt;
    if (!region || region->empty()) return;
    std::transform(region->begin(), region->end(), region->begin(),
                   [](unsigned char c) { return std::toupper(c); });
    const auto& countries = values->geoviaCountries;
    if (std::find(countries.begin(), countries.end(), *region) == countries.end()) return;
    m_wrapper = std::make_unique<ZVGeoviaNativeWrapper>();
}

} // namespace ZVCore
