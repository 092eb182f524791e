// The player's backend credentials and identity, held by the server. Standard library only for now.
#pragma once

#include <string>

namespace ZVServer::Server {

// Least form: filled in with the backend client.
// Loading, saving and the install id come with it.
struct AuthDetails {
    std::string authCreationKey;
    std::string authPlayerId;
    std::string authInstallId;
    std::string authGameEditionId;
    std::string authGameEditionVersion;
    std::string circletAccessToken;
    std::string authResourceVariant;
    bool freezeRequests = false;
};

} // namespace ZVServer::Server
