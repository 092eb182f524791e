// The local-notification sections of the settings document: when to register ("pushNotificationSettings")
// and the notifications scheduled on pause ("pushNotificationInfos"). Needs the backend record model
// (zv_server).
#pragma once

#include "kit/ZVServer/Requests/ServerObjectBase.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace ZVGameSettings::GameSettings {

using ZVServer::Requests::ServerObjectBase;

class PushNotificationSettings : public ServerObjectBase {
public:
    bool registerForNotifications = false;
    std::int32_t bootsRequired = 0;
    std::int32_t sessionsRequired = 0;
    std::int32_t playsRequired = 0;

    void AddMappings() override;
};

class PushNotificationInfo : public ServerObjectBase {
public:
    // ms from scheduling to delivery.
    std::int64_t timeInMilliSeconds = 0;
    // Localisation keys of the title and the body.
    std::optional<std::string> title;
    std::optional<std::string> message;
    // Sent in the notification's custom data.
    std::optional<std::string> messageId;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings
