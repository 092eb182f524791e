// The backend client: the request queue, the player's credentials, the environment and the
// backend-adjusted clock. Needs eng_core (the device clock) and the facade's server callback types.
#pragma once

#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVServer/Server/AuthDetails.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ZVServer::Server {

class Request;

// Least form: filled in with the backend client.
class Server {
public:
    // Supplies the game's backend record types.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void RegisterServerObjects() {}
    };

    enum class ServerEnviromentID : std::int32_t { UNKNOWN = 0, STAGING = 1, UAT = 2, LIVE = 3, NUM = 4 };

    void Initialise(IDelegate* del);
    [[nodiscard]] bool IsForceABTestMode() const noexcept { return false; }
    void TryInitialiseForceABSystem() {}

    // Nothing is sent yet: the key is "" and no callback runs.
    std::string QueueRequest(std::shared_ptr<Request> request, std::string_view groupId,
                             ZVCore::Umbrella::ServerAccess::ErrorCallback error,
                             ZVCore::Umbrella::ServerAccess::FinishedCallback finished,
                             ZVCore::Umbrella::ServerAccess::CacheCallback cache, std::int64_t cacheTimeoutMs,
                             float responseTimeoutSeconds);
    void DoOnApplicationPause(bool /*paused*/) {}
    void DoOnApplicationQuit() {}
    void WriteOutCache(bool /*threaded*/) {}

    // Device epoch ms plus the backend's clock offset.
    [[nodiscard]] std::int64_t GetServerAdjustedEpochTimeMills() const;
    [[nodiscard]] std::int64_t GetUTCOffset() const noexcept { return m_lastServerTimeOffset; }
    [[nodiscard]] AuthDetails& GetAuthPlayer() noexcept { return m_authDetails; }
    [[nodiscard]] const AuthDetails& GetAuthPlayer() const noexcept { return m_authDetails; }
    [[nodiscard]] bool IsCurrentEnvironmentLive() const noexcept {
        return m_environment == ServerEnviromentID::LIVE;
    }

private:
    AuthDetails m_authDetails;
    ServerEnviromentID m_environment = ServerEnviromentID::LIVE;
    std::int64_t m_lastServerTimeOffset = 0;
};

} // namespace ZVServer::Server
