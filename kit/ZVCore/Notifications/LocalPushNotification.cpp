#include "kit/ZVCore/Notifications/LocalPushNotification.hpp"

namespace ZVCore {

std::int32_t LocalPushNotification::SendLocalPushNotification(std::int64_t /*inMilliseconds*/,
                                                              const std::string& /*title*/,
                                                              const std::string& /*messageBody*/,
                                                              const std::string& /*customData*/) {
    return -1;
}

} // namespace ZVCore
