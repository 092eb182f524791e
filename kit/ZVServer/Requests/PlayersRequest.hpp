// The player service requests: create the player, fetch it, update its fields or its acquisition data,
// and the social sign-in. The create answer first reaches the backend client's hook, which stores the
// new credentials. Needs the request builder and the player record.
#pragma once

#include "kit/ZVServer/Requests/BaseOptions.hpp"
#include "kit/ZVServer/Requests/Player.hpp"
#include "kit/ZVServer/Requests/RequestBuilder.hpp"

#include "engine/events/StaticRegistry.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVServer::Requests {

class PlayersRequest {
public:
    PlayersRequest() = delete;

    using NewUserCreatedCallback = std::function<void(const std::shared_ptr<Server::ResponseObjectHandler>&)>;

    class UsersOptions : public BaseOptions {
    public:
        explicit UsersOptions(std::vector<std::string> playerIDs);
        std::vector<std::string> playerIDs;
        void UpdateArgs(ZVCore::Hashtable& args) const override;
    };

    // Only the values that are set and not empty are sent.
    class UpdateOptions : public BaseOptions {
    public:
        UpdateOptions(std::optional<std::string> countryCode, std::optional<std::string> circletAuthCode,
                      std::optional<std::string> businessToken, std::optional<std::string> name,
                      std::optional<std::string> circletID, std::optional<std::string> notificationToken,
                      std::optional<std::string> advertisingID, std::optional<std::string> vendorID,
                      std::optional<std::string> adjustID);
        std::optional<std::string> countryCode;
        std::optional<std::string> circletAuthCode;
        std::optional<std::string> businessToken;
        std::optional<std::string> name;
        std::optional<std::string> circletID;
        std::optional<std::string> notificationToken;
        std::optional<std::string> advertisingID;
        std::optional<std::string> vendorID;
        std::optional<std::string> adjustID;
        void UpdateArgs(ZVCore::Hashtable& args) const override;
    };

    class UpdatePlayerAcquisitionDataOptions : public BaseOptions {
    public:
        UpdatePlayerAcquisitionDataOptions(std::string playerID,
                                           std::shared_ptr<Player::Acquisition> acquisition);
        std::string playerID;
        std::shared_ptr<Player::Acquisition> acquisition;
        [[nodiscard]] const std::string& GetPlayerID() const noexcept { return playerID; }
        void UpdateArgs(ZVCore::Hashtable& args) const override;
    };

    // Sends no arguments of its own: its values travel in the authentication payload.
    class FBAuthOptions : public BaseOptions {
    public:
        FBAuthOptions(std::string authPlayerId, std::string circletId, std::string businessToken,
                      std::string authToken, std::string installId, std::string locale, std::string gameId,
                      std::string gameEditionId, std::string gameEditionVersion);
        std::string authPlayerId;
        std::string circletId;
        std::string businessToken;
        std::string authToken;
        std::string installId;
        std::string locale;
        std::string gameId;
        std::string gameEditionId;
        std::string gameEditionVersion;
        [[nodiscard]] ZVCore::Hashtable GeneratePayload() const;
    };

    // The hook that sees every create answer before its caller does.
    static void SetNewUserCreatedServerCallback(NewUserCreatedCallback callback);

    // Sent before the player has a backend id. `abGroupHashTable` (test id -> group letter) may be null.
    static std::string CreateUser(Server::Server& server, std::string_view locale, ErrorCallback error,
                                  FinishedCallback success, CacheCallback cache,
                                  const std::optional<ZVCore::Hashtable>& abGroupHashTable);
    static std::string GetUsers(Server::Server& server, std::string_view authPlayerID,
                                const UsersOptions& options, ErrorCallback error, FinishedCallback success,
                                CacheCallback cache);
    static std::string UpdateUser(std::string_view authPlayerID, const UpdateOptions& options,
                                  ErrorCallback error, FinishedCallback success, CacheCallback cache);
    static std::string UpdatePlayerAcquisitionData(const UpdatePlayerAcquisitionDataOptions& options,
                                                   ErrorCallback error, FinishedCallback success);
    static std::string CircletaAuthenticate(const FBAuthOptions& options, ErrorCallback error,
                                            FinishedCallback success, CacheCallback cache);

private:
    static NewUserCreatedCallback s_newUserCreatedServerCallback;
    static const eng::ResetHookId s_resetHook;
};

} // namespace ZVServer::Requests
