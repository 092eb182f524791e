/*
 * Binds the notification record for full offline earnings to its single document key.
 */
#include "kit/ZVGameSettings/Game/ProjectPushNotificationSettings.hpp"

namespace ZVGameSettings::GameSettings {

void GameSettings::ProjectPushNotificationSettings::AddMappings() {
    AddMapping("maxOfflineEarnings", &ProjectPushNotificationSettings::maxOfflineEarnings);
}

} // namespace ZVGameSettings::GameSettings
