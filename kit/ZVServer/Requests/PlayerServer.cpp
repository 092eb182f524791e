/*
 * Turns player calls into requests and their callbacks into delegate calls. Create and fetch run
 * on the server the caller passes in, while the updates go through the queue call that takes no
 * server. Fetch and the single-field updates share HandleAnswer and HandleError; create has its
 * own success path and logs a failure before it joins HandleError. The acquisition upload reports
 * nothing back.
 */
#include "kit/ZVServer/Requests/PlayerServer.hpp"

#include "kit/ZVCore/Glue/SentrixManager.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include <stdexcept>
#include <utility>

namespace ZVServer::Requests {
namespace {

// Gives an optional that is set even for empty text; SetIfPresent drops empty values later, so an
// empty country code queues an update without "country".
std::optional<std::string> Only(std::string_view value) {
    return std::string(value);
}

} // namespace

PlayerServer::PlayerServer(IDelegate* del) : BaseServer(typeid(PlayerServer)), m_delegate(del) {}

void PlayerServer::CreatePlayer(Server::Server& server,
                                const std::optional<ZVCore::Hashtable>& clientABGroups) {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    // Without a core the locale is sent as empty text rather than left out.
    const std::string locale = core ? core->DeviceGetLanguageCode() : std::string();
    PlayersRequest::CreateUser(
        server, locale, Guard([this](const ZVCore::Hashtable& error) { CreatePlayerFailed(error); }),
        Guard([this](const std::shared_ptr<Server::ResponseObjectHandler>& handler) {
            if (!m_delegate) return;
            // An answer without a player still takes the success path: the delegate gets null, not
            // Error().
            m_delegate->PlayerCreated(handler ? handler->GetHitFromIndex<Player>(0) : nullptr);
        }),
        nullptr, clientABGroups);
}

void PlayerServer::GetPlayer(Server::Server& server, std::string_view authPlayerID) {
    // The id is used twice: in the request path and as the single entry of "player_ids".
    const PlayersRequest::UsersOptions options({std::string(authPlayerID)});
    PlayersRequest::GetUsers(server, authPlayerID, options,
                             Guard([this](const ZVCore::Hashtable&) { HandleError(); }),
                             Guard([this](const std::shared_ptr<Server::ResponseObjectHandler>& handler) {
                                 HandleAnswer(handler);
                             }),
                             nullptr);
}

void PlayerServer::UpdatePlayer(std::string_view authPlayerID, std::string_view countryCode) {
    UpdateUser(authPlayerID,
               PlayersRequest::UpdateOptions(Only(countryCode), {}, {}, {}, {}, {}, {}, {}, {}));
}

void PlayerServer::UpdatePlayerAdvertisingID(std::string_view authPlayerID, std::string_view advertisingID) {
    UpdateUser(authPlayerID,
               PlayersRequest::UpdateOptions({}, {}, {}, {}, {}, {}, Only(advertisingID), {}, {}));
}

void PlayerServer::UpdatePlayerVendorID(std::string_view authPlayerID, std::string_view vendorID) {
    UpdateUser(authPlayerID, PlayersRequest::UpdateOptions({}, {}, {}, {}, {}, {}, {}, Only(vendorID), {}));
}

void PlayerServer::UpdatePlayerNotificationToken(std::string_view authPlayerID, std::string_view token) {
    UpdateUser(authPlayerID, PlayersRequest::UpdateOptions({}, {}, {}, {}, {}, Only(token), {}, {}, {}));
}

void PlayerServer::UpdateAcquisition(std::string_view playerID,
                                     std::shared_ptr<Player::Acquisition> acquisition) {
    const PlayersRequest::UpdatePlayerAcquisitionDataOptions options(std::string(playerID),
                                                                     std::move(acquisition));
    // A null acquisition still queues the PUT, only without its "acquisition" key.
    PlayersRequest::UpdatePlayerAcquisitionData(options, nullptr, nullptr);
}

void PlayerServer::UpdateUser(std::string_view authPlayerID, const PlayersRequest::UpdateOptions& options) {
    PlayersRequest::UpdateUser(authPlayerID, options,
                               Guard([this](const ZVCore::Hashtable&) { HandleError(); }),
                               Guard([this](const std::shared_ptr<Server::ResponseObjectHandler>& handler) {
                                   HandleAnswer(handler);
                               }),
                               nullptr);
}

void PlayerServer::CreatePlayerFailed(const ZVCore::Hashtable& error) {
    // The second arguments are fallbacks: an error table with neither key is logged as
    // "NewPlayerError code: -2, status: none".
    const std::int32_t code = error.GetInt("code", -2);
    const std::string status = error.GetString("status", "none");
    ZVCore::SentrixManager::LogMessage("NewPlayerError code: " + std::to_string(code) +
                                       ", status: " + status);
    // The exception text stays constant; the parts that vary are in the message logged before it.
    // Both are logged even when there is no delegate to tell.
    ZVCore::SentrixManager::LogException(std::runtime_error("NewPlayerError"));
    HandleError();
}

void PlayerServer::HandleAnswer(const std::shared_ptr<Server::ResponseObjectHandler>& handler) {
    if (!m_delegate) return;
    // The handler goes along with the player so that the delegate can read other objects of the
    // same answer, such as the consent record; it may be null too.
    m_delegate->HandlePlayer(handler ? handler->GetHitFromIndex<Player>(0) : nullptr, handler);
}

void PlayerServer::HandleError() {
    if (m_delegate) m_delegate->Error();
}

} // namespace ZVServer::Requests
