// The keys and hosts the vendor SDKs and the analytics collector need, read from the build's settings file
// (assets "Configs/SdkSettings.json") so none of them lives in code. A value set here (tests, the app)
// wins over the file; a missing file or key reads as empty. Main thread; needs eng_scenes (Resources).
#pragma once

#include <string>
#include <string_view>

namespace ZVCore {

class SdkSettings {
public:
    SdkSettings() = delete;

    static constexpr std::string_view FILE_PATH = "Configs/SdkSettings.json";
    static constexpr std::string_view ATTRIBUTION_DEV_KEY = "attributionDevKey";
    static constexpr std::string_view ATTRIBUTION_APP_ID = "attributionAppId";
    // The host of the attribution SDK's click links (campaign URLs).
    static constexpr std::string_view ATTRIBUTION_CLICK_DOMAIN = "attributionClickDomain";
    static constexpr std::string_view LOCATION_DATA_API_KEY = "locationDataApiKey";
    // Where analytics go when the settings document names no collector.
    static constexpr std::string_view ANALYTICS_FALLBACK_COLLECTOR_URL = "analyticsFallbackCollectorUrl";

    [[nodiscard]] static std::string Get(std::string_view key);
    static void Set(std::string_view key, std::string value);
};

} // namespace ZVCore
