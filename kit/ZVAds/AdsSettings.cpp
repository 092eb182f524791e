/*
 * Walks from the facade to the document to its ad settings, checking for null at each step, so
 * callers get null or the default count when a link is absent.
 */
#include "kit/ZVAds/AdsSettings.hpp"

#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"

namespace ZVAds {

using ZVGameSettings::GameSettings::AdSettings;

std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> CurrentGameSettings() {
    ZVCore::Umbrella::GameSettingsAccess* settings = ZVCore::Umbrella::GameSettings();
    return settings ? settings->GetGameSettings() : nullptr;
}

std::shared_ptr<AdSettings> CurrentAdSettings() {
    const auto settings = CurrentGameSettings();
    // The returned shared pointer keeps the ad settings alive after the local document pointer is
    // released.
    return settings ? settings->adSettings : nullptr;
}

std::int64_t MediatorJsonMaxCount() {
    const auto adSettings = CurrentAdSettings();
    return adSettings ? adSettings->GetMediatorJsonMaxCount() : AdSettings::DEFAULT_MEDIATOR_JSON_MAX_COUNT;
}

} // namespace ZVAds
