// The facade's remote-settings area (abstract; kit/ZVGameSettings implements it). Standard library
// only.
#pragma once

#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {
class GameSettings;
}

namespace ZVCore {

class Umbrella::GameSettingsAccess {
public:
    // The document's "forceConnectionSettings", copied out so the core never touches the settings classes.
    struct ForceConnectionValues {
        bool enabled = false;
        std::int32_t showAfterXGames = 0;
        std::int32_t showAfterXBoots = 0;
        std::int32_t showAfterXSessions = 0;
    };

    // One entry of the document's "pushNotificationInfos" (title and message are localisation keys).
    struct PushNotificationValues {
        std::int64_t timeInMilliSeconds = 0;
        std::optional<std::string> title;
        std::optional<std::string> message;
        std::optional<std::string> messageId;
    };

    // The document's "geoviaSettings".
    struct GeoviaValues {
        bool initialiseGeoviaSDK = false;
        std::vector<std::string> geoviaCountries;
    };

    virtual ~GameSettingsAccess() = default;

    // The current settings document; null without the manager.
    [[nodiscard]] virtual std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> GetGameSettings() = 0;
    // The settings' "links.appstoreAndroidURL"; none without the manager, the section or the key.
    [[nodiscard]] virtual std::optional<std::string> GetAppStoreAndroidURL() = 0;
    // The settings' "webImageSettings.imageCacheTimeout" in milliseconds; none without the manager, the
    // document or the section.
    [[nodiscard]] virtual std::optional<std::int64_t> GetImageCacheTimeout() = 0;
    // None without the manager, the document or the section.
    [[nodiscard]] virtual std::optional<ForceConnectionValues> GetForceConnectionSettings() = 0;
    // The document's notifications in order (null entries skipped); empty without them.
    [[nodiscard]] virtual std::vector<PushNotificationValues> GetPushNotificationInfos() = 0;
    // None without the manager, the document or the section.
    [[nodiscard]] virtual std::optional<GeoviaValues> GetGeoviaSettings() = 0;
    // The document's "idfaSettings.softForceAccept"; none without the document or the section.
    [[nodiscard]] virtual std::optional<bool> GetIDFASoftForceAccept() = 0;
};

} // namespace ZVCore
