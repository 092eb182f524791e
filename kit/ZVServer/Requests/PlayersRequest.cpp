/*
 * Builds the requests on the users service: create, fetch, update, acquisition upload and Circlet
 * authentication. The options classes for fetch, update and acquisition write their fields into
 * the argument table on top of what BaseOptions adds, while create and authentication fill
 * unAuthPayload. The one piece of shared state that changes is the static new-user callback; it
 * has to be set before a create answer arrives, because CreateUser's wrapper looks it up at that
 * moment and skips it when it is empty.
 */
#include "kit/ZVServer/Requests/PlayersRequest.hpp"

#include "kit/ZVCore/Device/VendorID.hpp"
#include "kit/ZVServer/Requests/Endpoints.hpp"

#include <utility>

namespace ZVServer::Requests {

PlayersRequest::NewUserCreatedCallback PlayersRequest::s_newUserCreatedServerCallback;
// The hook drops the static callback. Once it has run, create answers reach only the caller of
// CreateUser, until SetNewUserCreatedServerCallback is called again.
const eng::ResetHookId PlayersRequest::s_resetHook = eng::StaticRegistry::Register(
    "ZVServer.Requests.PlayersRequest", [] { s_newUserCreatedServerCallback = nullptr; });

namespace {

// Null and empty text are both left out, so an update can't clear a field by sending "": an empty
// token adds no "push_notification_token" key, and the PUT goes out without it.
void SetIfPresent(ZVCore::Hashtable& args, const char* key, const std::optional<std::string>& value) {
    if (value && !value->empty()) args.Set(key, *value);
}

} // namespace

PlayersRequest::UsersOptions::UsersOptions(std::vector<std::string> ids) : playerIDs(std::move(ids)) {}

void PlayersRequest::UsersOptions::UpdateArgs(ZVCore::Hashtable& args) const {
    BaseOptions::UpdateArgs(args);
    ZVCore::ArrayList ids;
    ids.Reserve(playerIDs.size());
    for (const std::string& id : playerIDs)
        ids.Add(id);
    // Set even when there are no ids; the key then holds an empty list.
    args.Set("player_ids", std::move(ids));
}

// All nine parameters have the same type, so a swapped pair still compiles and fills the wrong
// field. Callers count positions: the notification token is sixth, the advertising id seventh and
// the vendor id eighth. A new parameter shifts the ones after it in each PlayerServer call.
PlayersRequest::UpdateOptions::UpdateOptions(
    std::optional<std::string> country, std::optional<std::string> authCode,
    std::optional<std::string> business, std::optional<std::string> nameText,
    std::optional<std::string> circlet, std::optional<std::string> token,
    std::optional<std::string> advertising, std::optional<std::string> vendor,
    std::optional<std::string> adjust)
    : countryCode(std::move(country)), circletAuthCode(std::move(authCode)),
      businessToken(std::move(business)), name(std::move(nameText)), circletID(std::move(circlet)),
      notificationToken(std::move(token)), advertisingID(std::move(advertising)), vendorID(std::move(vendor)),
      adjustID(std::move(adjust)) {}

void PlayersRequest::UpdateOptions::UpdateArgs(ZVCore::Hashtable& args) const {
    BaseOptions::UpdateArgs(args);
    SetIfPresent(args, "country", countryCode);
    SetIfPresent(args, "circlet_auth_code", circletAuthCode);
    SetIfPresent(args, "circlet_id", circletID);
    SetIfPresent(args, "circlet_business_token", businessToken);
    SetIfPresent(args, "name", name);
    SetIfPresent(args, "push_notification_token", notificationToken);
    SetIfPresent(args, "advertising_id", advertisingID);
    SetIfPresent(args, "vendor_id", vendorID);
    SetIfPresent(args, "adjust_id", adjustID);
}

PlayersRequest::UpdatePlayerAcquisitionDataOptions::UpdatePlayerAcquisitionDataOptions(
    std::string id, std::shared_ptr<Player::Acquisition> data)
    : playerID(std::move(id)), acquisition(std::move(data)) {}

void PlayersRequest::UpdatePlayerAcquisitionDataOptions::UpdateArgs(ZVCore::Hashtable& args) const {
    BaseOptions::UpdateArgs(args);
    // The player id is not written here, since it goes into the request path. The consent upload
    // passes true to keep to uploadable keys; the acquisition mappings carry no such mark, hence
    // false.
    if (acquisition) args.Set("acquisition", acquisition->GenerateHashTable(false));
}

PlayersRequest::FBAuthOptions::FBAuthOptions(std::string playerId, std::string circlet, std::string business,
                                             std::string token, std::string install, std::string localeText,
                                             std::string game, std::string edition,
                                             std::string editionVersion)
    : authPlayerId(std::move(playerId)), circletId(std::move(circlet)), businessToken(std::move(business)),
      authToken(std::move(token)), installId(std::move(install)), locale(std::move(localeText)),
      gameId(std::move(game)), gameEditionId(std::move(edition)),
      gameEditionVersion(std::move(editionVersion)) {}

// Unlike UpdateOptions, this sets all nine keys without a check, so an empty field is sent as
// empty text. Note that authToken goes out as "circlet_auth_code".
ZVCore::Hashtable PlayersRequest::FBAuthOptions::GeneratePayload() const {
    return ZVCore::Hashtable{{"auth_player_id", authPlayerId},
                             {"circlet_id", circletId},
                             {"circlet_business_token", businessToken},
                             {"circlet_auth_code", authToken},
                             {"install_id", installId},
                             {"locale", locale},
                             {"game_id", gameId},
                             {"game_edition_id", gameEditionId},
                             {"game_edition_version", gameEditionVersion}};
}

void PlayersRequest::SetNewUserCreatedServerCallback(NewUserCreatedCallback callback) {
    s_newUserCreatedServerCallback = std::move(callback);
}

std::string PlayersRequest::CreateUser(Server::Server& server, std::string_view locale, ErrorCallback error,
                                       FinishedCallback success, CacheCallback cache,
                                       const std::optional<ZVCore::Hashtable>& abGroupHashTable) {
    // No options are passed to Make, so the create data travels only in unAuthPayload.
    auto request = RequestBuilder::Make(Endpoints::METHOD_POST, Endpoints::USERS);
    request->forceDoRequest = true;
    ZVCore::Hashtable payload;
    payload.Set("locale", locale);
    // A null optional leaves the key out; a table that is present but empty still sets it.
    if (abGroupHashTable) payload.Set("client_ab_groups", *abGroupHashTable);
    payload.Set("vendor_id", ZVCore::VendorID::get());
    request->unAuthPayload = std::move(payload);
    // The backend client keeps the new credentials before the caller hears of the player.
    FinishedCallback newUserCreatedInterupt =
        [success = std::move(success)](const std::shared_ptr<Server::ResponseObjectHandler>& answer) {
            // Looked up when the answer arrives, not when the request is queued, so a callback set
            // in between is used. The error and cache callbacks bypass this wrapper and never
            // trigger it.
            if (s_newUserCreatedServerCallback) s_newUserCreatedServerCallback(answer);
            if (success) success(answer);
        };
    return RequestBuilder::QueueOn(server, std::move(request), "", 0, std::move(error),
                                   std::move(newUserCreatedInterupt), std::move(cache));
}

std::string PlayersRequest::GetUsers(Server::Server& server, std::string_view authPlayerID,
                                     const UsersOptions& options, ErrorCallback error,
                                     FinishedCallback success, CacheCallback cache) {
    auto request = RequestBuilder::Make(Endpoints::METHOD_GET, Endpoints::USERS, authPlayerID, {}, options);
    // Lets the fetch go out while requests are frozen, as the consent upload does; the other
    // requests built here leave the flag alone.
    request->ignoreFrozenRequestsFlag = true;
    return RequestBuilder::QueueOn(server, std::move(request), options.requestGroupId.value_or(std::string()),
                                   options.cacheTimeOut, std::move(error), std::move(success),
                                   std::move(cache));
}

std::string PlayersRequest::UpdateUser(std::string_view authPlayerID, const UpdateOptions& options,
                                       ErrorCallback error, FinishedCallback success, CacheCallback cache) {
    // The player id goes into the path and the fields come from the options, so an update whose
    // fields are all null or empty is still queued.
    auto request = RequestBuilder::Make(Endpoints::METHOD_PUT, Endpoints::USERS, authPlayerID, {}, options);
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success),
                                 std::move(cache));
}

