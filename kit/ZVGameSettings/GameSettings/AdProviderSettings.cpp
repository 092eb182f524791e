/*
 * Binds the provider lists, one for each ad format, and the mediation SDK's app keys to their
 * settings keys. The two classes do not depend on each other.
 */
#include "kit/ZVGameSettings/GameSettings/AdProviderSettings.hpp"

namespace ZVGameSettings::GameSettings {

void AdPlacementProviderWaterfall::AddMappings() {
    // Each list is optional, so a reader can tell a format with no list from one whose list is
    // empty.
    AddMapping("interstitial", &AdPlacementProviderWaterfall::interstitial);
    AddMapping("playable", &AdPlacementProviderWaterfall::playable);
    AddMapping("reward", &AdPlacementProviderWaterfall::reward);
    AddMapping("banner", &AdPlacementProviderWaterfall::banner);
    AddMapping("native", &AdPlacementProviderWaterfall::native);
}

void AdSettingsOrvanta::AddMappings() {
    AddMapping("appKeyIos", &AdSettingsOrvanta::appKeyIos);
    AddMapping("appKeyAndroid", &AdSettingsOrvanta::appKeyAndroid);
    AddMapping("appKeyChina", &AdSettingsOrvanta::appKeyChina);
    AddMapping("adQuality", &AdSettingsOrvanta::adQuality);
}

} // namespace ZVGameSettings::GameSettings
