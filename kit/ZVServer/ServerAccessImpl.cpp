// The facade's backend-client area: forwards to the server, the player handler and the client A/B
// groups.
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"

#include "kit/ZVServer/ClientAB/ClientABTestSystem.hpp"
#include "kit/ZVServer/Player/PlayerHandler.hpp"
#include "kit/ZVServer/Server/Server.hpp"

#include <utility>

namespace ZVCore {
namespace {

// Holds three raw pointers, any of which may be null, and tests the one it needs on each call. A
// missing object yields a neutral answer (empty text, false, zero or no value), so callers need
// not know which parts were started.
class ServerAccessImpl final : public Umbrella::ServerAccess {
public:
    ServerAccessImpl(ZVServer::Server::Server* server,
                     ZVServer::ClientAB::ClientABTestSystem* clientABTestSystem,
                     ZVServer::Player::PlayerHandler* playerHandler)
        : m_server(server), m_clientABTestSystem(clientABTestSystem), m_playerHandler(playerHandler) {}

    std::string AddRequest(std::shared_ptr<Request> request, std::string_view groupId, ErrorCallback error,
                           FinishedCallback finished, CacheCallback cache, std::int64_t cacheTimeoutMs,
                           float responseTimeoutSeconds) override {
        // Without a server the request is dropped: none of the three callbacks runs, and the empty
        // string returned is the only sign of it.
        if (!m_server) return {};
        return m_server->QueueRequest(std::move(request), groupId, std::move(error), std::move(finished),
                                      std::move(cache), cacheTimeoutMs, responseTimeoutSeconds);
    }
    void WriteOutCache() override {
        if (m_server) m_server->WriteOutCache(false);
    }
    // True once authPlayerId holds text, the same field GetPlayerID returns.
    bool GetHasAuthPlayer() override { return m_server && !m_server->GetAuthPlayer().authPlayerId.empty(); }
    std::string GetPlayerID() override {
        return m_server ? m_server->GetAuthPlayer().authPlayerId : std::string();
    }
    std::string GetInstallID() override {
        return m_server ? m_server->GetAuthPlayer().authInstallId : std::string();
    }
    // The platform id is read from the auth player's authGameEditionId.
    std::string GetPlatformID() override {
        return m_server ? m_server->GetAuthPlayer().authGameEditionId : std::string();
    }
    std::string GetGameSegmentId() override {
        return m_playerHandler ? m_playerHandler->GetSegmentId() : std::string();
    }
    std::optional<std::string> GetPlayerCountryCode() override {
        return m_playerHandler ? m_playerHandler->GetCountryCode() : std::nullopt;
    }
    bool GetIsLiveEnvironment() override { return m_server && m_server->IsCurrentEnvironmentLive(); }
    std::int64_t GetServerAdjustedEpochTimeMills() override {
        // Zero means there is no server, so it must not be taken for a real time.
        return m_server ? m_server->GetServerAdjustedEpochTimeMills() : 0;
    }
    std::optional<std::string> GetClientABGroupIDFromTestID(std::string_view testId) override {
        return m_clientABTestSystem ? m_clientABTestSystem->GetGroupIDFromTestID(testId) : std::nullopt;
    }

private:
    // Not owned: nothing here deletes the three objects, so they must outlive the last call made
    // through this class.
    ZVServer::Server::Server* m_server;
    ZVServer::ClientAB::ClientABTestSystem* m_clientABTestSystem;
    ZVServer::Player::PlayerHandler* m_playerHandler;
};

} // namespace

void Umbrella::InitialiseServerUmbrella(ZVServer::Server::Server* server,
                                        ZVServer::ClientAB::ClientABTestSystem* clientABTestSystem,
                                        ZVServer::Player::PlayerHandler* playerHandler) {
    Umbrella& umbrella = Instance();
    // The first call wins. While an area is installed, later calls change nothing, even with other
    // pointers, so a null passed the first time stays null.
    if (umbrella.m_serverAccess) return;
    umbrella.m_serverAccess = std::make_unique<ServerAccessImpl>(server, clientABTestSystem, playerHandler);
}

} // namespace ZVCore