std::string PlayersRequest::UpdatePlayerAcquisitionData(const UpdatePlayerAcquisitionDataOptions& options,
                                                        ErrorCallback error, FinishedCallback success) {
    auto request =
        RequestBuilder::Make(Endpoints::METHOD_PUT, Endpoints::USERS, options.GetPlayerID(), {}, options);
    // The cache time is fixed at 0 and there is no cache callback; options.cacheTimeOut is not
    // handed to the queue, unlike in GetUsers.
    return RequestBuilder::Queue(std::move(request), options.requestGroupId.value_or(std::string()), 0,
                                 std::move(error), std::move(success), nullptr);
}

std::string PlayersRequest::CircletaAuthenticate(const FBAuthOptions& options, ErrorCallback error,
                                                 FinishedCallback success, CacheCallback cache) {
    auto request = RequestBuilder::Make(Endpoints::METHOD_POST, Endpoints::USERS, {},
                                        Endpoints::USERS_ACTION_CIRCLET_AUTHENTICATE, options);
    // The table is built at this point, so later changes to the caller's options don't reach the
    // payload.
    request->unAuthPayload = options.GeneratePayload();
    return RequestBuilder::Queue(std::move(request), "", 0, std::move(error), std::move(success),
                                 std::move(cache));
}

} // namespace ZVServer::Requests
