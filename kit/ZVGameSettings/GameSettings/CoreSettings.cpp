/*
 * Binds the kit core's sections to their JSON keys and turns the web-image cache time into a
 * usable number. The mappings store values as the document gives them, so units and limits are
 * dealt with on reading, as GetImageCacheTimeoutSeconds does.
 */
#include "kit/ZVGameSettings/GameSettings/CoreSettings.hpp"

#include <algorithm>

namespace ZVGameSettings::GameSettings {

void AudioSettings::AddMappings() {
    AddMapping("enableMusic", &AudioSettings::enableMusic);
    AddMapping("enableSFX", &AudioSettings::enableSFX);
}

void ForceConnectionSettings::AddMappings() {
    AddMapping("showAfterXBoots", &ForceConnectionSettings::showAfterXBoots);
    AddMapping("showAfterXSessions", &ForceConnectionSettings::showAfterXSessions);
    AddMapping("showAfterXGames", &ForceConnectionSettings::showAfterXGames);
    AddMapping("enabled", &ForceConnectionSettings::enabled);
}

void GameCoreSettings::AddMappings() {
    AddMapping("timeoutOnSubsequentBoots", &GameCoreSettings::timeoutOnSubsequentBoots);
    AddMapping("enableBankAnalytics", &GameCoreSettings::enableBankAnalytics);
}

void Links::AddMappings() {
    AddMapping("appstoreIOSURL", &Links::appstoreIOSURL);
    AddMapping("appstoreAndroidURL", &Links::appstoreAndroidURL);
    AddMapping("publishingLink", &Links::publishingLink);
    AddMapping("publishingBannerURI", &Links::publishingBannerURI);
}

void PeltoSettings::AddMappings() {
    AddMapping("productCodeForLocaleIOS", &PeltoSettings::productCodeForLocaleIOS);
}

void MutationHistorySettings::AddMappings() {
    AddMapping("defaultTimeOut", &MutationHistorySettings::defaultTimeOut);
    AddMapping("defaultPositiveMutationsCount", &MutationHistorySettings::defaultPositiveMutationsCount);
}

// Drops the part of a second first and applies the floor after that: 5,000,000 ms gives 5000,
// while 4,000,000 ms gives 4000 and is raised to 4320. The default of 0 and negative settings also
// end at 4320.
std::int64_t WebImageSettings::GetImageCacheTimeoutSeconds() const noexcept {
    return std::max(imageCacheTimeout / 1000, MIN_IMAGE_CACHE_TIMEOUT_SECONDS);
}

void WebImageSettings::AddMappings() {
    AddMapping("imageCacheTimeout", &WebImageSettings::imageCacheTimeout);
}

} // namespace ZVGameSettings::GameSettings
