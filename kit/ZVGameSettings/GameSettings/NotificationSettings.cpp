/*
 * Maps the registration conditions and the single notification entries to their JSON keys.
 */
#include "kit/ZVGameSettings/GameSettings/NotificationSettings.hpp"

namespace ZVGameSettings::GameSettings {

void PushNotificationSettings::AddMappings() {
    AddMapping("registerForNotifications", &PushNotificationSettings::registerForNotifications);
    AddMapping("bootsRequired", &PushNotificationSettings::bootsRequired);
    AddMapping("sessionsRequired", &PushNotificationSettings::sessionsRequired);
    AddMapping("playsRequired", &PushNotificationSettings::playsRequired);
}

// Applies to one element of the "pushNotificationInfos" list. The three texts are optional, so a
// missing one stays distinct from an empty one, while a missing time reads as 0.
void PushNotificationInfo::AddMappings() {
    AddMapping("timeInMilliSeconds", &PushNotificationInfo::timeInMilliSeconds);
    AddMapping("title", &PushNotificationInfo::title);
    AddMapping("message", &PushNotificationInfo::message);
    AddMapping("messageId", &PushNotificationInfo::messageId);
}

} // namespace ZVGameSettings::GameSettings
