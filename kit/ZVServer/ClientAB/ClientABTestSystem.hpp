// Client-side A/B tests: the player's group in each, drawn once and kept in save data. Standard library
// only for now.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ZVServer {
class ServerInterface;
}

namespace ZVServer::ClientAB {

// Least form: filled in with the backend client.
class ClientABTestSystem {
public:
    void Initialise(ServerInterface* /*serverInterface*/) {}
    // The saved group of the test; none while no group is drawn.
    [[nodiscard]] std::optional<std::string> GetGroupIDFromTestID(std::string_view /*testId*/) const {
        return std::nullopt;
    }
};

} // namespace ZVServer::ClientAB
