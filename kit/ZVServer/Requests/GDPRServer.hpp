// Callback adapter of the consent service: uploads one consent answer; its outcome is ignored. Needs the
// consent request.
#pragma once

#include "kit/ZVServer/Requests/BaseServer.hpp"

#include <cstdint>
#include <string_view>

namespace ZVServer::Requests {

class GDPRServer : public BaseServer {
public:
    GDPRServer();

    void UpdateGDPRAgreed(std::string_view version, bool agreed, std::int64_t time);
    void UpdatePrivacyPolicyAgreed(std::string_view version, bool agreed, std::int64_t time);

private:
    static void SendConsent(std::string_view version, bool agreed, std::int64_t time);
};

} // namespace ZVServer::Requests
