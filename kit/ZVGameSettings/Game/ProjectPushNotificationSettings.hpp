// The game's offline-earnings notification ("projectPushNotificationSettings"): scheduled when the player
// leaves, it fires once the offline earnings are full. Needs the settings document and the kit's
// notification record.
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/NotificationSettings.hpp"

#include <memory>

namespace ZVGameSettings::GameSettings {

class GameSettings::ProjectPushNotificationSettings : public ZVServer::Requests::ServerObjectBase {
public:
    // Title and message are localisation keys; the message formats one number (the full earnings).
    std::shared_ptr<PushNotificationInfo> maxOfflineEarnings;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings
