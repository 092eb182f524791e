// Keeps the backend player: creates or fetches it at start-up and holds the last record. Standard
// library only for now.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ZVCore {
class DeviceSettingsManager;
}
namespace ZVServer::Server {
class Server;
}
namespace ZVServer::ClientAB {
class ClientABTestSystem;
}
namespace ZVServer::Requests {
class Player;
}

namespace ZVServer::Player {

// Least form: filled in with the backend client.
class PlayerHandler {
public:
    PlayerHandler();
    ~PlayerHandler();

    void Initialise(Server::Server* server, ZVCore::DeviceSettingsManager* deviceSettingsManager,
                    ClientAB::ClientABTestSystem* clientABTestSystem);
    // Holds the record; a null one is ignored.
    void SetPlayer(std::shared_ptr<Requests::Player> player);
    // The record's country; none before a record arrived.
    [[nodiscard]] std::optional<std::string> GetCountryCode() const;
    [[nodiscard]] std::string GetSegmentId() const { return m_segmentId; }

private:
    std::shared_ptr<Requests::Player> m_player;
    Server::Server* m_server = nullptr;
    std::string m_segmentId;
};

} // namespace ZVServer::Player
