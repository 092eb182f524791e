#include "kit/ZVServer/Player/PlayerHandler.hpp"

#include "kit/ZVServer/Requests/Player.hpp"

#include <utility>

namespace ZVServer::Player {

PlayerHandler::PlayerHandler() = default;
PlayerHandler::~PlayerHandler() = default;

void PlayerHandler::Initialise(Server::Server* server,
                               ZVCore::DeviceSettingsManager* /*deviceSettingsManager*/,
                               ClientAB::ClientABTestSystem* /*clientABTestSystem*/) {
    m_server = server;
}

void PlayerHandler::SetPlayer(std::shared_ptr<Requests::Player> player) {
    if (player) m_player = std::move(player);
}

std::optional<std::string> PlayerHandler::GetCountryCode() const {
    if (!m_player) return std::nullopt;
    return m_player->country;
}

} // namespace ZVServer::Player
