// The facade's remote-settings area (abstract; kit/ZVGameSettings implements it). Standard library
// only.
#pragma once

#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <memory>
#include <optional>
#include <string>

namespace ZVGameSettings::GameSettings {
class GameSettings;
}

namespace ZVCore {

class Umbrella::GameSettingsAccess {
public:
    virtual ~GameSettingsAccess() = default;

    // The current settings document; null without the manager.
    [[nodiscard]] virtual std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> GetGameSettings() = 0;
    // The settings' "links.appstoreAndroidURL"; none without the manager, the section or the key.
    [[nodiscard]] virtual std::optional<std::string> GetAppStoreAndroidURL() = 0;
};

} // namespace ZVCore
