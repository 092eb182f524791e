// Callback adapter of the ad-impression report; its outcome is ignored. Needs the ad-impression request.
#pragma once

#include "kit/ZVServer/Requests/BaseServer.hpp"

#include <string_view>

namespace ZVServer::Requests {

class AdsServer : public BaseServer {
public:
    AdsServer();

    // Sent with the install's vendor id and the device clock.
    void SendAdlumeILRD(std::string_view jsonRepresentation, std::string_view uniqueID);
};

} // namespace ZVServer::Requests
