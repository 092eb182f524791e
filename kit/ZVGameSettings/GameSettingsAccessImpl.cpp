// The facade's remote-settings area: forwards to the settings manager.
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"

namespace ZVCore {
namespace {

// Copies single settings out of the document into plain values. The getters fetch the document
// anew on each call and keep nothing, so a replaced document shows up at the next call. Their
// local shared pointer holds the document alive while values are copied.
class GameSettingsAccessImpl final : public Umbrella::GameSettingsAccess {
public:
    explicit GameSettingsAccessImpl(ZVGameSettings::GameSettingsManager* manager)
        : m_gameSettingsManager(manager) {}

    std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> GetGameSettings() override {
        return m_gameSettingsManager ? m_gameSettingsManager->GetGameSettings() : nullptr;
    }

    std::optional<std::string> GetAppStoreAndroidURL() override {
        const auto settings = GetGameSettings();
        if (!settings || !settings->links) return std::nullopt;
        // The URL is itself optional, so an empty result can mean no document, no links section or
        // no URL in it.
        return settings->links->appstoreAndroidURL;
    }

    std::optional<std::int64_t> GetImageCacheTimeout() override {
        const auto settings = GetGameSettings();
        if (!settings || !settings->webImageSettings) return std::nullopt;
        // This is the raw setting in milliseconds, without the floor that
        // GetImageCacheTimeoutSeconds applies.
        return settings->webImageSettings->imageCacheTimeout;
    }

    std::optional<ForceConnectionValues> GetForceConnectionSettings() override {
        const auto settings = GetGameSettings();
        if (!settings || !settings->forceConnectionSettings) return std::nullopt;
        const auto& section = *settings->forceConnectionSettings;
        // The values are given by position as enabled, games, boots, sessions, which is not the
        // section's own order; the counts share one type, so a swap could go unnoticed.
        return ForceConnectionValues{section.enabled, section.showAfterXGames, section.showAfterXBoots,
                                     section.showAfterXSessions};
    }

    std::vector<PushNotificationValues> GetPushNotificationInfos() override {
        std::vector<PushNotificationValues> infos;
        const auto settings = GetGameSettings();
        if (!settings || !settings->pushNotificationInfos) return infos;
        for (const auto& info : *settings->pushNotificationInfos) {
            // Null entries are dropped, so positions in the result may not match those in the
            // document.
            if (!info) continue;
            infos.push_back({info->timeInMilliSeconds, info->title, info->message, info->messageId});
        }
        return infos;
    }

    std::optional<GeoviaValues> GetGeoviaSettings() override {
        const auto settings = GetGameSettings();
        if (!settings || !settings->geoviaSettings) return std::nullopt;
        const auto& section = *settings->geoviaSettings;
        return GeoviaValues{section.initialiseGeoviaSDK,
                            section.geoviaCountries.value_or(std::vector<std::string>{})};
    }

    std::optional<bool> GetIDFASoftForceAccept() override {
        const auto settings = GetGameSettings();
        if (!settings || !settings->idfaSettings) return std::nullopt;
        return settings->idfaSettings->softForceAccept;
    }

private:
    // Not owned; the manager has to outlive this object. Null is allowed and makes the getters
    // return empty results.
    ZVGameSettings::GameSettingsManager* m_gameSettingsManager;
};

} // namespace

// The first call wins: later calls return early and their manager is ignored, even if the first
// one passed null.
void Umbrella::InitialiseGameSettingsUmbrella(ZVGameSettings::GameSettingsManager* gameSettingsManager) {
    Umbrella& umbrella = Instance();
    if (umbrella.m_gameSettingsAccess) return;
    umbrella.m_gameSettingsAccess = std::make_unique<GameSettingsAccessImpl>(gameSettingsManager);
}

} // namespace ZVCore
