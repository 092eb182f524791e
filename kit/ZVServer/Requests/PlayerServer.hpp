// Callback adapter of the player service: the player handler creates, fetches and updates the player and
// hears the player record (or a failure) through its delegate. A failed create is also reported to the
// crash reporter. Needs the player requests.
#pragma once

#include "kit/ZVServer/Requests/BaseServer.hpp"
#include "kit/ZVServer/Requests/Player.hpp"
#include "kit/ZVServer/Requests/PlayersRequest.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZVServer::Server {
class Server;
class ResponseObjectHandler;
} // namespace ZVServer::Server

namespace ZVServer::Requests {

class PlayerServer : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        // A fetch or update answer; the player is null when the answer has no player hit.
        virtual void HandlePlayer(const std::shared_ptr<Player>& player,
                                  const std::shared_ptr<Server::ResponseObjectHandler>& handler) = 0;
        // The create answer; null when it has no player hit.
        virtual void PlayerCreated(const std::shared_ptr<Player>& player) = 0;
        // The error table is not passed on.
        virtual void Error() = 0;
    };

    // The delegate (may be null) must outlive this adapter.
    explicit PlayerServer(IDelegate* del);

    // `clientABGroups` (test id -> group letter) may be null.
    void CreatePlayer(Server::Server& server, const std::optional<ZVCore::Hashtable>& clientABGroups);
    void GetPlayer(Server::Server& server, std::string_view authPlayerID);
    void UpdatePlayer(std::string_view authPlayerID, std::string_view countryCode);
    void UpdatePlayerAdvertisingID(std::string_view authPlayerID, std::string_view advertisingID);
    void UpdatePlayerVendorID(std::string_view authPlayerID, std::string_view vendorID);
    void UpdatePlayerNotificationToken(std::string_view authPlayerID, std::string_view token);
    // Its outcome is ignored.
    void UpdateAcquisition(std::string_view playerID, std::shared_ptr<Player::Acquisition> acquisition);

private:
    // One field through the update request; the answer goes to HandlePlayer.
    void UpdateUser(std::string_view authPlayerID, const PlayersRequest::UpdateOptions& options);
    void CreatePlayerFailed(const ZVCore::Hashtable& error);
    void HandleAnswer(const std::shared_ptr<Server::ResponseObjectHandler>& handler);
    void HandleError();

    IDelegate* m_delegate;
};

} // namespace ZVServer::Requests
